#include "platform/win/DrawnFrame.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/win/NonClient.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/Window.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform::win {

namespace {

QColor System(int index) {
    return gdi::ToQColor(GetSysColor(index));
}

// One ring of a raised edge, `inset` pixels inside `outer`.
void Ring(QPainter& p, const QRect& outer, int inset, const QColor& lit, const QColor& shaded) {
    const QRect r = outer.adjusted(inset, inset, -inset - 1, -inset - 1);
    p.setPen(lit);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(shaded);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The caption's bar in the widget: inside the border, above the frame's
// row over the client area.
QRect CaptionBar(const Window& w) {
    const QMargins m = DrawnFrameMargins(w);
    const int side = m.left();
    const int height = m.top() - side - 1;
    if (height <= 0)
        return {};
    return QRect(side, side, w.rect.width() + m.left() + m.right() - 2 * side, height);
}

// The close box's cross, in the button text's colour.
void PaintCloseBox(QPainter& p, const QRect& box) {
    p.fillRect(box, System(COLOR_3DFACE));
    Ring(p, box, 0, System(COLOR_3DHIGHLIGHT), System(COLOR_3DDKSHADOW));
    Ring(p, box, 1, System(COLOR_3DLIGHT), System(COLOR_3DSHADOW));
    // Two pixels wide, on a square.
    const QRect cross = box.adjusted(4, 3, -6, -5);
    p.setPen(System(COLOR_BTNTEXT));
    for (const QPoint dx : {QPoint(0, 0), QPoint(1, 0)}) {
        p.drawLine(cross.topLeft() + dx, cross.bottomRight() + dx);
        p.drawLine(cross.bottomLeft() + dx, cross.topRight() + dx);
    }
}

} // namespace

QMargins DrawnFrameMargins(const Window& w) {
    if (!w.widget || !w.widget->isWindow() || w.IsOwnedPopup() ||
        !w.widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return FrameMargins(w);
}

QPoint WidgetScreenOrigin(const Window& w) {
    const QMargins m = DrawnFrameMargins(w);
    return w.ScreenOrigin() - QPoint(m.left(), m.top());
}

QRect DrawnCloseBox(const Window& w) {
    const QRect bar = CaptionBar(w);
    if (bar.isEmpty() || !(w.style & WS_SYSMENU))
        return {};
    // The classic caption button: 16 by 14 at the bar's right end.
    const QSize size(16, std::min(14, bar.height() - 2));
    return QRect(QPoint(bar.right() - 1 - size.width(), bar.top() + (bar.height() - size.height()) / 2),
                 size);
}

bool OnDrawnCaption(const Window& w, QPoint at) {
    return CaptionBar(w).contains(at);
}

void PaintDrawnFrame(QPainter& p, const Window& w) {
    const QMargins m = DrawnFrameMargins(w);
    if (m.isNull())
        return;
    const QRect outer(0, 0, w.rect.width() + m.left() + m.right(), w.rect.height() + m.top() + m.bottom());
    p.save();
    p.fillRect(outer, System(COLOR_3DFACE));
    const int side = m.left();
    if (side == 1) {
        p.setPen(System(COLOR_WINDOWFRAME));
        p.drawRect(outer.adjusted(0, 0, -1, -1));
    } else if (side > 1) {
        Ring(p, outer, 0, System(COLOR_3DLIGHT), System(COLOR_3DDKSHADOW));
        Ring(p, outer, 1, System(COLOR_3DHIGHLIGHT), System(COLOR_3DSHADOW));
    }
    // The caption's last row is the frame's colour, between the bar and
    // the client area.
    const QRect bar = CaptionBar(w);
    if (!bar.isEmpty()) {
        // The window that holds the keys shows the active caption, the others
        // (the main window behind a dialog, a window the desktop took the
        // keys from) the inactive one.  A notice never takes the keys, yet it
        // is the window the user waits on: its caption is the active one.
        const bool active = IsNotice(w) || w.widget->isActiveWindow();
        QLinearGradient shade(bar.topLeft(), bar.topRight());
        shade.setColorAt(0, System(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        shade.setColorAt(1, System(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
        p.fillRect(bar, shade);
        const QFont font = gdi::MakeFont("MS Shell Dlg", -11, FW_BOLD);
        const QRect box = DrawnCloseBox(w);
        const QRect room = bar.adjusted(3, 0, box.isEmpty() ? -3 : box.left() - bar.right() - 3, 0);
        p.setFont(font);
        p.setPen(System(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        const QString text =
            QFontMetrics(font).elidedText(QString::fromStdString(w.text), Qt::ElideRight, room.width());
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (!box.isEmpty())
            PaintCloseBox(p, box);
    }
    p.restore();
}

} // namespace platform::win
