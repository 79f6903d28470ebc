#include "platform/win/Input.h"

#include "platform/sys/Clock.h"
#include "platform/win/InputMethod.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/WindowStates.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"
#include "platform/win/Wnd.h"

#include <QWidget>

namespace platform::win {

InputState& Input() {
    static InputState state;
    return state;
}

// False when PreTranslateMessage took the message.
bool Deliver(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    MSG msg{hwnd, message, wp, lp, DWORD(GetTickCount64Ms())};
    return DeliverQueuedMessage(msg);
}

// A key-down as the system's message loop makes it: the key-down, then the
// characters the key types, to the window that had the key-down, unless
// PreTranslateMessage took the key-down (a dialog's Enter types nothing
// after it closed the dialog).  Each repeat of a held key is another
// key-down, marked as one whose key was already down.  A key without a
// virtual key only types.
void KeyDown(UINT virtualKey, const QString& chars, bool repeat, bool system) {
    const HWND focus = Input().focus;
    // A drop-down opened without taking the keys (its button never saw the
    // pointer come over it) ends at Escape all the same, and the key does
    // nothing more.
    if (virtualKey == VK_ESCAPE && !repeat && EndPopupsOutside(focus))
        return;
    if (!TakesInput(focus))
        return;
    LPARAM flags = 1; // the repeat count
    if (system)
        flags |= LPARAM(1) << 29;
    if (repeat)
        flags |= LPARAM(1) << 30;
    const bool translated =
        !virtualKey || Deliver(focus, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, flags);
    for (const QChar c : chars) {
        if (!translated || !TakesInput(focus))
            break;
        Deliver(focus, system ? WM_SYSCHAR : WM_CHAR, c.unicode(), flags);
    }
}

// The release goes to the window that has the keys by then.
void KeyUp(UINT virtualKey, bool system) {
    const HWND focus = Input().focus;
    if (!virtualKey || !TakesInput(focus))
        return;
    LPARAM flags = LPARAM(0xC0000001u);
    if (system)
        flags |= LPARAM(1) << 29;
    Deliver(focus, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, flags);
}

namespace {

// A drop-down belongs to the control it opened from.
Window* Container(const Window& w) {
    return w.IsChild() || w.IsOwnedPopup() ? w.parent : nullptr;
}

} // namespace

bool TakesInput(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w)
        return false;
    for (; w; w = Container(*w))
        if (!w->Enabled())
            return false;
    return true;
}

bool SitsIn(HWND hwnd, HWND outer) {
    for (Window* w = Window::From(hwnd); w; w = Container(*w))
        if (w->hwnd == outer)
            return true;
    return false;
}

void BeforeDisable(HWND hwnd) {
    if (!hwnd)
        return;
    // Committed while the edit still takes the text.
    if (SitsIn(::GetFocus(), hwnd))
        CommitCompositionBeforeFocusMoves();
    EndPopupsOf(hwnd);
    EndMenusOf(hwnd);
}

void KeysLeaveDisabled(HWND hwnd) {
    const HWND focus = ::GetFocus();
    if (!hwnd || !SitsIn(focus, hwnd))
        return;
    ::SetFocus(nullptr);
    Input().disabledWithKeys = focus;
}

// A window that another disabled window still holds waits for that one.
void KeysBackToEnabled(HWND hwnd) {
    auto& input = Input();
    const HWND keys = input.disabledWithKeys;
    if (!hwnd || !SitsIn(keys, hwnd) || !TakesInput(keys))
        return;
    input.disabledWithKeys = nullptr;
    if (!input.focus && ::IsWindowVisible(keys))
        ::SetFocus(keys);
}

void MouseLeavesDisabled(HWND hwnd) {
    if (hwnd && SitsIn(Input().capture, hwnd))
        ::ReleaseCapture();
}

void MouseInput(HWND hwnd, UINT message, POINT point, UINT keys) {
    Window* w = Window::From(hwnd);
    if (!w)
        return;
    auto& input = Input();
    const QPoint screen = w->ScreenOrigin() + QPoint(point.x, point.y);
    input.mouseScreen = screen;
    if (input.mouseWindow != hwnd) {
        const HWND left = input.mouseWindow;
        input.mouseWindow = hwnd;
        if (Window* old = Window::From(left); old && (old->trackFlags & TME_LEAVE)) {
            old->trackFlags = 0;
            ::PostMessage(left, WM_MOUSELEAVE, 0, 0);
        }
    }
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
    if (press) {
        const UINT button = message == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
        // A press of a button still down: its release was lost on the way
        // (a compositor drops one around a popup's grab).  The old press
        // ends as the capture it took goes, clicking nothing; the new one
        // belongs where the pointer is.  A capture taken since, not at
        // that press, stays.
        if ((input.buttonsDown & button) && input.capture && input.capture == input.pressCapture)
            ::ReleaseCapture();
        input.buttonsDown |= button;
        input.pressCapture = nullptr;
    } else if (message == WM_LBUTTONUP) {
        input.buttonsDown &= ~UINT(MK_LBUTTON);
    } else if (message == WM_RBUTTONUP) {
        input.buttonsDown &= ~UINT(MK_RBUTTON);
    }
    HWND target = hwnd;
    if (input.capture && Window::From(input.capture))
        target = input.capture;
    else
        ::SendMessage(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, message));
    Window* t = Window::From(target);
    // A disabled window takes no input: the one that disabled it (a modal
    // dialog over it, a transfer under way) is still waiting.
    if (!t || !TakesInput(target))
        return;
    const QPoint client = screen - t->ScreenOrigin();
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        LeavePopupFocus(target);
        // A drop-down ends at a press outside it whether or not it took
        // the keys.
        EndPopupsOutside(target);
        t = Window::From(target);
        if (!t)
            return;
        if (message == WM_LBUTTONDOWN)
            keys |= MK_LBUTTON;
        else
            keys |= MK_RBUTTON;
        const std::int64_t now = GetTickCount64Ms();
        const bool dbl = t->cls->WantsDoubleClicks() && input.lastPressWindow == target &&
                         input.lastPressMessage == message &&
                         now - input.lastPressTime <= GetDoubleClickTime() &&
                         (client - input.lastPressPoint).manhattanLength() <= 4;
        if (dbl) {
            message = message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            input.lastPressWindow = nullptr;
        } else {
            input.lastPressWindow = target;
            input.lastPressMessage = message;
            input.lastPressTime = now;
            input.lastPressPoint = client;
        }
    }
    Deliver(target, message, keys, MAKELPARAM(client.x(), client.y()));
    if (press)
        input.pressCapture = input.capture;
}

