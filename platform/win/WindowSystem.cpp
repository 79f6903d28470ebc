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
    return IsSet(waylandDisplay) ? "xcb;wayland" : "xcb";
}

bool NativeWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool ClickAtKeyPress() {
    return NativeWayland();
}

Qt::WindowType DropDownWindowType() {
    return NativeWayland() ? Qt::Popup : Qt::Tool;
}

Qt::WindowType NoticeWindowType() {
    return NativeWayland() ? Qt::ToolTip : Qt::Tool;
}

bool OwnedWindowsArePopups() {
    return NativeWayland();
}

bool PopupsPlacedOnce() {
    return NativeWayland();
}

bool WindowPositionsReported() {
    return !NativeWayland();
}

bool PointerGrabs() {
    return !NativeWayland();
}

QPoint PopupPosition(const QWidget* owner, QPoint ownerOrigin, QPoint screen) {
    if (!owner || !NativeWayland())
        return screen;
    return owner->mapToGlobal(screen - ownerOrigin);
}

} // namespace platform::win
