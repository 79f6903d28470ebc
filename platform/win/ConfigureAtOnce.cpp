/*
 * Hands a Wayland window the events of a configure as soon as Qt's plugin applies it. Watch puts
 * an event filter on the platform window, and each queued call posted there is run at once. The
 * system events it leaves behind are then flushed without user input, and the caller's callback
 * runs. CatchUp performs the same flush on demand.
 */
#include "platform/win/ConfigureAtOnce.h"

#include "platform/win/WindowSystem.h"

#include <QEvent>
#include <QWindow>

#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>
#include <utility>

namespace platform::win {

void ConfigureAtOnce::Watch(QWindow& window, std::function<void()> then) {
    if (!NativeWayland())
        return;
    m_then = std::move(then);
    // The plugin's window is the object the configure is posted to.
    if (auto* platform = dynamic_cast<QObject*>(window.handle()))
        platform->installEventFilter(this);
}

void ConfigureAtOnce::CatchUp() {
    if (NativeWayland())
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ConfigureAtOnce::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::MetaCall)
        return false;
    // The call is delivered here and true is returned, so it runs only once. The flush can only
    // follow it, because the configure's events exist only after the call has run. A later Watch
    // replaces the callback used here.
    watched->event(e);
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_then)
        m_then();
    return true;
}

} // namespace platform::win
