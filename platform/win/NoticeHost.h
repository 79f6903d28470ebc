#pragma once

// Where a notice goes: an owned window the user cannot close (no system
// menu: a progress notice) is part of its owner, placed by the program with
// no frame of the desktop's.  Where a popup is stacked with the window it is
// a popup of (a Wayland compositor), a notice that is a popup of its owner
// would sit under a dialog over that owner: while it shows it is a popup of
// the topmost window of its owner's family (the dialog it disables during a
// recall), and of its owner again once hidden.  A window that hides or goes
// hands the notices shown over it on.

namespace platform::win {

struct Window;

// A window owned by another top-level window that the user cannot close.
bool IsNotice(const Window& w);
// Makes the notice's widget part of its owner's.
void MakeNotice(Window& notice);
// Gives a notice the Qt parent it belongs under now; before its widget is
// placed.
void SeatNotice(Window& notice);
// The notices shown over `w` go over another window: `w` hides or goes.
void MoveNoticesOff(const Window& w);
// The notice shown over `top` (the latest when more show), or null.
Window* NoticeOver(const Window& top);
// The top-level window whose Qt window a top-level window is shown over
// (placed relative to, on Wayland), or null.
const Window* ShownOver(const Window& w);

} // namespace platform::win
