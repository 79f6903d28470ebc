#pragma once

// The window a notice is shown over.  Where a popup is stacked with the
// window it is a popup of (a Wayland compositor), a notice that is a popup
// of its owner sits under a dialog over that owner: while it shows it is a
// popup of the topmost window of its owner's family (the dialog it disables
// during a recall), and of its owner again once hidden.

namespace platform::win {

struct Window;

// A window owned by another top-level window that the user cannot close (no
// system menu): a progress notice.
bool IsNotice(const Window& w);
// Gives a notice the Qt parent it belongs under now; before its widget is
// placed.
void SeatNotice(Window& notice);
// The notices shown over `w` go over another window: `w` hides or goes.
void MoveNoticesOff(const Window& w);
// The top-level window whose Qt window a top-level window is shown over
// (placed relative to, on Wayland), or null.
const Window* ShownOver(const Window& w);

} // namespace platform::win
