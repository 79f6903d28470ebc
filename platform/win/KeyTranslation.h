#pragma once

// Qt's key and mouse events in the terms of the system's messages: virtual
// keys, the characters a key types, system keys and the MK_ flags.

#include "platform/win/WinDefs.h"

#include <QString>
#include <Qt>

class QKeyEvent;

namespace platform::win {

// 0 for a key the program has no virtual key for.
UINT VirtualKeyOf(int qtKey);
// The characters a key types, as the system's translation of a key-down
// makes them: BackSpace, Tab, Enter and Escape their control characters,
// Ctrl with a letter its control character (Ctrl+A is 1), any other key the
// printable text it carries.  Keys that move or delete (arrows, Home, End,
// Delete, the function keys) type nothing, whatever text Qt gives them
// (Delete's is DEL).
QString CharactersOf(const QKeyEvent& e);
// Alt held (without Ctrl, which with Alt types the third level of a key)
// makes a key a system key: it goes to the window as WM_SYSKEYDOWN and its
// characters as WM_SYSCHAR, which no edit types.
bool IsSystemKey(Qt::KeyboardModifiers mods);
UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
// GetKeyState's Shift, Ctrl and Alt as an event found them.
void SyncModifierKeys(Qt::KeyboardModifiers mods);

} // namespace platform::win
