#include "platform/win/KeyboardLoss.h"

#include "platform/win/HostWidget.h"
#include "platform/win/KeysDown.h"
#include "platform/win/WindowStates.h"

#include <QApplication>
#include <QKeyEvent>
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

// Keys that reach a window of Qt's own (a menu, the file chooser) reached
// the program as well: a key pressed there and held on as a window of the
// layer opens (a menu's item chosen by its press) is held there, and comes
// up in the program.  The layer's windows note their keys as they take them.
class KeysOfQtWindows final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        // An open popup takes the keys of whichever window they reach.
        const QWidget* popup = QApplication::activePopupWidget();
        if (LayersWindow(popup ? popup->windowHandle() : static_cast<QWindow*>(watched)))
            return false;
        const auto& key = *static_cast<QKeyEvent*>(e);
        if (key.type() == QEvent::KeyPress)
            NoteKeyPress(key);
        else if (!key.isAutoRepeat())
            NoteKeyRelease(key);
        return false;
    }
};

} // namespace

void WatchKeyboardLoss() {
    static const bool hooked = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return false;
        app->installEventFilter(new KeysOfQtWindows(app));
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
