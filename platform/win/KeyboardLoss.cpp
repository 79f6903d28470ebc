#include "platform/win/KeyboardLoss.h"

#include "platform/win/HostWidget.h"
#include "platform/win/KeysDown.h"
#include "platform/win/WindowStates.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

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
// up in the program.  A key held as a window of the layer opened and let go
// there came up all the same: its next press in the layer acts.  The
// layer's windows note their keys as they take them.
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
            KeyCameUpElsewhere(key);
        return false;
    }
};

#if QT_CONFIG(xcb)
// A release the X server sends to a window Qt no longer has (a menu closed
// at the key's press, gone before the release was read, which its grab of
// the keyboard sent there) Qt drops: the key came up all the same.
class ReleasesToGoneWindows final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_RELEASE)
            return false;
        const auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == key->event)
                return false;
        KeyCameUpUnseen(key->detail);
        return false;
    }
};
#endif

} // namespace

void WatchKeyboardLoss() {
    static const bool hooked = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return false;
        app->installEventFilter(new KeysOfQtWindows(app));
#if QT_CONFIG(xcb)
        if (app->nativeInterface<QNativeInterface::QX11Application>()) {
            static ReleasesToGoneWindows releases;
            app->installNativeEventFilter(&releases);
        }
#endif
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
        // A dialog of Qt's own going (the file chooser closed at Escape's
        // or Return's press) takes with it the releases of the keys down:
        // Wayland's compositor sends them to no window of the program, and
        // a key held as a window of the layer opened is held no longer.  A
        // menu going at a key's press is not so: the window its item opens
        // takes the key held on, whose release still comes.
        QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [app, watch](QWindow* focus) {
            QObject::disconnect(watch->hidden);
            QObject::disconnect(watch->destroyed);
            const bool layers = LayersWindow(focus);
            if (!layers)
                ForgetKeysDown();
            if (!focus || (!layers && focus->type() == Qt::Popup))
                return;
            void (*gone)() = layers ? &ForgetKeysDown : +[] {
                ForgetKeysDown();
                ForgetKeysHeldAtOpen();
            };
            watch->hidden = QObject::connect(focus, &QWindow::visibleChanged, app, [gone](bool visible) {
                if (!visible)
                    gone();
            });
            watch->destroyed = QObject::connect(focus, &QObject::destroyed, app, gone);
        });
        return true;
    }();
    (void)hooked;
}

void KeyboardGoesElsewhere() {
    ForgetKeysDown();
}

} // namespace platform::win
