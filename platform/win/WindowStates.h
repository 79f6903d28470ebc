#pragma once

// A top-level window's place among the desktop's windows: owned windows and
// drop-downs above their owner, enabled state passed to owned windows, the
// window that holds the keys while its owner is disabled, and the states
// (minimised, maximised, full screen) the desktop may give a window unasked.

#include "platform/win/DropDowns.h"
#include "platform/win/Window.h"

#include <QSize>

class QWidget;

namespace platform::win {

// A window minimises when its style offers the box, or along with an
// owner: the windows a window owns go and come back with it, whoever
// minimised it.
bool MayMinimize(const Window& w);
// Brings back a window the desktop minimised alone though it may not
// minimise: its owners stay as they are.
void RestoreUnasked(HWND hwnd);
// On a Wayland compositor: a minimise the window does not offer is taken
// back.
void WatchStates(QWidget* widget, HWND hwnd);
// Holds a top-level window at the size the program gives it, as far as the
// window system lets it (SizeLimitsBind): elsewhere the window takes its
// size back itself, by SizeUnderStates, and the compositor is told the size
// as the window's smallest and largest (CompositorSizeLimits.h).
void HoldSize(QWidget& widget, QSize own);
// The size a top-level window of size `own` takes once the desktop gave it
// `given` with `states`.  Maximised, the size given, which the protocol
// binds it to (it asks to leave the state at once); full screen, its own
// where it fits, shown in the middle by the compositor, else the size given,
// which it may not exceed; in no state its own: a size the window manager
// gave against the window's limits (weston's maximise of an X window, which
// leaves no state) or a compositor's suggestion.  Whatever lies beyond its
// picture, it draws in its face colour.
QSize SizeUnderStates(Qt::WindowStates states, QSize own, QSize given);
// A press outside an owned popup that holds the focus activates another
// window: the popup's control loses the focus (to the popup's owner) before
// the press arrives, as it would at the activation of a top-level window.
void LeavePopupFocus(HWND pressed);
// A frameless window above its owner's window, placed by the program, that
// takes no grab where the window system lets it: clicks elsewhere still
// reach the program's other windows.
void MakeOwnedPopup(Window& w);
// A window owned by another top-level window stays above its owner, as the
// desktop keeps a transient window above the one it belongs to; a notice is
// part of its owner.
void MakeOwnedWindow(Window& w);
// Qt disables the windows that belong to a disabled window with it, while an
// owned window keeps its own state: a modal dialog stays usable over the
// owner it disables.
void SyncOwnedEnabled(QWidget* owner);
// Whether the window's Qt window shows: a visible window, but a popup made
// visible before it was placed, and an owned window the window manager does
// not handle (a drop-down, the notice) while an owner of it is minimised:
// the manager hides only the windows it handles along with their owner.
bool ShownOnScreen(const Window& w);
// The windows `owner` owns follow its minimise and restore: those the
// manager does not handle hide with it, and show again above it; those it
// handles (a dialog, a message box) minimise with it where the manager
// left them, and come back with it.
void OwnedFollowOwnerState(QWidget* owner);
// Brings the holder of a disabled top-level window forward as the desktop's
// active window, the one the keys go to.
void ActivateHolder(Window* top);

} // namespace platform::win
