#include "platform/win/ExposedGeometry.h"

#include "platform/win/WindowSystem.h"

#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace platform::win {

void TellGeometryOnceExposed(QWindow& window) {
    // Only a top-level window takes the compositor's states; a popup's
    // place and size are the program's own.
    QPlatformWindow* platform = window.handle();
    const bool topLevel = window.type() == Qt::Window || window.type() == Qt::Dialog;
    if (!NativeWayland() || !topLevel || !platform || !platform->isExposed())
        return;
    // Qt's own path, which sends the geometry with whatever frame Qt draws
    // around it; the same place and size change nothing else.
    platform->setGeometry(platform->geometry());
}

bool PicturesReachCompositor(QWindow& window) {
    return !NativeWayland() || (window.handle() && window.handle()->isExposed());
}

} // namespace platform::win
