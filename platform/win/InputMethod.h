#pragma once

// The desktop's input method (and its dead keys and Compose sequences) for
// the window with the keys.  It is on only while that window is an edit the
// user can type in; its committed text reaches the edit as typed characters
// (WM_CHAR, through PreTranslateMessage and the edit's own message map), so
// each edit's filter decides what it takes.  The text being composed is
// shown by the edit over its caret and is no text of the edit's: only the
// input method's own events change or end it.  When the keys leave the edit
// (another control, its dialog closing or disabled) the input method is
// asked to commit it there; one that does not answer has gone, and its text
// with it.

#include "platform/win/WinDefs.h"

#include <QString>
#include <QVariant>

class QInputMethodEvent;
class QKeyEvent;
class QWidget;

namespace platform::win {

// Sent to the edit with the keys when the text being composed changed.
inline constexpr UINT kCompositionChanged = WM_USER + 0x7F01;

// The text being composed for `hwnd`, and where in it the input method's
// cursor is; empty for a window without the keys.
struct Composition {
    QString text;
    int cursor = 0;
};
Composition CompositionOf(HWND hwnd);

// Qt's question to `host`, the widget Qt gives the input method's events:
// whether it takes them, and where the caret is in its coordinates.
QVariant InputMethodQuery(const QWidget& host, Qt::InputMethodQuery query);
void InputMethodInput(const QInputMethodEvent& e);
// True for the release of a key of the composition's own while there is
// one.  A press reaching the window while there is one is the edit's; one
// that steers a composition (Return, BackSpace, an arrow) says no input
// method composes any more, and the composition goes undrawn, untyped.
bool TakenByComposition(const QKeyEvent& e);

// The window with the keys or its caret moved: the input method asks again.
void InputMethodFollowsCaret();
// Has the input method commit its composition to the window that has the
// keys before they go; drops what no input method commits.
void CommitCompositionBeforeFocusMoves();
// The keys moved: the input method is on or off for the window that has them.
void InputMethodFollowsFocus();

} // namespace platform::win
