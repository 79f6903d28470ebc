#include "platform/win/KeysDown.h"

#include "platform/win/InputState.h"
#include "platform/win/KeyTranslation.h"
#include "platform/win/XConnection.h"

#include <QKeyEvent>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace platform::win {

namespace {

quint32 KeyOf(const QKeyEvent& e) {
    if (e.nativeScanCode())
        return e.nativeScanCode();
    const UINT virtualKey = VirtualKeyOf(e.key());
    return virtualKey ? 0x10000u | virtualKey : 0;
}

} // namespace

bool NoteKeyPress(const QKeyEvent& e) {
    const quint32 key = KeyOf(e);
    return key && !Input().keysDown.emplace(key, VirtualKeyOf(e.key())).second;
}

UINT NoteKeyRelease(const QKeyEvent& e) {
    UINT virtualKey = VirtualKeyOf(e.key());
    auto& keysDown = Input().keysDown;
    const auto it = keysDown.find(KeyOf(e));
    if (it != keysDown.end()) {
        if (it->second)
            virtualKey = it->second;
        keysDown.erase(it);
    }
    return virtualKey;
}

void ForgetKeysDown() {
    Input().keysDown.clear();
}

QSet<quint32> KeysHeldNow() {
    QSet<quint32> held;
    for (const auto& [key, virtualKey] : Input().keysDown)
        held.insert(key);
#if QT_CONFIG(xcb)
    xcb_connection_t* c = XConnection();
    xcb_query_keymap_reply_t* keymap = c ? xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr) : nullptr;
    if (keymap) {
        // One bit a key code, as Qt's events carry it for the scan code.
        for (quint32 code = 8; code < 256; ++code)
            if (keymap->keys[code / 8] & (1u << (code % 8)))
                held.insert(code);
        std::free(keymap);
    }
#endif
    return held;
}

void HoldKeysAtOpen() {
    Input().heldAtOpen = KeysHeldNow();
}

bool HeldSinceOpen(const QKeyEvent& e) {
    auto& held = Input().heldAtOpen;
    const quint32 code = KeyOf(e);
    if (!code || !held.contains(code))
        return false;
    if (e.type() == QEvent::KeyRelease)
        held.remove(code);
    return true;
}

void ForgetKeysHeldAtOpen() {
    Input().heldAtOpen.clear();
}

} // namespace platform::win
