// A window manager for the tests that places every window it manages itself,
// at one corner of the screen, whatever place the window asked for, as the
// managers of some desktops do: a window that opens where its program puts
// it is one no manager handles.  Sizes and stacking are granted as asked.
// It writes "ready" once it manages the screen and ends with its server.
//
// With --silent it neither carries out nor answers a request to move or size
// a window, as weston's manager leaves its X clients' requests; it writes
// "asked X,Y" for each such request instead.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int16_t kCorner = 32;

// Tells a window where it is, as the manager does when it answers a request
// with a place other than the one asked for.
void TellPlace(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        return;
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = window;
    e.window = window;
    e.x = kCorner;
    e.y = kCorner;
    e.width = g->width;
    e.height = g->height;
    e.border_width = g->border_width;
    std::free(g);
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
}

void Place(xcb_connection_t* c, const xcb_configure_request_event_t& r) {
    std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    std::uint32_t values[7] = {std::uint32_t(kCorner), std::uint32_t(kCorner)};
    int n = 2;
    const auto take = [&](std::uint16_t bit, std::uint32_t value) {
        if (r.value_mask & bit) {
            mask |= bit;
            values[n++] = value;
        }
    };
    // In the order of the bits.
    take(XCB_CONFIG_WINDOW_WIDTH, r.width);
    take(XCB_CONFIG_WINDOW_HEIGHT, r.height);
    take(XCB_CONFIG_WINDOW_BORDER_WIDTH, r.border_width);
    take(XCB_CONFIG_WINDOW_SIBLING, r.sibling);
    take(XCB_CONFIG_WINDOW_STACK_MODE, r.stack_mode);
    xcb_configure_window(c, r.window, mask, values);
    TellPlace(c, r.window);
}

} // namespace

int main(int argc, char** argv) {
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("no X server\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(error);
        std::fputs("another window manager runs\n", stderr);
        xcb_disconnect(c);
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(e)->window;
            const std::uint32_t corner[] = {std::uint32_t(kCorner), std::uint32_t(kCorner)};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
            xcb_map_window(c, window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto& request = *reinterpret_cast<xcb_configure_request_event_t*>(e);
            if (!silent) {
                Place(c, request);
            } else if (request.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
                std::printf("asked %d,%d\n", request.x, request.y);
                std::fflush(stdout);
            }
            break;
        }
        default:
            break;
        }
        std::free(e);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
