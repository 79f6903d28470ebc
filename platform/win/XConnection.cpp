/*
 * Gets the X server connection that Qt already holds, through the application's native X11
 * interface, or null when Qt has no xcb support.
 */
#include "platform/win/XConnection.h"

#include <QGuiApplication>

namespace platform::win {

xcb_connection_t* XConnection() {
#if QT_CONFIG(xcb)
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

} // namespace platform::win
