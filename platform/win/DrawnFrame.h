#pragma once

// The frame of an owned window the desktop does not frame.  A notice placed
// by the program over its owner is a window no window manager handles, yet
// its style asks for a caption and a dialog frame: the layer draws them
// itself, in the classic scheme, where its frame model already puts them.
// The Qt window then covers the whole window rectangle and the client area
// keeps the place and size the program gave it.

#include <QMargins>

class QPainter;

namespace platform::win {

struct Window;

// The frame the layer draws around `w`'s client area: none where the
// desktop frames the window, for a drop-down, and where the style asks for
// none.
QMargins DrawnFrameMargins(const Window& w);
// Paints that frame, with the caption showing the window's text, on a
// painter whose origin is the window rectangle's top left.
void PaintDrawnFrame(QPainter& p, const Window& w);

} // namespace platform::win
