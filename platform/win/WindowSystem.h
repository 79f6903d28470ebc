#pragma once

// The window system the program shows its windows on, and what it leaves to
// the program.  On X11 (and offscreen) a window knows where it is on the
// screen and places its popups and dialogs there itself.  A Wayland
// compositor tells a window nothing of its place: popups go where the
// compositor puts them relative to the window they belong to, and a popup
// that takes the input is granted only while the event that opened it is
// still fresh.  Every choice that differs between the two is made here.

#include <QPoint>
#include <Qt>

class QWidget;

namespace platform::win {

// The Qt platform to use when none was chosen: X11 wherever an X display
// exists (on a Wayland desktop, through its X server), the window model the
// program is made for; nothing (Qt decides) otherwise.  QT_QPA_PLATFORM set
// to anything is the user's choice and wins.  A list: when the X display
// cannot be reached, the Wayland one is tried next.
const char* PlatformToChoose(const char* chosen, const char* display, const char* waylandDisplay);

// True when the program runs natively on a Wayland compositor.
bool NativeWayland();

// A button clicked with Space clicks at the key's press, while a popup it
// opens may still take the input; elsewhere at the release.
bool ClickAtKeyPress();

// The kind of Qt window that shows a drop-down's frame.  On X11 (and
// offscreen) a tool window above its owner that no window manager places
// or focuses, as a toolkit's own drop-down: it opens where the program puts
// it, the keys stay with the owner's window, which hands them to the
// layer's focus, and it takes no grab: a click elsewhere still reaches the
// program's other windows, which close it.  On Wayland a popup of the
// window it belongs to, placed relative to it, that takes the input while
// open: the compositor ends it at a click outside the program's windows, the
// layer at a click on them, which goes on to the control clicked.
Qt::WindowFlags DropDownWindowFlags();

// The kind of Qt window that shows a notice its owner cannot be used
// without (the transfer progress), a window the user cannot close (no
// system menu) that belongs to another: placed by the program over its
// owner whatever the desktop does, taking neither the keys nor a grab.  On
// Wayland a popup of the owner, placed relative to it.
Qt::WindowFlags NoticeWindowFlags();

// True where a popup's place is fixed when it is shown: moving it means
// showing it again.
bool PopupsPlacedOnce();

// True where the desktop draws a top-level window's frame as its style
// asks.  A Wayland compositor leaves the frame to the toolkit, whose frame
// offers boxes the style does not (minimise, maximise): the layer draws it.
bool DesktopFramesWindows();

// True where a popup is stacked with the window it is a popup of, under
// any window above that one; elsewhere a notice stays above every window.
bool PopupsStackWithTheirWindow();

// True where the window system tells a window where it is on the screen
// whenever it moves; a Wayland compositor never does.
bool WindowPositionsReported();

// True where a top-level window's size limits bind it: the window system
// sizes it within them.  A Wayland compositor's maximise or full screen
// (its own key binding, whatever the window offers) gives the size of the
// state along with it, and the window's next picture must take that size,
// or fit in it: Qt takes a given size only within the window's limits, and
// the compositor would end the connection.  There Qt knows of no limits,
// the window takes its own size back itself, and the compositor learns of
// them from the window alone.
bool SizeLimitsBind();

// True where a top-level window stays in the desktop's full screen until the
// desktop takes it back, and sizes itself for the desktop's states
// (SizeUnderStates): a Wayland compositor gives the full screen by its own
// key, whatever the window offers, and the size only through the window's
// next picture.  On X11 the window manager sizes and places a window for a
// state and gives back its size and place as the state ends: a window of one
// size leaves the full screen at once, as it leaves a maximise, and asks for
// no size of its own while the manager's states come and go, a request that
// would carry the state's place (the screen's corner) past the state's end.
bool FullScreenKept();

// True where a window captures the mouse by a grab of its own; on Wayland
// the window a button went down on keeps the pointer until it goes up, and
// only a popup may grab.
bool PointerGrabs();

// Where Qt must be told a popup goes so that it shows at `screen` (the
// program's screen coordinates), given the top-level window it belongs to,
// whose client area the program has at `ownerOrigin`.  On Wayland it is
// placed relative to that window, whatever the compositor made of the
// window's own place; elsewhere it is `screen` itself.
QPoint PopupPosition(const QWidget* owner, QPoint ownerOrigin, QPoint screen);

} // namespace platform::win
