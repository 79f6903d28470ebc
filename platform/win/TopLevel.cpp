/*
 * Applies top-level behaviour to the Qt widget behind a window record: a frameless fixed size, an
 * icon from the resources, a system move, a region mask, the minimised state, and screen changes
 * turned into posted WM_DISPLAYCHANGE and WM_SETTINGCHANGE messages. Every entry finds the widget
 * through TopWidget, and when the record is missing or has no top-level widget it does nothing and
 * reports failure.
 */
#include "platform/win/TopLevel.h"

#include "platform/res/Resources.h"
#include "platform/win/Window.h"
#include "platform/win/WindowStates.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform::win {

namespace {

// Null for a child control: only a widget that is itself a window qualifies.
QWidget* TopWidget(HWND hwnd) {
    Window* w = Window::From(hwnd);
    return w && w->widget && w->widget->isWindow() ? w->widget : nullptr;
}

// Posting queues the message instead of running its handler inside Qt's signal; passing `context`
// ends both connections when that object is destroyed.
void WatchScreen(QScreen* screen, HWND hwnd, QObject* context) {
    QObject::connect(screen, &QScreen::geometryChanged, context,
                     [hwnd] { ::PostMessage(hwnd, WM_DISPLAYCHANGE, 32, 0); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context,
                     [hwnd] { ::PostMessage(hwnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); });
}

} // namespace

void MakeFramelessFixed(HWND hwnd) {
    Window* w = Window::From(hwnd);
    QWidget* widget = TopWidget(hwnd);
    if (!w || !widget)
        return;
    widget->setWindowFlag(Qt::FramelessWindowHint, true);
    HoldSize(*widget, w->rect.size());
    w->SyncWidget();
}

bool SetWindowIconResource(HWND hwnd, UINT id) {
    QWidget* widget = TopWidget(hwnd);
    auto bytes = res::Provider().Data(id, "ICON");
    if (!widget || !bytes)
        return false;
    // Data starting with '<' after leading blanks is rendered as SVG; anything else goes to Qt's
    // image readers, and a null image fails.
    QImage image = bytes->trimmed().startsWith("<") ? res::RenderSvg(*bytes) : QImage::fromData(*bytes);
    if (image.isNull())
        return false;
    widget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

bool StartSystemMove(HWND hwnd) {
    QWidget* widget = TopWidget(hwnd);
    // Only under the Wayland platform is a system move asked for; elsewhere false comes back
    // without trying.
    if (!widget || QGuiApplication::platformName() != "wayland" || !widget->windowHandle())
        return false;
    return widget->windowHandle()->startSystemMove();
}

void WatchScreenChanges(HWND hwnd) {
    QWidget* widget = TopWidget(hwnd);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!widget || !app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        WatchScreen(screen, hwnd, widget);
    QObject::connect(app, &QGuiApplication::screenAdded, widget, [hwnd, widget](QScreen* screen) {
        WatchScreen(screen, hwnd, widget);
        ::PostMessage(hwnd, WM_DISPLAYCHANGE, 32, 0);
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, widget,
                     [hwnd](QScreen*) { ::PostMessage(hwnd, WM_DISPLAYCHANGE, 32, 0); });
}

bool GetWindowRgnBox(HWND hwnd, RECT* box) {
    QWidget* widget = TopWidget(hwnd);
    if (!widget || widget->mask().isEmpty())
        return false;
    // QRect's right and bottom are inclusive and RECT's exclusive: a mask over x 0..99 gives left
    // 0 and right 100.
    const QRect r = widget->mask().boundingRect();
    *box = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return true;
}

bool IsMinimized(HWND hwnd) {
    QWidget* widget = TopWidget(hwnd);
    return widget && widget->isMinimized();
}

} // namespace platform::win

// A null region clears the mask; the result is 1 once the widget is found, 0 when there is no
// top-level widget.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    QWidget* widget = platform::win::TopWidget(hwnd);
    if (!widget)
        return 0;
    if (region)
        widget->setMask(region->region);
    else
        widget->clearMask();
    if (redraw)
        widget->update();
    return 1;
}
