#pragma once

// While a dialog of Qt's own runs modal (a file chooser, a message box), the
// keys typed are the dialog's.  An X server may still hand some to a window
// the dialog blocks: a window manager gives the owner the focus for a moment
// as a popup of the dialog (its completer's list) ends its grab, and until Qt
// has passed the focus back, Qt drops what the server sent there.  Those
// keys go to the dialog instead, in their order.

namespace platform::win {

// Once the application object exists; later calls do nothing.  Off X11
// there is nothing to watch.
void WatchKeysOfBlockedWindows();

} // namespace platform::win
