#pragma once

// Where the X server has a top-level window now.  A window manager that
// moves a window's frame without telling the window (weston's, for its X
// clients, sends no ConfigureNotify) leaves Qt's idea of the place behind,
// and with it everything the program places by the window's screen
// rectangle; the X server itself always knows.

#include <QPoint>

#include <optional>

class QWidget;

namespace platform::win {

// The top left of `window`'s Qt window on the X server's root window; none
// off X11 or for a window not made yet.
std::optional<QPoint> XServerPlace(const QWidget& window);

} // namespace platform::win
