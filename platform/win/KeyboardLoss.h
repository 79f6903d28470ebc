#pragma once

// The keyboard going where the layer does not see its keys: another
// application, or a window of this one that is none of the layer's (a popup
// menu, the file chooser).  The keys held down then come up there, so the
// layer no longer counts them as down; and a drop-down's control loses the
// focus as at the activation of another window when the application loses
// the keyboard.  The keys pressed in a window of Qt's own are the
// program's: they count as down until they come up in it.

namespace platform::win {

// Once the application object exists; later calls do nothing.
void WatchKeyboardLoss();

// A window that is none of the layer's takes the keyboard now: called as a
// popup menu or a dialog of Qt's own opens.
void KeyboardGoesElsewhere();

} // namespace platform::win
