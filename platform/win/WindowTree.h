#pragma once

// Every window record by its handle, and the ways up the tree: to the
// top-level window, to the drop-down holding a control, to an owner.

#include "platform/win/Window.h"

#include <unordered_map>

namespace platform::win {

struct Registry {
    std::unordered_map<HWND, Window*> windows;
};
Registry& Windows();

// The top-level window a window sits in (itself when it is one).
Window* TopLevelOf(Window* w);
// The owned popup that holds `w`, if any.
Window* PopupOf(Window* w);
// The top-level window that owns a top-level window.
Window* OwnerOf(const Window& w);

} // namespace platform::win
