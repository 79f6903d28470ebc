#pragma once

// What the layer keeps of the input between Qt's events: the window with the
// keys, the one with the mouse or its capture, the last press (double
// clicks are found from it), the cursor set last and the keys held down;
// and the delivery of queued input through PreTranslateMessage.

#include "platform/win/Cursor.h"
#include "platform/win/WinDefs.h"

#include <QPoint>
#include <QSet>
#include <QString>

#include <cstdint>
#include <unordered_map>

namespace platform::win {

struct InputState {
    HWND focus = nullptr;
    // The window that had the keys as it was disabled, while they are
    // nowhere since.
    HWND disabledWithKeys = nullptr;
    HWND capture = nullptr;
    HWND mouseWindow = nullptr; // under the mouse
    QPoint mouseScreen;
    HWND lastPressWindow = nullptr;
    UINT lastPressMessage = 0;
    std::int64_t lastPressTime = 0;
    QPoint lastPressPoint;
    HCURSOR cursor = nullptr;
    // MK_LBUTTON, MK_RBUTTON: the buttons pressed whose release has not
    // come; and the capture the last press left, which that press's lost
    // release would have ended.
    UINT buttonsDown = 0;
    HWND pressCapture = nullptr;
    // The keys that went down and have not come up, each by the key the
    // hardware reports (the same for its press and release whatever the
    // modifiers), or by its virtual key where the platform gives none; with
    // the virtual key each went down as.
    std::unordered_map<quint32, UINT> keysDown;
    // The keys down as the latest window or menu opened, each until its
    // release, by the key the hardware reports.
    QSet<quint32> heldAtOpen;
};

InputState& Input();

// False when PreTranslateMessage took the message.
bool Deliver(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// A window takes input, the keys, the mouse and the wheel, only while it
// and every window it sits in are enabled: disabling a window disables
// all inside it, the drop-downs of its controls too.
bool TakesInput(HWND hwnd);
// True when `hwnd` is `outer`, sits inside it or in a drop-down of a
// window inside it.
bool SitsIn(HWND hwnd, HWND outer);

// A window about to be disabled, while it still takes input: the text being
// composed in an edit inside it is committed, and the lists and menus open
// from windows inside it end, choosing nothing.
void BeforeDisable(HWND hwnd);

// A window disabled while it or a window inside it has the keys loses them,
// and that window gets them back as it takes input again unless another
// window took them meanwhile: the one that disabled it (a notice over it) is
// done, and the keys go where they were before, not to no window at all.
void KeysLeaveDisabled(HWND hwnd);
void KeysBackToEnabled(HWND hwnd);
// A window disabled while it or a window inside it holds the mouse's
// capture ends that hold: the release would never reach it.
void MouseLeavesDisabled(HWND hwnd);

// A key-down with the characters it types, and a key-up, to the window that
// has the keys.
void KeyDown(UINT virtualKey, const QString& chars, bool repeat, bool system);
void KeyUp(UINT virtualKey, bool system);

} // namespace platform::win
