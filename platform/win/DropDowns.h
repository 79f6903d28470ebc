#pragma once

// When an open drop-down ends unasked, choosing nothing: the desktop ends it;
// a press lands outside it (or Escape comes while the keys are elsewhere);
// the window it belongs to moves, sizes or is disabled, which leaves it away
// from its control.

#include "platform/win/Window.h"

namespace platform::win {

// A popup the desktop ended: the drop-down closes as when it loses the keys.
void EndPopupUnasked(HWND hwnd);
// The drop-downs of the windows inside `outer` close: the window system
// moved or sized it unasked, or it is being disabled.  `except` stays: it is
// opening.
void EndPopupsOf(HWND outer, HWND except = nullptr);
// The open drop-downs that `inside` does not sit in close, whether or not
// they took the keys: a press there (null: on none of the program's
// windows), or Escape while the keys are there.  False when none was open.
bool EndPopupsOutside(HWND inside);

} // namespace platform::win
