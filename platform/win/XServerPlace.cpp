#include "platform/win/XServerPlace.h"

#include "platform/win/XConnection.h"

#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>

namespace platform::win {

std::optional<QPoint> XServerPlace(const QWidget& window) {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = XConnection();
    if (!c || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr),
        &std::free);
    if (!place)
        return std::nullopt;
    return QPoint(place->dst_x, place->dst_y);
#else
    (void)window;
    return std::nullopt;
#endif
}

} // namespace platform::win
