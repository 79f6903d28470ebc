#include "platform/win/DetectableAutoRepeat.h"

#include "platform/win/XConnection.h"

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The XKB header names a member as C++'s keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

#include <cstdlib>

namespace platform::win {

bool AskForDetectableAutoRepeat() {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = XConnection();
    if (!c)
        return false;
    // XKB takes requests only from a client that announced its version.
    xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool hasXkb = use && use->supported;
    std::free(use);
    if (!hasXkb)
        return false;
    constexpr uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
    const bool set = reply && (reply->supported & flag) && (reply->value & flag);
    std::free(reply);
    return set;
#else
    return false;
#endif
}

} // namespace platform::win
