#include "platform/win/KeysToModalWindow.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace platform::win {

namespace {

#if QT_CONFIG(xcb)

// Qt's window of an X window; only windows that have one are looked at.
QWindow* WindowOf(xcb_window_t id) {
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == id)
            return w;
    return nullptr;
}

// Whether Qt keeps input from `top` while `modal` runs, as it decides which
// windows a modal window blocks.
bool BlockedBy(const QWindow& top, const QWindow& modal) {
    if (&top == &modal || modal.isAncestorOf(&top, QWindow::IncludeTransients) || top.type() == Qt::Popup)
        return false;
    if (modal.modality() == Qt::WindowModal)
        return top.isAncestorOf(&modal, QWindow::IncludeTransients);
    return modal.modality() == Qt::ApplicationModal;
}

class KeysToModalWindow final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->isVisible() || !modal->handle())
            return false;
        // A release has a press's layout.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        QWindow* to = WindowOf(key->event);
        while (to && to->parent())
            to = to->parent();
        if (!to || !BlockedBy(*to, *modal))
            return false;
        // Handed on by Qt as the server sent it, to the dialog.
        key->event = xcb_window_t(modal->winId());
        key->child = XCB_NONE;
        return false;
    }
};

#endif

} // namespace

void WatchKeysOfBlockedWindows() {
#if QT_CONFIG(xcb)
    static const bool installed = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app || !app->nativeInterface<QNativeInterface::QX11Application>())
            return false;
        static KeysToModalWindow filter;
        app->installNativeEventFilter(&filter);
        return true;
    }();
    (void)installed;
#endif
}

} // namespace platform::win
