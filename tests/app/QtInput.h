#pragma once

// Keys and clicks as Qt's own events on the program's real windows, the way
// a person's input arrives: through the host widgets and the layer's
// translation, never as messages made by hand.

#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <vector>

namespace apptest {

// The top-level window that holds the keyboard focus: the one Qt gives the
// keys to while it is active.
inline QWidget* KeyboardWindow() {
    platform::win::Window* w = platform::win::Window::From(::GetFocus());
    return w && w->widget ? w->widget->window() : nullptr;
}

struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The text a key event carries on the X11 desktop, where QTest's own would
// differ: Delete carries DEL, Ctrl with a letter its control character.
inline QString DesktopText(const Stroke& s) {
    if (s.key == Qt::Key_Delete)
        return QString(QChar(char16_t(0x7F)));
    if ((s.modifiers & Qt::ControlModifier) && s.key >= Qt::Key_A && s.key <= Qt::Key_Z)
        return QString(QChar(char16_t(s.key - Qt::Key_A + 1)));
    const char ascii = QTest::keyToAscii(s.key);
    return ascii ? QString(QChar::fromLatin1(ascii)) : QString();
}

inline void Press(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes)
        if (QWidget* w = KeyboardWindow())
            QTest::sendKeyEvent(QTest::Click, w, s.key, DesktopText(s), s.modifiers);
}

// A key held down through `repeats` auto-repeats, as the X11 desktop
// delivers them (each repeat a release and a press marked as repeats), then
// released.
inline void Hold(const Stroke& s, int repeats) {
    auto send = [&](QEvent::Type type, bool repeat) {
        if (QWidget* w = KeyboardWindow()) {
            QKeyEvent e(type, s.key, s.modifiers, DesktopText(s), repeat);
            QApplication::sendEvent(w, &e);
        }
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
}

// Each character as a key carrying it; a character beyond ASCII comes as
// a key Qt does not know, with the character as its text (two units for
// one outside the basic plane).
inline void TypeText(const char* text) {
    const QString all = QString::fromUtf8(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        const qsizetype units =
            c.isHighSurrogate() && i + 1 < all.size() && all[i + 1].isLowSurrogate() ? 2 : 1;
        const char ascii = c.unicode() < 0x80 ? char(c.unicode()) : 0;
        if (QWidget* w = KeyboardWindow())
            QTest::sendKeyEvent(QTest::Click, w, ascii ? QTest::asciiToKey(ascii) : Qt::Key_unknown,
                                all.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
}

// A left click at a client point of a window, on its own host widget.
inline void ClickAt(CWnd& wnd, QPoint at) {
    platform::win::Window* w = platform::win::Window::From(wnd.GetSafeHwnd());
    if (w && w->widget)
        QTest::mouseClick(w->widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace apptest
