#include "platform/win/ExposedGeometry.h"

#include "platform/win/WindowSystem.h"

#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace platform::win {

void TellGeometryOnceExposed(QWindow& window) {
    QPlatformWindow* platform = window.handle();
    if (!NativeWayland() || !platform || !platform->isExposed())
        return;
    // Qt's own path, which sends the geometry with whatever frame Qt draws
    // around it; the same place and size change nothing else.
    platform->setGeometry(platform->geometry());
}

bool PicturesReachCompositor(QWindow& window) {
    return !NativeWayland() || (window.handle() && window.handle()->isExposed());
}

} // namespace platform::win
