#include "platform/win/InputMethod.h"

#include "platform/win/Caret.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/CompositionState.h"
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

ComposingState& Composing() {
    static ComposingState state;
    return state;
}

namespace {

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

// The keys an input method that composes always takes: they confirm,
// cancel or edit the composition, or move in it.
bool SteersComposition(const QKeyEvent& e) {
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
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

// The input method forgets what it holds, none of it typed.
void DiscardInputMethodsComposition(QInputMethod& im) {
    auto& c = Composing();
    c.discarding = true;
    im.reset();
    c.discarding = false;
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
    if (Composing().discarding)
        return;
    if (!TypingEdit()) {
        Composing() = {};
        return;
    }
    // The input method is there again.
    Composing().orphaned = false;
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
    if (e.type() == QEvent::KeyPress) {
        // The press is the edit's to act on, or to ignore: an input method
        // hands back the keys it has no use for (F2, Page Down, Ctrl with
        // a letter) and goes on composing.  One that steers a composition
        // reaching the edit says the input method composes no more: its
        // text goes undrawn, neither typed nor sent back to it (an input
        // method that died would be told to commit it).  Qt's plugin of
        // the input method keeps the word after the input method is gone,
        // and commits it at its next reset or change of the focus object
        // (a click, a menu, a dialog): it forgets it now, untyped.
        if (SteersComposition(e)) {
            Show({});
            Composing().orphaned = true;
            if (QInputMethod* im = InputMethodOfThisThread())
                DiscardInputMethodsComposition(*im);
        }
        return false;
    }
    // A release may come after the input method took its press, and
    // stays its own.
    return SteersComposition(e);
}

void InputMethodFollowsCaret() {
    if (QInputMethod* im = InputMethodOfThisThread())
        im->update(Qt::ImCursorRectangle);
}

void CommitCompositionBeforeFocusMoves() {
    auto& c = Composing();
    if (c.composition.text.isEmpty() && !c.orphaned)
        return;
    QInputMethod* im = InputMethodOfThisThread();
    // The input method commits its composition to the edit it shows in,
    // once: asked to commit, or else to reset, which commits what it
    // composes.  One that answers neither is gone, and so is its text.
    const bool shown = !c.orphaned && !CompositionOf(Input().focus).text.isEmpty();
    if (shown && im)
        im->commit();
    if (shown && im && !CompositionOf(Input().focus).text.isEmpty())
        im->reset();
    if (!CompositionOf(Input().focus).text.isEmpty())
        Show({});
    c = {};
    // What an input method left behind as it went, or composed for an
    // edit gone since, is not committed later into whichever edit has the
    // keys then.
    if (!shown && im)
        DiscardInputMethodsComposition(*im);
}

void InputMethodFollowsFocus() {
    if (QInputMethod* im = InputMethodOfThisThread())
        im->update(Qt::ImQueryAll);
}

} // namespace platform::win
