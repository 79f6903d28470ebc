/*
 * Answers, from Qt's platform name and the display settings passed in, which window system the
 * layer runs on and where behaviour differs: X gets tool windows that bypass the manager, reported
 * positions and binding size limits, while native Wayland gets popups placed once at show,
 * click-at-key-press and sizes the window takes back itself.
 */
#include "platform/win/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform::win {

namespace {

bool IsSet(const char* value) {
    return value && *value;
}

} // namespace

const char* PlatformToChoose(const char* chosen, const char* display, const char* waylandDisplay) {
    if (IsSet(chosen) || !IsSet(display))
        return nullptr;
    // With both displays set, the answer lists xcb first and wayland second in Qt's platform
    // order.
    return IsSet(waylandDisplay) ? "xcb;wayland" : "xcb";
}

bool NativeWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool ClickAtKeyPress() {
    return NativeWayland();
}

Qt::WindowFlags DropDownWindowFlags() {
    if (NativeWayland())
        return Qt::Popup;
    return Qt::Tool | Qt::BypassWindowManagerHint;
}

Qt::WindowFlags NoticeWindowFlags() {
    if (NativeWayland())
        return Qt::ToolTip;
    return Qt::Tool | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
}

bool PopupsPlacedOnce() {
    return NativeWayland();
}

bool DesktopFramesWindows() {
    return !NativeWayland();
}

bool PopupsStackWithTheirWindow() {
    return NativeWayland();
}

bool WindowPositionsReported() {
    return !NativeWayland();
}

bool SizeLimitsBind() {
    return !NativeWayland();
}

bool FullScreenKept() {
    return NativeWayland();
}

bool PointerGrabs() {
    return !NativeWayland();
}

QPoint PopupPosition(const QWidget* owner, QPoint ownerOrigin, QPoint screen) {
    if (!owner || !NativeWayland())
        return screen;
    // On Wayland a popup is placed relative to its owner: screen minus ownerOrigin is mapped
    // through the owner's widget.
    return owner->mapToGlobal(screen - ownerOrigin);
}

} // namespace platform::win
