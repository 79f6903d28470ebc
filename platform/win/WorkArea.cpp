/*
 * Finds the work area for placing windows. It comes from a fixed area set by tests, from the
 * screen showing a point or the most of a rect, or from a 1920x1080 default when there is no GUI
 * application or screen. CentredWithin centres a size over a rect and keeps it inside that area.
 */
#include "platform/win/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
// Set only through SetWorkAreaForTesting; while set, it overrides every screen query below.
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

QRect platform::win::WorkAreaShowing(const QRect& r) {
    if (Fixed() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return WorkAreaAt(r.center());
    const QScreen* best = nullptr;
    qint64 shown = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect part = r & screen->geometry();
        // Areas are computed in 64 bits so the product of two large sides cannot overflow. On a
        // tie, the screen listed first keeps it.
        if (qint64(part.width()) * part.height() > shown) {
            shown = qint64(part.width()) * part.height();
            best = screen;
        }
    }
    return best ? best->availableGeometry() : WorkAreaAt(r.center());
}

QPoint platform::win::CentredWithin(const QRect& over, QSize size, const QRect& work) {
    const int x = over.left() + (over.width() - size.width()) / 2;
    const int y = over.top() + (over.height() - size.height()) / 2;
    // The min keeps the far edge inside work, and the max, applied after it, keeps the near edge.
    // For example, over 0,0 at 800x600 a 200x100 window goes to 300,250, while a 2000-wide window
    // on a 1920-wide work area gets work's left.
    return QPoint(std::max(work.left(), std::min(x, work.right() + 1 - size.width())),
                  std::max(work.top(), std::min(y, work.bottom() + 1 - size.height())));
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
