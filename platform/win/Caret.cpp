/*
 * Keeps one caret per thread in a thread-local record and turns the caret calls into changes of
 * it: a hide count, a box in the owner's client coordinates and a lit flag that a blink timer
 * flips. Nothing here paints the caret; each change of its look invalidates the owner over the
 * box, and the owner's painting asks CaretDrawn and CaretRect.
 */
#include "platform/win/Caret.h"

#include "platform/sys/MessageQueue.h"
#include "platform/win/InputMethod.h"
#include "platform/win/Window.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace {

struct CaretState {
    HWND owner = nullptr;
    int hidden = 1; // a new caret is hidden until its first ShowCaret
    QRect box;
    bool lit = true;
    UINT_PTR blinkTimer = 0;
};

CaretState& Caret() {
    thread_local CaretState state;
    return state;
}

// The owner paints again where the caret is.
void RepaintCaret() {
    const auto& c = Caret();
    if (auto* w = platform::win::Window::From(c.owner); w && !c.box.isEmpty())
        w->Invalidate(QRegion(c.box), true);
}

void StopBlink() {
    auto& c = Caret();
    if (c.blinkTimer)
        KillTimer(nullptr, c.blinkTimer);
    c.blinkTimer = 0;
}

void Blink(HWND, UINT, UINT_PTR id, DWORD) {
    auto& c = Caret();
    // A tick from a timer already stopped or replaced is ignored.
    if (id != c.blinkTimer)
        return;
    if (!platform::win::Window::From(c.owner)) {
        DestroyCaret();
        return;
    }
    c.lit = !c.lit;
    RepaintCaret();
}

// Lit, for a whole blink time from now.
void Relight() {
    auto& c = Caret();
    StopBlink();
    c.lit = true;
    const UINT blink = GetCaretBlinkTime();
    // The timer runs only while shown; with INFINITE the caret stays lit.
    if (c.hidden == 0 && blink != INFINITE)
        c.blinkTimer = SetTimer(nullptr, 0, blink, &Blink);
}

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!hwnd)
        return FALSE;
    DestroyCaret();
    auto& c = Caret();
    c.owner = hwnd;
    // A width of 0 or less becomes one pixel.
    c.box = QRect(0, 0, width > 0 ? width : 1, height);
    return TRUE;
}

BOOL DestroyCaret() {
    auto& c = Caret();
    if (c.hidden == 0)
        RepaintCaret();
    StopBlink();
    // Back to a new caret: no owner and hidden once.
    c = CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    auto& c = Caret();
    // Showing an already shown caret fails, so the hide count never drops below 0.
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0)
        return FALSE;
    if (--c.hidden == 0) {
        Relight();
        RepaintCaret();
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    auto& c = Caret();
    if (!c.owner || (hwnd && hwnd != c.owner))
        return FALSE;
    if (c.hidden++ == 0) {
        StopBlink();
        RepaintCaret();
    }
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    auto& c = Caret();
    if (!c.owner)
        return FALSE;
    if (c.hidden == 0)
        RepaintCaret();
    c.box.moveTo(x, y);
    Relight();
    if (c.hidden == 0)
        RepaintCaret();
    platform::win::InputMethodFollowsCaret();
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    const auto& c = Caret();
    if (!point)
        return FALSE;
    *point = POINT{c.box.x(), c.box.y()};
    return TRUE;
}

UINT GetCaretBlinkTime() {
    constexpr int kFlashWithoutDesktop = 1000;
    int flash = kFlashWithoutDesktop;
    // Without a GUI application the flash time stays 1000, giving 500 ms; a desktop flash time of
    // 1060 gives 530.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? UINT(flash / 2) : INFINITE;
}

namespace platform::win {
bool CaretShown(HWND hwnd) {
    const auto& c = Caret();
    return hwnd && c.owner == hwnd && c.hidden == 0;
}
bool CaretDrawn(HWND hwnd) {
    return CaretShown(hwnd) && Caret().lit;
}
RECT CaretRect() {
    const QRect& b = Caret().box;
    return RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}
HWND CaretOwner() {
    return Caret().owner;
}
} // namespace platform::win
