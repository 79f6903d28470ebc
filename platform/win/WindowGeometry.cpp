#include "platform/win/Window.h"

#include "platform/win/DrawnFrame.h"
#include "platform/win/HostWidget.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/UnreportedPlace.h"
#include "platform/win/WindowStates.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace platform::win {

namespace {

// More requests than a drag makes between two reports.
constexpr std::size_t kPlacesAskedKept = 64;

} // namespace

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
    if (widget->isWindow())
        SeatNotice(*this);
    // A window opening over another is placed by that one's record, which
    // takes the window's true place first: what the program placed by the
    // old place goes with it.
    if (const Window* owner = ShownOver(*this); owner && !widget->isVisible() && ShownOnScreen(*this))
        if (Window* top = From(owner->hwnd))
            rect.translate(FollowServerPlace(*top, hwnd));
    // A frame the layer draws is part of the Qt window, around the client
    // area; the children sit inside it.
    QRect placed = rect.marginsAdded(DrawnFrameMargins(*this));
    if (IsChild()) {
        const QMargins frame = DrawnFrameMargins(*parent);
        placed.translate(frame.left(), frame.top());
    }
    // The desktop neither sizes nor maximises a top-level window: it keeps
    // the size the program gives it.
    if (widget->isWindow()) {
        HoldSize(*widget, placed.size());
        // Where the window takes its size back itself, a state the
        // compositor gave binds it meanwhile: a picture of another size
        // would end the program's connection.
        if (const auto* host = dynamic_cast<const HostWidget*>(widget); host && !SizeLimitsBind()) {
            ConfigureAtOnce::CatchUp();
            placed.setSize(SizeUnderStates(host->GivenStates(), placed.size(), widget->size()));
        }
    }
    if (const Window* owner = ShownOver(*this); owner && owner->widget) {
        placed.moveTopLeft(PopupPosition(owner->widget, WidgetScreenOrigin(*owner), placed.topLeft()));
        // A compositor places a popup once, when it is shown.
        if (widget->isVisible() && placed.topLeft() != shownAt && PopupsPlacedOnce() &&
            (widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Popup))
            widget->hide();
        shownAt = placed.topLeft();
    }
    if (widget->isWindow() && placed.topLeft() != widget->geometry().topLeft() && WindowPositionsReported()) {
        // Kept until the window system reports a place; a request it never
        // answers goes with the oldest ones.
        if (placesAsked.empty())
            placeBeforeAsked = widget->geometry().topLeft();
        if (placesAsked.size() == kPlacesAskedKept)
            placesAsked.erase(placesAsked.begin());
        placesAsked.push_back(placed.topLeft());
        lastAsked = std::chrono::steady_clock::now();
        askedMovesAnswered = false;
    }
    widget->setGeometry(placed);
    widget->setVisible(ShownOnScreen(*this));
    widget->setEnabled(Enabled());
    if (widget->isWindow())
        SyncOwnedEnabled(widget);
}

// The window manager, another program or a screen change may move a window
// as well as the program: the record follows every place reported, so that
// what is placed by the window's screen rectangle goes where the window is,
// and a later sync of the widget keeps it there.  The report of a place the
// program asked for before its latest request is news of a move already
// superseded: the record keeps the latest.  The record holds the client
// area, which is what Qt reports but for a frame the layer draws; the frame
// the window manager draws around it is not the program's, which sees its
// own frame model around the record.  A move the program did not make would
// leave the window's drop-downs at the old place, away from their controls:
// they close.
void Window::Moved(QPoint at) {
    const auto asked = std::find(placesAsked.begin(), placesAsked.end(), at);
    if (asked == placesAsked.end()) {
        placesAsked.clear();
    } else {
        const bool superseded = std::next(asked) != placesAsked.end();
        placesAsked.erase(placesAsked.begin(), std::next(asked));
        if (superseded)
            return;
    }
    // The record holds the asked place unless the server's place was taken
    // meanwhile: what opened by that place is away from the window now.
    TakePlace(at);
}

void Window::TakePlace(QPoint at, HWND opening) {
    const QMargins frame = DrawnFrameMargins(*this);
    const QPoint client = at + QPoint(frame.left(), frame.top());
    if (client == rect.topLeft())
        return;
    EndPopupsOf(hwnd, opening);
    rect.moveTopLeft(client);
}

} // namespace platform::win
