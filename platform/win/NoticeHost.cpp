/*
 * Decides which Qt widget a notice's widget belongs under, and finds the windows related to it. A
 * notice is parented to its owner's top-level widget, and where popups stack with their window it
 * moves to the topmost window of the owner's family while it shows. Ownership is read from Qt's
 * widget children through OwnedWindows, latest last.
 */
#include "platform/win/NoticeHost.h"

#include "platform/win/HostWidget.h"
#include "platform/win/OwnedWindows.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"

#include <QWidget>

#include <vector>

namespace platform::win {

namespace {

// The latest shown window that `top` owns, and the latest that one owns in
// turn: the one on top of `top`'s family.  `top` when it owns none.
Window* TopOfFamily(Window* top, const Window& except) {
    // Walks backward for the latest shown owned window that is neither the notice, a popup,
    // another notice nor going, then recurses into it. If owner A owns dialog D and D owns none,
    // the result is D.
    const std::vector<Window*> owned = OwnedWindows(top->widget);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* w = *it;
        if (w != &except && !w->destroying && w->Visible() && !w->IsOwnedPopup() && !IsNotice(*w))
            return TopOfFamily(w, except);
    }
    return top;
}

} // namespace

bool IsNotice(const Window& w) {
    return w.parent && !w.IsChild() && !w.IsOwnedPopup() && !(w.style & WS_SYSMENU);
}

void MakeNotice(Window& notice) {
    Window* owner = TopLevelOf(notice.parent);
    if (!owner || !owner->widget)
        return;
    notice.widget->setParent(owner->widget, NoticeWindowFlags() | Qt::FramelessWindowHint);
    notice.widget->setAttribute(Qt::WA_ShowWithoutActivating);
}

void SeatNotice(Window& notice) {
    Window* owner = OwnerOf(notice);
    if (!notice.widget || !owner || !owner->widget || !IsNotice(notice) || !PopupsStackWithTheirWindow())
        return;
    // A hidden or going notice goes back under its owner.
    Window* over = notice.Visible() && !notice.destroying ? TopOfFamily(owner, notice) : owner;
    // The parent is changed only when it differs, keeping the current window flags.
    if (over->widget != notice.widget->parentWidget())
        notice.widget->setParent(over->widget, notice.widget->windowFlags());
}

void MoveNoticesOff(const Window& w) {
    std::vector<Window*> over;
    // Only notices owned by another window, which are over `w` because they were seated there, are
    // synced again.
    for (Window* n : OwnedWindows(w.widget))
        if (IsNotice(*n) && OwnerOf(*n) != &w)
            over.push_back(n);
    for (Window* n : over)
        n->SyncWidget();
}

Window* NoticeOver(const Window& top) {
    const std::vector<Window*> owned = OwnedWindows(top.widget);
    // Walks backward, so the latest shown notice is chosen.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (IsNotice(**it) && (*it)->Visible())
            return *it;
    return nullptr;
}

const Window* ShownOver(const Window& w) {
    auto* host =
        w.widget && w.widget->isWindow() ? dynamic_cast<HostWidget*>(w.widget->parentWidget()) : nullptr;
    return host ? host->Record() : nullptr;
}

} // namespace platform::win
