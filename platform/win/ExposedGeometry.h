#pragma once

// Qt 6.4 takes a window on a Wayland compositor for out of sight whenever
// the compositor's frame callback is later than Qt waits for it (a loaded
// machine), and until the callback comes it neither sends the window's
// pictures nor tells the compositor the window's geometry.  A state's
// configure taken meanwhile is acknowledged, but its size never told, and
// the next picture goes out with the size before: a compositor ends the
// connection of a window that answers a maximised or full-screen state it
// acknowledged with another size.

class QWindow;

namespace platform::win {

// Tells the compositor the geometry Qt holds for `window` now, if the window
// is in sight; nothing off a Wayland compositor.  Called as the window comes
// into sight again, before its picture.
void TellGeometryOnceExposed(QWindow& window);

// Whether a picture drawn of `window` now reaches the window system.
bool PicturesReachCompositor(QWindow& window);

} // namespace platform::win
