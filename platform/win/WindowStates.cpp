/*
 * Keeps top-level windows' minimise, size, focus and enabled state in line with the program's
 * records while the desktop may change them unasked. Most decisions follow owner chains from
 * OwnerOf, OwnedWindows and TopLevelOf: a window may minimise along with any owner, owned windows
 * take their enabled and minimised state recursively, and keys go to the holder found among the
 * windows a disabled window owns. Several branches test WindowSystem answers such as NativeWayland
 * and SizeLimitsBind, so one record behaves differently under X and Wayland.
 */
#include "platform/win/WindowStates.h"

#include "platform/win/CompositorSizeLimits.h"
#include "platform/win/HostWidget.h"
#include "platform/win/InputState.h"
#include "platform/win/NonClient.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/OwnedWindows.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"
#include "platform/win/Wnd.h"

#include <QWidget>
#include <QWindow>

#include <vector>

namespace platform::win {

namespace {

// The window that takes the keys while `top` is disabled: the enabled window
// it owns, directly or through owned windows that are disabled in turn (a
// message box over a dialog over the main window); the latest first.
Window* HolderOf(Window* top) {
    if (!top)
        return nullptr;
    const std::vector<Window*> owned = OwnedWindows(top->widget);
    // Walking from the end means, for example, that a message box owned after a dialog is tried
    // before the dialog.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* w = *it;
        if (w->IsOwnedPopup() || !w->Visible())
            continue;
        if (w->Enabled())
            return w;
        // A disabled owned window hands the search on to the windows it owns; if that finds
        // nothing, the next owned window is tried.
        if (Window* inner = HolderOf(w))
            return inner;
    }
    return nullptr;
}

} // namespace

bool MayMinimize(const Window& w) {
    // minimizedByProgram is set by MinimizeTopLevel, so a program's own minimise is allowed even
    // without WS_MINIMIZEBOX.
    if ((w.style & WS_MINIMIZEBOX) || w.minimizedByProgram)
        return true;
    // The whole owner chain counts, so a message box over a dialog over a minimised main window
    // may minimise too.
    for (const Window* o = OwnerOf(w); o; o = OwnerOf(*o))
        if (o->minimizedByProgram || (o->widget && o->widget->isMinimized()))
            return true;
    return false;
}

void RestoreUnasked(HWND hwnd) {
    if (Window* w = Window::From(hwnd); w && w->widget && w->widget->isMinimized() && !MayMinimize(*w))
        w->widget->showNormal();
}

void WatchStates(QWidget* widget, HWND hwnd) {
    QWindow* handle = widget->windowHandle();
    if (!handle || !NativeWayland())
        return;
    // Only hwnd is captured, and the record is looked up at each change, so a window destroyed
    // meanwhile is skipped.
    QObject::connect(handle, &QWindow::windowStateChanged, widget, [widget, hwnd](Qt::WindowState state) {
        Window* w = Window::From(hwnd);
        if (!w || state != Qt::WindowMinimized || MayMinimize(*w))
            return;
        // The restore is queued so that it runs after Qt has finished handling the state change;
        // the record is looked up again because it may be gone by then.
        QMetaObject::invokeMethod(
            widget,
            [hwnd] {
                Window* x = Window::From(hwnd);
                if (!x || !x->widget || !x->Visible())
                    return;
                // The window is hidden, its states are cleared and it is shown normal; SyncWidget
                // then reapplies the record's place, size and visibility.
                x->widget->hide();
                x->widget->windowHandle()->setWindowStates(Qt::WindowNoState);
                x->widget->showNormal();
                x->SyncWidget();
            },
            Qt::QueuedConnection);
    });
}

void HoldSize(QWidget& widget, QSize own) {
    // A fixed size pins the window; otherwise Qt's own limits are lifted and only the compositor
    // hears of the size.
    if (SizeLimitsBind()) {
        widget.setFixedSize(own);
        return;
    }
    widget.setMinimumSize(0, 0);
    widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QWindow* handle = widget.windowHandle())
        TellCompositorOneSize(*handle, own);
}

