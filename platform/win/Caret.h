#pragma once

// The caret: one per thread, owned by the window that created it (a focused
// edit).  It starts hidden; each HideCaret needs one ShowCaret to undo it.
// While shown it blinks, lit and dark in turn for the desktop's blink time;
// SetCaretPos lights it again, so a caret that a key or a click placed shows
// at once.  The layer does not draw it: the owner's painting draws it while
// CaretDrawn holds, and each change of that repaints the owner under the
// caret.  A caret whose owner went away without destroying it goes at its
// next blink.

#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Messages.h"

// No blink: the caret stays lit.
inline constexpr UINT INFINITE = 0xFFFFFFFF;

// A solid caret of `width` (0: one pixel) by `height`; `bitmap` must be null.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// In the owner's client coordinates.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
// How long the caret stays lit, and then dark, in milliseconds: half the
// desktop's cursor flash time; INFINITE when the desktop does not blink.
UINT GetCaretBlinkTime();

namespace platform::win {
// True when `hwnd` owns the caret and it is shown.
bool CaretShown(HWND hwnd);
// Shown and in the lit half of its blink: what the owner's painting draws,
// over CaretRect.
bool CaretDrawn(HWND hwnd);
RECT CaretRect();
HWND CaretOwner();
} // namespace platform::win
