#pragma once

// The keys that went down and have not come up: a press of a key already
// down is a repeat however the platform marks it, and a release comes up as
// the virtual key its press had.

#include "platform/win/WinDefs.h"

#include <QSet>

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
// The keys down now, each as NoteKeyPress knows it: those the layer saw go
// down and, on an X server, every key the server holds down, whichever
// window its press went to.
QSet<quint32> KeysHeldNow();

} // namespace platform::win
