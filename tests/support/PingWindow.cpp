// Asks the program that holds a window whether it is still alive, as a
// window manager does (_NET_WM_PING), and waits for its answer.  The program
// answers in turn with the other events of its window, so once the answer
// has come the program has taken every event sent to it before the ping.
//
//   kt_ping_window WINDOW
//
// Ends with 0 at the answer, 1 when the program never answered (bounded far
// above any answer), 2 without an X server or a window, 3 when the window
// went first.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const xcb_window_t window = xcb_window_t(std::stoul(argv[1], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) || !window)
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to the root for the window manager, to those that
    // watch the root's structure or what is in it; heard there too.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    // Its end is heard on the window itself.
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &structure))) {
        std::free(error);
        return 3;
    }
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");
    // A mark of this ping's own, where the manager puts its time.
    const std::uint32_t mark =
        std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);

    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = protocols;
    e.data.data32[0] = ping;
    e.data.data32[1] = mark;
    e.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (std::chrono::steady_clock::now() < end && !xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* got = xcb_poll_for_event(c)) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(got);
            const int type = got->response_type & 0x7f;
            const bool answer = type == XCB_CLIENT_MESSAGE && m->window == root &&
                                m->data.data32[0] == ping && m->data.data32[1] == mark;
            // The root tells of every window of it that goes (another
            // dialog, a manager's frame): only the one asked counts.
            const bool went = type == XCB_DESTROY_NOTIFY &&
                              reinterpret_cast<const xcb_destroy_notify_event_t*>(got)->window == window;
            std::free(got);
            if (answer || went) {
                xcb_disconnect(c);
                return answer ? 0 : 3;
            }
        }
        ::poll(&fd, 1, 100);
    }
    std::fprintf(stderr, "no answer from 0x%x\n", window);
    xcb_disconnect(c);
    return 1;
}
