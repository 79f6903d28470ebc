#include "platform/win/DrawnFrame.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/win/NonClient.h"
#include "platform/win/Window.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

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

} // namespace

QMargins DrawnFrameMargins(const Window& w) {
    if (!w.widget || !w.widget->isWindow() || !w.parent || w.IsOwnedPopup() ||
        !w.widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return FrameMargins(w);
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
    const int caption = m.top() - side - 1;
    if (caption > 0) {
        const QRect bar(side, side, outer.width() - 2 * side, caption);
        // The window the user waits on: its caption is the active one.
        QLinearGradient shade(bar.topLeft(), bar.topRight());
        shade.setColorAt(0, System(COLOR_ACTIVECAPTION));
        shade.setColorAt(1, System(COLOR_GRADIENTACTIVECAPTION));
        p.fillRect(bar, shade);
        const QFont font = gdi::MakeFont("MS Shell Dlg", -11, FW_BOLD);
        const QRect room = bar.adjusted(3, 0, -3, 0);
        p.setFont(font);
        p.setPen(System(COLOR_CAPTIONTEXT));
        const QString text =
            QFontMetrics(font).elidedText(QString::fromStdString(w.text), Qt::ElideRight, room.width());
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

} // namespace platform::win
