/*
 * Asks the X server where a top-level window's top left sits on its screen's root window, then
 * converts that device-pixel point into Qt's device-independent pixels. The conversion uses
 * whichever sibling screen holds the point. The window is checked first, the root is found from
 * the display name, and one blocking translate request follows.
 */
#include "platform/win/XServerPlace.h"

#include "platform/win/XConnection.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>

namespace platform::win {

namespace {

#if QT_CONFIG(xcb)
// The root window of the X screen the program shows its windows on, the one
// its display names.
xcb_window_t Root(xcb_connection_t* c) {
    // With a null name, xcb_parse_display reads DISPLAY. The screen number stays 0 if the parse
    // fails, and the host string it allocates must be freed.
    int display = 0, screen = 0;
    if (char* host = nullptr; xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stepping stops at the last screen (rem > 1), so a screen number past the end gives the last
    // root instead of running off the list.
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.data ? it.data->root : 0;
}
#endif

} // namespace

QPoint FromDevicePixels(QPoint native, const QScreen& screen) {
    // A screen's geometry keeps its device origin; its size is scaled.
    const QScreen* holder = &screen;
    // Example: a sibling at (1920,0) with geometry 1280x720 and ratio 1.5 covers device pixels
    // (1920,0) to (3840,1080). The native point (2880,540) becomes (960,540)/1.5 + (1920,0) =
    // (2560,360). If no sibling holds the point, `screen` itself is used.
    for (QScreen* s : screen.virtualSiblings()) {
        const QRect g = s->geometry();
        const qreal scale = s->devicePixelRatio();
        if (QRect(g.topLeft(), QSize(qRound(g.width() * scale), qRound(g.height() * scale)))
                .contains(native)) {
            holder = s;
            break;
        }
    }
    const QPoint origin = holder->geometry().topLeft();
    return (native - origin) * (qreal(1) / holder->devicePixelRatio()) + origin;
}

std::optional<QPoint> XServerPlace(const QWidget& window) {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = XConnection();
    // A window that is not top-level or not yet created has no X window to ask about.
    if (!c || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created) || !window.windowHandle() ||
        !window.windowHandle()->screen())
        return std::nullopt;
    const xcb_window_t root = Root(c);
    if (!root)
        return std::nullopt;
    // Translating the window's (0,0) into root coordinates gives the place the server knows. The
    // reply is malloc'd by xcb and is null on error.
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0), nullptr),
        &std::free);
    // same_screen false means the window and the root are on different screens, so the coordinates
    // mean nothing here.
    if (!place || !place->same_screen)
        return std::nullopt;
    return FromDevicePixels(QPoint(place->dst_x, place->dst_y), *window.windowHandle()->screen());
#else
    (void)window;
    return std::nullopt;
#endif
}

} // namespace platform::win