QSize SizeUnderStates(Qt::WindowStates states, QSize own, QSize given) {
    if (states & Qt::WindowMaximized)
        return given;
    // Full screen, an 800x600 window given 1920x1080 keeps 800x600; a 2000x600 one takes
    // 1920x1080.
    if (states & Qt::WindowFullScreen)
        return own.width() <= given.width() && own.height() <= given.height() ? own : given;
    return own;
}

void LeavePopupFocus(HWND pressed) {
    Window* popup = PopupOf(Window::From(Input().focus));
    // Nothing moves when the press lands in the popup that already holds the focus.
    if (popup && popup != PopupOf(Window::From(pressed)))
        ::SetFocus(popup->parent->hwnd);
}

void MakeOwnedPopup(Window& w) {
    Window* owner = TopLevelOf(w.parent);
    Qt::WindowFlags flags = DropDownWindowFlags() | Qt::FramelessWindowHint;
    if (w.exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    // Without an owner the widget has no Qt parent and stands on its own.
    w.widget->setParent(owner ? owner->widget : nullptr, flags);
    w.widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // The layer hands the press that ends it on itself, once.
    w.widget->setAttribute(Qt::WA_NoMouseReplay);
}

void MakeOwnedWindow(Window& w) {
    Window* owner = TopLevelOf(w.parent);
    if (!owner || !owner->widget)
        return;
    if (IsNotice(w)) {
        MakeNotice(w);
        return;
    }
    w.widget->setParent(owner->widget, Qt::Dialog | TopLevelWindowFlags(w.style, w.exStyle));
}

void SyncOwnedEnabled(QWidget* owner) {
    for (Window* w : OwnedWindows(owner)) {
        // Recursion passes each window's own enabled state down every level of ownership.
        w->widget->setEnabled(w->Enabled());
        SyncOwnedEnabled(w->widget);
    }
}

bool ShownOnScreen(const Window& w) {
    if (!w.Visible() || (w.IsOwnedPopup() && w.rect.isEmpty()))
        return false;
    // Windows the manager handles are shown whenever visible; only bypassing ones hide under a
    // minimised owner.
    if (!w.widget || !w.widget->isWindow() || !(w.widget->windowFlags() & Qt::BypassWindowManagerHint))
        return true;
    for (const Window* o = OwnerOf(w); o; o = OwnerOf(*o))
        if (o->widget && o->widget->isMinimized())
            return false;
    return true;
}

void OwnedFollowOwnerState(QWidget* owner) {
    for (const Window* w : OwnedWindows(owner)) {
        QWidget* host = w->widget;
        // The manager's own windows (a dialog) follow their owner as it
        // decides.
        if (host->windowFlags() & Qt::BypassWindowManagerHint) {
            const bool shown = ShownOnScreen(*w);
            host->setVisible(shown);
            // Qt may have shown it again first, under the owner the
            // manager brings back.
            if (shown)
                host->raise();
        } else if (!w->IsOwnedPopup() && !IsNotice(*w) && w->Visible() &&
                   owner->isMinimized() != host->isMinimized()) {
            // Its own state change makes the windows it owns follow in
            // turn.
            if (owner->isMinimized())
                host->showMinimized();
            else
                host->showNormal();
            // Skips the recursion: the owned window's own minimise or restore makes its owned
            // windows follow.
            continue;
        }
        OwnedFollowOwnerState(host);
    }
}

void ActivateHolder(Window* top) {
    Window* holder = HolderOf(top);
    if (!holder || !holder->widget)
        return;
    holder->widget->raise();
    // A notice that takes no keys: they stay where they are, and come back
    // to the owner with it.
    if (!(holder->widget->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        holder->widget->activateWindow();
}

void MinimizeTopLevel(Window& w) {
    if (!w.widget || !w.widget->isWindow())
        return;
    w.minimizedByProgram = true;
    w.widget->showMinimized();
}

void ActivateTopLevel(HWND hwnd) {
    Window* top = TopLevelOf(Window::From(hwnd));
    // A disabled top-level window passes activation to its holder and is not activated itself.
    if (top && !top->Enabled()) {
        ActivateHolder(top);
        return;
    }
    if (top && top->widget && top->Visible())
        top->widget->activateWindow();
}

} // namespace platform::win
