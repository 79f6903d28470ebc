#include "platform/win/KeyboardLoss.h"

#include "platform/win/HostWidget.h"
#include "platform/win/KeysDown.h"
#include "platform/win/WindowStates.h"

#include <QApplication>
#include <QPointer>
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
            LeavePopupFocus(nullptr);
        });
        // The keyboard coming back from a window that went (a box closed at
        // a key's press): the desktop, Wayland's above all, may not say that
        // the keyboard left it, and a key released meanwhile came up nowhere
        // the program sees.  A focus that went to no window at all forgot
        // the keys already.
        struct Last {
            QPointer<QWindow> window;
            bool some = false;
        };
        auto last = std::make_shared<Last>();
        QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [last](QWindow* focus) {
            const bool went = last->some && (!last->window || !last->window->isVisible());
            last->window = focus;
            last->some = focus != nullptr;
            if (!LayersWindow(focus) || went)
                ForgetKeysDown();
        });
        return true;
    }();
    (void)hooked;
}

void KeyboardGoesElsewhere() {
    ForgetKeysDown();
}

} // namespace platform::win
