#include "platform/win/KeyboardLoss.h"

#include "platform/win/HostWidget.h"
#include "platform/win/KeysDown.h"
#include "platform/win/WindowStates.h"

#include <QApplication>
#include <QWindow>

#include <memory>

namespace platform::win {

namespace {

// Keys that reach any of the layer's windows reach the layer, whichever of
// them has the keyboard: a held key going on into a dialog it opened is
// still the same key, and its release still comes.
bool LayersWindow(const QWindow* window) {
    if (!window)
        return false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return dynamic_cast<HostWidget*>(top) != nullptr;
    return false;
}

} // namespace

void WatchKeyboardLoss() {
    static const bool hooked = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return false;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                return;
            ForgetKeysDown();
            ForgetKeysHeldAtOpen();
            LeavePopupFocus(nullptr);
        });
        // The window with the keyboard going (a box closed at a key's
        // press): a key down then comes up where the program may not see
        // it, and the desktop, Wayland's above all, may not say that the
        // keyboard left.  The keys are forgotten as the window goes, not at
        // the next focus the desktop reports: a key pressed after it went
        // reached a window of the program that sees its release too.
        struct Watch {
            QMetaObject::Connection hidden;
            QMetaObject::Connection destroyed;
        };
        auto watch = std::make_shared<Watch>();
        QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [app, watch](QWindow* focus) {
            QObject::disconnect(watch->hidden);
            QObject::disconnect(watch->destroyed);
            if (!LayersWindow(focus)) {
                ForgetKeysDown();
                return;
            }
            watch->hidden = QObject::connect(focus, &QWindow::visibleChanged, app, [](bool visible) {
                if (!visible)
                    ForgetKeysDown();
            });
            watch->destroyed = QObject::connect(focus, &QObject::destroyed, app, [] { ForgetKeysDown(); });
        });
        return true;
    }();
    (void)hooked;
}

void KeyboardGoesElsewhere() {
    ForgetKeysDown();
}

} // namespace platform::win
