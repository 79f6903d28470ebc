#pragma once

// The keys that went down and have not come up: a press of a key already
// down is a repeat however the platform marks it, and a release comes up as
// the virtual key its press had.

#include "platform/win/WinDefs.h"

class QKeyEvent;

namespace platform::win {

// True when the pressed key was already down: a repeat, however the
// platform marks it.  An X server asked for detectable auto-repeat sends a
// held key's repeats as presses alone, which Qt does not mark.
bool NoteKeyPress(const QKeyEvent& e);
// The virtual key of a released key: the one it went down as, though a
// modifier let go in between changed what Qt calls it.
UINT NoteKeyRelease(const QKeyEvent& e);
// A key whose release may go elsewhere is no longer down for the layer.
void ForgetKeysDown();
// The key of the hardware's `scanCode` came up where no window of the
// program sees it: it is down no longer, nor held since an opening.
void KeyCameUpUnseen(quint32 scanCode);
// The key came up in a window of the program that is none of the layer's
// (a Qt menu or dialog): it is down no longer, nor held since an opening.
void KeyCameUpElsewhere(const QKeyEvent& e);

// A key already down as a window or a menu opens acts there only once
// pressed anew, whatever opened it: its repeats would answer what it opened
// (a question confirmed before it was read).  A key whose release never
// came (a tool's key sent to a window that went at its press) repeats on
// for good, and would answer every window as it opens.
// The keys down now are those held so: the ones the program saw go down in
// a window of its own and not come up (a key held in another program comes
// up there, unseen); the ones held at an earlier opening and let go since
// are no longer.
void HoldKeysAtOpen();
// True when the event is of a key held since the opening: it does nothing,
// and its release ends the hold.
bool HeldSinceOpen(const QKeyEvent& e);
// The keyboard went to another application: the releases come there.
void ForgetKeysHeldAtOpen();

} // namespace platform::win
