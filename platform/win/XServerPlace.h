#pragma once

// Where the X server has a top-level window now.  A window manager that
// moves a window's frame without telling the window (weston's, for its X
// clients, sends no ConfigureNotify) leaves Qt's idea of the place behind,
// and with it everything the program places by the window's screen
// rectangle; the X server itself always knows.

#include <QPoint>

#include <optional>

class QScreen;
class QWidget;

namespace platform::win {

// The top left of `window`'s Qt window on the X server's root window, in
// Qt's device-independent pixels; none off X11 or for a window not made
// yet.  One request, answered before it returns: never for a key or a click.
std::optional<QPoint> XServerPlace(const QWidget& window);

// A point of the X server's root window (device pixels) in Qt's
// device-independent pixels, as Qt takes the places the server reports: by
// the scale of the screen among `screen`'s siblings that holds the point,
// about that screen's origin.
QPoint FromDevicePixels(QPoint native, const QScreen& screen);

} // namespace platform::win
