/*
 * Keeps the layer's record of held keys in Input(). A press is stored under its hardware key
 * together with the virtual key it went down as, and its release finds and erases it. Keys that
 * come up elsewhere are erased directly. HoldKeysAtOpen copies the held keys into heldAtOpen, so
 * HeldSinceOpen can swallow them until each one is released. Each change is written to the trace.
 */
#include "platform/win/KeysDown.h"

#include "platform/win/InputState.h"
#include "platform/win/KeyRecordTrace.h"
#include "platform/win/KeyTranslation.h"

#include <QKeyEvent>

namespace platform::win {

namespace {

// A nonzero scan code names the key. Otherwise its virtual key is marked with 0x10000, so Key_A
// gives 0x10041. A key with neither gives 0.
quint32 KeyOf(const QKeyEvent& e) {
    if (e.nativeScanCode())
        return e.nativeScanCode();
    const UINT virtualKey = VirtualKeyOf(e.key());
    return virtualKey ? 0x10000u | virtualKey : 0;
}

} // namespace

bool NoteKeyPress(const QKeyEvent& e) {
    const quint32 key = KeyOf(e);
    // True only for a repeat, when the key is already stored; emplace then keeps the first virtual
    // key. A key coded 0 is never stored.
    return key && !Input().keysDown.emplace(key, VirtualKeyOf(e.key())).second;
}

UINT NoteKeyRelease(const QKeyEvent& e) {
    UINT virtualKey = VirtualKeyOf(e.key());
    auto& keysDown = Input().keysDown;
    const auto it = keysDown.find(KeyOf(e));
    // The release takes the virtual key of its press, so a key whose Qt key changed with the
    // modifiers still ends as it began; an unknown key uses its own.
    if (it != keysDown.end()) {
        if (it->second)
            virtualKey = it->second;
        keysDown.erase(it);
    }
    return virtualKey;
}

void ForgetKeysDown() {
    Input().keysDown.clear();
    TraceKeyRecord("keys down forgotten");
}

void KeyCameUpUnseen(quint32 scanCode) {
    Input().keysDown.erase(scanCode);
    Input().heldAtOpen.remove(scanCode);
    TraceKeyRecord("a key came up where no window of the program saw it");
}

void KeyCameUpElsewhere(const QKeyEvent& e) {
    if (const quint32 key = KeyOf(e))
        KeyCameUpUnseen(key);
}

void HoldKeysAtOpen() {
    auto& held = Input().heldAtOpen;
    held.clear();
    for (const auto& [key, virtualKey] : Input().keysDown)
        held.insert(key);
    TraceKeyRecord("keys down held at an opening");
}

bool HeldSinceOpen(const QKeyEvent& e) {
    auto& held = Input().heldAtOpen;
    const quint32 code = KeyOf(e);
    if (!code || !held.contains(code))
        return false;
    // A press stays held; only its release ends the hold, and both are reported as taken.
    if (e.type() == QEvent::KeyRelease)
        held.remove(code);
    TraceKeyRecord(e.type() == QEvent::KeyRelease ? "release ends a hold"
                                                  : "press ignored, held since an opening");
    return true;
}

void ForgetKeysHeldAtOpen() {
    Input().heldAtOpen.clear();
    TraceKeyRecord("holds forgotten");
}

} // namespace platform::win
