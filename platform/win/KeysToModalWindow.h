#pragma once

// While a window runs modal to Qt (a dialog of Qt's own, a file chooser or a
// message box, or a dialog of the program's opened over one), the keys typed
// are that window's.  An X server may still hand some to a window it
// blocks: a window manager gives the owner the focus for a moment as a popup
// of the dialog (its completer's list) ends its grab, and until Qt has
// passed the focus back, Qt drops what the server sent there.  Those keys go
// to the modal window instead, in their order.

namespace platform::win {

// Once the application object exists; later calls do nothing.  Off X11
// there is nothing to watch.
void WatchKeysOfBlockedWindows();

} // namespace platform::win
