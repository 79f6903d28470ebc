#pragma once

// The layer as a new process has it, for a test program that runs many
// tests one after another in one process: what one test left must not reach
// the next.  The program itself never needs it, so it lives with the tests.

namespace testsupport {

// Destroys the windows still there, and leaves the input as at start: no
// window with the keys, the mouse or its capture, no button or key held
// down, no caret and nothing being composed.  Widgets whose windows went are
// deleted.
void ResetLayer();

} // namespace testsupport
