#pragma once

// A Wayland compositor learns of a top-level window's one size from its
// smallest and largest size, which the window tells it itself: a tiling
// compositor then floats the window at that size, and a floating one offers
// no resize of it.  Qt's own limits would do as much, but Qt takes a size
// the compositor gives only within them, and a maximised or full-screen
// state binds the window to the size given (WindowStates.h).

#include <QSize>

class QWindow;

namespace platform::win {

// Tells the compositor that `window` (its top-level surface, if it has one
// yet) takes `size` alone; nothing off a Wayland compositor.  Taken with
// the window's next picture.
void TellCompositorOneSize(QWindow& window, QSize size);

} // namespace platform::win
