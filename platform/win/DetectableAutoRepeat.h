#pragma once

// A held key on an X server comes, by default, as a release and a press at
// each repeat; Qt can tell those releases from a real one only when it has
// already read the press that follows, which a busy program often has not.
// Asked once for its own connection, the server holds every release back
// until the key is really released and sends the repeats as presses alone.

namespace platform::win {

// Asks the X server the application is connected to; true when it agreed.
// On any other platform (Wayland, offscreen) there is nothing to ask: false.
bool AskForDetectableAutoRepeat();

} // namespace platform::win