void WheelInput(HWND hwnd, int delta, POINT point, UINT keys) {
    Window* w = Window::From(hwnd);
    if (!w)
        return;
    const QPoint screen = w->ScreenOrigin() + QPoint(point.x, point.y);
    const HWND target = Input().focus ? Input().focus : hwnd;
    if (!TakesInput(target))
        return;
    Deliver(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, unsigned(std::int16_t(delta))),
            MAKELPARAM(screen.x(), screen.y()));
}

void MouseLeftWindows() {
    auto& input = Input();
    const HWND left = input.mouseWindow;
    input.mouseWindow = nullptr;
    if (Window* old = Window::From(left); old && (old->trackFlags & TME_LEAVE)) {
        old->trackFlags = 0;
        ::PostMessage(left, WM_MOUSELEAVE, 0, 0);
    }
}

void KeyInput(UINT virtualKey, UINT ch) {
    KeyDown(virtualKey, ch ? QString(QChar(char16_t(ch))) : QString(), false, false);
    KeyUp(virtualKey, false);
}

void CharInput(UINT ch) {
    if (const HWND focus = Input().focus; TakesInput(focus))
        Deliver(focus, WM_CHAR, ch, 1);
}

const CursorData* CurrentCursor() {
    return Input().cursor;
}

} // namespace platform::win

using platform::win::Input;
using platform::win::Window;

UINT GetDoubleClickTime() {
    return 500;
}

HWND GetFocus() {
    return Input().focus;
}

HWND SetFocus(HWND hwnd) {
    auto& input = Input();
    const HWND old = input.focus;
    if (old == hwnd)
        return old;
    if (hwnd && !Window::From(hwnd))
        return nullptr;
    platform::win::CommitCompositionBeforeFocusMoves();
    input.focus = hwnd;
    if (hwnd)
        input.disabledWithKeys = nullptr;
    if (old && Window::From(old))
        ::SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (hwnd && input.focus == hwnd)
        ::SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    platform::win::InputMethodFollowsFocus();
    return old;
}

HWND GetCapture() {
    return Input().capture;
}

HWND SetCapture(HWND hwnd) {
    auto& input = Input();
    const HWND old = input.capture;
    input.capture = hwnd;
    if (old && old != hwnd && Window::From(old))
        ::SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    if (Window* w = Window::From(hwnd); w && w->widget && platform::win::PointerGrabs())
        w->widget->grabMouse();
    return old;
}

BOOL ReleaseCapture() {
    auto& input = Input();
    const HWND old = input.capture;
    input.capture = nullptr;
    if (Window* w = Window::From(old)) {
        if (w->widget && platform::win::PointerGrabs())
            w->widget->releaseMouse();
        ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

namespace {

// A thread timer, so the notice comes from this thread's queue even when a
// test's clock is advanced by another thread.
void HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Window* x = nullptr;
    for (auto& [hwnd, w] : platform::win::Windows().windows) {
        if (w->hoverTimer == id) {
            x = w;
            break;
        }
    }
    if (!x)
        return;
    x->hoverTimer = 0;
    if (!(x->trackFlags & TME_HOVER) || Input().mouseWindow != x->hwnd)
        return;
    x->trackFlags &= ~TME_HOVER;
    const QPoint p = Input().mouseScreen - x->ScreenOrigin();
    ::PostMessage(x->hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(p.x(), p.y()));
}

} // namespace

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    Window* w = track ? Window::From(track->hwndTrack) : nullptr;
    if (!w)
        return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        w->trackFlags &= ~track->dwFlags;
        return TRUE;
    }
    const HWND hwnd = w->hwnd;
    // Leaving is reported only for the window under the mouse; one that the
    // mouse already left hears of it at once.
    if ((track->dwFlags & TME_LEAVE) && Input().mouseWindow != hwnd) {
        ::PostMessage(hwnd, WM_MOUSELEAVE, 0, 0);
    } else {
        w->trackFlags |= track->dwFlags & (TME_LEAVE | TME_HOVER);
    }
    if (track->dwFlags & TME_HOVER) {
        if (w->hoverTimer)
            KillTimer(nullptr, w->hoverTimer);
        w->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        w->hoverTimer = SetTimer(nullptr, 0, w->hoverTime, HoverTimerProc);
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    const QPoint p = Input().mouseScreen;
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& input = Input();
    const HCURSOR old = input.cursor;
    input.cursor = cursor;
    if (Window* w = Window::From(input.mouseWindow); w && w->widget && cursor)
        w->widget->setCursor(cursor->cursor);
    return old;
}

HCURSOR GetCursor() {
    return Input().cursor;
}
