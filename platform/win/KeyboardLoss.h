#pragma once

// Another application taking the keyboard: the keys held down come up
// where the program does not see them, and a drop-down's control loses the
// focus as at the activation of another window.

namespace platform::win {

// Once the application object exists; later calls do nothing.
void WatchKeyboardLoss();

} // namespace platform::win
