/*
 * Makes a Wayland compositor hold a top-level window at one size by sending the same value as both
 * its smallest and largest size, in the surface's own pixels. It does nothing off Wayland, before
 * Qt has a platform window or top-level surface, or for an empty size.
 */
#include "platform/win/CompositorSizeLimits.h"

#include "platform/win/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <cmath>

#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

namespace platform::win {

void TellCompositorOneSize(QWindow& window, QSize size) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!NativeWayland() || !native || !window.handle() || size.isEmpty())
        return;
    auto* toplevel = static_cast<xdg_toplevel*>(native->nativeResourceForWindow("xdg_toplevel", &window));
    if (!toplevel)
        return;
    // The surface's own pixels: Qt's, scaled by Qt's own factor
    // (QT_SCALE_FACTOR), not the compositor's.
    const qreal factor = window.devicePixelRatio() / window.handle()->devicePixelRatio();
    // Suppose the window's ratio is 2 and the platform window's is 1: then factor is 2, and a
    // 300×200 size is sent as 600×400 for both limits.
    const int width = int(std::lround(size.width() * factor));
    const int height = int(std::lround(size.height() * factor));
    xdg_toplevel_set_min_size(toplevel, width, height);
    xdg_toplevel_set_max_size(toplevel, width, height);
}

} // namespace platform::win
