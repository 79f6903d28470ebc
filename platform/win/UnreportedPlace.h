#pragma once

// A top-level window moved where the window system never said: weston's
// window manager moves its X clients' frames without a word, and a manager
// may leave a move the program asked for undone and unreported.  What the
// program places by the window's screen rectangle (its lists, its menus,
// the dialogs over it) goes by the record, which must then take the place
// the window truly has.  Input shows it for nothing; the X server is asked
// only as something opens over the window, never for a key or a click.

#include "platform/win/Window.h"

#include <QPoint>

namespace platform::win {

// A spontaneous pointer event shows `top`'s Qt window at `at` on the screen
// (its position on the screen less its position in the window).  Events
// already on their way when the program moved the window show it where it
// was: while a move the program asked for may still be carried out, the
// places of that move are left to the window system's report.
void FollowPlaceShown(Window& top, QPoint at);

// Something is about to open over `top` (a list, a menu, a dialog): the
// record takes the place the X server has for the window now, which wins
// over any move asked for before.  What is open closes if it moves, but for
// `opening`.  How far the record moved: what the program placed by the old
// place goes as far.
QPoint FollowServerPlace(Window& top, HWND opening = nullptr);

// The window whose place `w`'s lists and menus are placed by: its
// top-level window, or the one owning the drop-down it sits in.
Window* PlacingWindow(Window* w);

} // namespace platform::win
