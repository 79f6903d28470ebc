#include "platform/win/Window.h"

#include "platform/win/WindowStates.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform::win {

// White, at least one pixel, and never larger than any screen shows: a
// window's size may come from outside and must not decide what is allocated.
QImage BackingImage(const QSize& size) {
    QImage image(std::clamp(size.width(), 1, kMaxBackingSide), std::clamp(size.height(), 1, kMaxBackingSide),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QPoint Window::ScreenOrigin() const {
    QPoint p = rect.topLeft();
    for (const Window* w = IsChild() ? parent : nullptr; w; w = w->IsChild() ? w->parent : nullptr)
        p += w->rect.topLeft();
    return p;
}

void Window::SetRect(const QRect& r, bool repaint) {
    const QSize old = rect.size();
    const QRect oldRect = rect;
    rect = r;
    if (old != r.size()) {
        QImage next = BackingImage(r.size());
        if (!backing.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, backing);
        }
        backing = next;
        Invalidate(ClientRect(), true);
        ::SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(r.width(), r.height()));
    }
    if (parent && repaint && oldRect != r && IsChild())
        parent->Invalidate(QRegion(oldRect), true);
    SyncWidget();
}

void Window::SyncWidget() {
    if (!widget)
        return;
    // The desktop neither sizes nor maximises a top-level window: it keeps
    // the size the program gives it.
    if (widget->isWindow())
        widget->setFixedSize(rect.size());
    QRect placed = rect;
    if (const Window* owner = widget->isWindow() ? OwnerOf(*this) : nullptr; owner && owner->widget) {
        placed.moveTopLeft(PopupPosition(owner->widget, owner->ScreenOrigin(), rect.topLeft()));
        // A compositor places a popup once, when it is shown.
        if (widget->isVisible() && placed.topLeft() != shownAt && PopupsPlacedOnce() &&
            (widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Popup))
            widget->hide();
        shownAt = placed.topLeft();
    }
    widget->setGeometry(placed);
    // A popup made visible before it was placed keeps that state without a
    // Qt window of no size.
    widget->setVisible(Visible() && !(IsOwnedPopup() && rect.isEmpty()));
    widget->setEnabled(Enabled());
    if (widget->isWindow())
        SyncOwnedEnabled(widget);
}

} // namespace platform::win
