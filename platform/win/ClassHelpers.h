#pragma once

// What the default procedures of the system's window classes share: their
// per-window state, the start of a paint, notices and colours asked of the
// parent.

#include "platform/gdi/Dc.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Window.h"

#include <memory>

namespace platform::win {

template <typename T> T& State(Window& w) {
    if (!w.classState)
        w.classState = std::make_shared<T>();
    return *static_cast<T*>(w.classState.get());
}

inline HDC PaintBegin(Window& w, PAINTSTRUCT& ps) {
    ps.hdc = BeginPaintDc(w, &ps.rcPaint, nullptr);
    if (w.font)
        CDC::FromHandle(ps.hdc)->SelectObject(HGDIOBJ(w.font));
    return ps.hdc;
}

inline void Notify(Window& w, UINT code) {
    if (w.parent)
        ::SendMessage(w.parent->hwnd, WM_COMMAND, MAKEWPARAM(w.id, code), LPARAM(w.hwnd));
}

inline HBRUSH AskColours(Window& w, UINT message, HDC dc) {
    if (!w.parent)
        return nullptr;
    return reinterpret_cast<HBRUSH>(::SendMessage(w.parent->hwnd, message, WPARAM(dc), LPARAM(w.hwnd)));
}

} // namespace platform::win
