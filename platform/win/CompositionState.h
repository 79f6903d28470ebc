#pragma once

// All the layer keeps of the input method between its events, for the input
// method's own code and for a test program that puts it back as at start.

#include "platform/win/InputMethod.h"

namespace platform::win {

struct ComposingState {
    HWND window = nullptr; // the edit that had the keys as the text came
    Composition composition;
    // A key that steers a composition reached the edit over one: the
    // input method did not take it, so it composes no more (it died or
    // started again).  What it still holds is no text of the edit's.
    bool orphaned = false;
    // While the layer has the input method forget what it holds: the text
    // it sends as committed then is not typed.
    bool discarding = false;
};

ComposingState& Composing();

} // namespace platform::win
