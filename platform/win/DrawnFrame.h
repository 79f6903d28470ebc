#pragma once

// The frame of a top-level window the desktop does not frame.  A notice
// placed by the program over its owner is a window no window manager
// handles, yet its style asks for a caption and a dialog frame; a Wayland
// compositor leaves the frame to the toolkit, whose frame offers boxes a
// dialog's style does not (minimise, maximise).  The layer draws them
// itself, in the classic scheme, where its frame model already puts them,
// with the close box where the style has a system menu.  The Qt window then
// covers the whole window rectangle and the client area keeps the place and
// size the program gave it.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QPainter;

namespace platform::win {

struct Window;

// The frame the layer draws around `w`'s client area: none where the
// desktop frames the window, for a drop-down, and where the style asks for
// none.
QMargins DrawnFrameMargins(const Window& w);
// Where the window's Qt widget begins, in the program's screen coordinates:
// its client area's origin less a frame the layer draws.
QPoint WidgetScreenOrigin(const Window& w);
// The close box of that frame, in the widget's coordinates; empty without
// one.
QRect DrawnCloseBox(const Window& w);
// Whether a point of the widget lies on that frame's caption bar.
bool OnDrawnCaption(const Window& w, QPoint at);
// Paints that frame, with the caption showing the window's text, on a
// painter whose origin is the window rectangle's top left.
void PaintDrawnFrame(QPainter& p, const Window& w);

} // namespace platform::win
