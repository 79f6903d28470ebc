#pragma once

// The program's connection to its X server, shared with Qt: for the few
// questions Qt has no call for (a window's true place, the keys held down,
// the keyboard's auto-repeat).

struct xcb_connection_t;

namespace platform::win {

// Null off X11 and outside the GUI thread's application.
xcb_connection_t* XConnection();

} // namespace platform::win
