#include "platform/win/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<RECT>& Fixed() {
    static std::optional<RECT> area;
    return area;
}
} // namespace

QRect platform::win::WorkAreaAt(const QPoint& at) {
    if (Fixed())
        return QRect(QPoint(Fixed()->left, Fixed()->top), QPoint(Fixed()->right - 1, Fixed()->bottom - 1));
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QRect(0, 0, 1920, 1080);
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void platform::win::SetWorkAreaForTesting(std::optional<RECT> area) {
    Fixed() = area;
}

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    if (action != SPI_GETWORKAREA || !param)
        return FALSE;
    auto* out = static_cast<RECT*>(param);
    if (Fixed()) {
        *out = *Fixed();
        return TRUE;
    }
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
}
