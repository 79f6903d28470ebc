#pragma once

// The program's record of the keys written out as it changes, for a person
// or a test finding why a key did nothing: asked for by naming a file in
// KT_KEY_RECORD.  Each key event and each click a window of the program
// takes, the window with the keyboard as it changes, and each change of the
// record (what it counts as down, what it holds since an opening), with the
// record then.  Unasked, nothing is written and nothing is watched.

namespace platform::win {

// The record changed by `what`; written when asked for.
void TraceKeyRecord(const char* what);

} // namespace platform::win
