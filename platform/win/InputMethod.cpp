#include "platform/win/InputMethod.h"

#include "platform/win/Caret.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/InputState.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace platform::win {

namespace {

struct ComposingState {
    HWND window = nullptr; // the edit that had the keys as the text came
    Composition composition;
};

ComposingState& Composing() {
    static ComposingState state;
    return state;
}

// An edit the user can type in, with the keys.
Window* TypingEdit() {
    Window* w = Window::From(Input().focus);
    if (!w || w->cls != &EditProc() || (w->style & ES_READONLY) || !TakesInput(w->hwnd))
        return nullptr;
    return w;
}

QInputMethod* InputMethodOfThisThread() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread() ? QGuiApplication::inputMethod() : nullptr;
}

void Show(const Composition& composition) {
    auto& c = Composing();
    c.window = Input().focus;
    c.composition = composition;
    if (c.window)
        ::SendMessage(c.window, kCompositionChanged, 0, 0);
}

// Committed text is typed: control characters in it are no text.
QString Typed(const QString& text) {
    QString typed;
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20 && !(ch.unicode() >= 0x7F && ch.unicode() < 0xA0))
            typed += ch;
    return typed;
}

bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

Composition CompositionOf(HWND hwnd) {
    const auto& c = Composing();
    return hwnd && c.window == hwnd && Input().focus == hwnd ? c.composition : Composition{};
}

QVariant InputMethodQuery(const QWidget& host, Qt::InputMethodQuery query) {
    Window* edit = TypingEdit();
    switch (query) {
    case Qt::ImEnabled:
        return edit != nullptr;
    case Qt::ImCursorRectangle: {
        if (!edit || !edit->widget || CaretOwner() != edit->hwnd)
            return QRect();
        const RECT c = CaretRect();
        const QPoint at = host.mapFromGlobal(edit->widget->mapToGlobal(QPoint(c.left, c.top)));
        return QRect(at, QSize(c.right - c.left, c.bottom - c.top));
    }
    case Qt::ImHints:
        return int(Qt::ImhNone);
    default:
        return {};
    }
}

void InputMethodInput(const QInputMethodEvent& e) {
    if (!TypingEdit()) {
        Composing() = {};
        return;
    }
    Composition next{e.preeditString(), int(e.preeditString().size())};
    for (const QInputMethodEvent::Attribute& a : e.attributes())
        if (a.type == QInputMethodEvent::Cursor)
            next.cursor = std::clamp(a.start, 0, int(next.text.size()));
    // The commit replaces the composition: typed with nothing composed
    // over it, then what the input method composes next.
    if (!e.commitString().isEmpty()) {
        if (!CompositionOf(Input().focus).text.isEmpty())
            Show({});
        KeyDown(0, Typed(e.commitString()), false, false);
        if (!TypingEdit())
            return;
    }
    Show(next);
}

bool TakenByComposition(const QKeyEvent& e) {
    if (CompositionOf(Input().focus).text.isEmpty())
        return false;
    // An input method that composes takes every key of it: a press that
    // reaches the window says no input method composes any more (it ended
    // or started again).  Its text is gone with it, and the key acts on the
    // edit and its dialog.  A lone modifier says nothing: input methods
    // pass those on.  A release may come after the input method took its
    // press, and stays its own.
    if (e.type() == QEvent::KeyPress && !IsModifierKey(e.key())) {
        Show({});
        Composing() = {};
        if (QInputMethod* im = InputMethodOfThisThread())
            im->reset();
        return false;
    }
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

void InputMethodFollowsCaret() {
    if (QInputMethod* im = InputMethodOfThisThread())
        im->update(Qt::ImCursorRectangle);
}

void CommitCompositionBeforeFocusMoves() {
    auto& c = Composing();
    if (c.composition.text.isEmpty())
        return;
    // Committed where it shows; an edit already gone takes nothing.
    const QString text = CompositionOf(Input().focus).text;
    Show({});
    c = {};
    if (!text.isEmpty())
        KeyDown(0, Typed(text), false, false);
    // The input method forgets what it composed: it is committed.
    if (QInputMethod* im = InputMethodOfThisThread())
        im->reset();
}

void InputMethodFollowsFocus() {
    if (QInputMethod* im = InputMethodOfThisThread())
        im->update(Qt::ImQueryAll);
}

void ForgetComposition() {
    Composing() = {};
}

} // namespace platform::win
