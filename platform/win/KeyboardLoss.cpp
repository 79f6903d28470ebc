#include "platform/win/KeyboardLoss.h"

#include "platform/win/KeysDown.h"
#include "platform/win/WindowStates.h"

#include <QGuiApplication>

namespace platform::win {

void WatchKeyboardLoss() {
    static const bool hooked = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return false;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                return;
            ForgetKeysDown();
            LeavePopupFocus(nullptr);
        });
        return true;
    }();
    (void)hooked;
}

} // namespace platform::win
