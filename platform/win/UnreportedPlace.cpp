#include "platform/win/UnreportedPlace.h"

#include "platform/win/DrawnFrame.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"
#include "platform/win/XServerPlace.h"

#include <QWidget>

#include <algorithm>
#include <chrono>

namespace platform::win {

namespace {

// Far longer than any manager takes to carry out or refuse a move: a
// place input shows after that is the window's, whatever was asked.
constexpr auto kAskedMoveCounts = std::chrono::seconds(2);

bool Followed(const Window& top) {
    return top.widget && top.widget->isWindow() && !top.IsOwnedPopup() && !IsNotice(top) &&
           WindowPositionsReported();
}

} // namespace

void FollowPlaceShown(Window& top, QPoint at) {
    if (!Followed(top) || at == WidgetScreenOrigin(top))
        return;
    const auto& asked = top.placesAsked;
    const bool asking = !asked.empty() && !top.askedMovesAnswered &&
                        std::chrono::steady_clock::now() - top.lastAsked < kAskedMoveCounts;
    if (asking && (at == top.placeBeforeAsked || std::find(asked.begin(), asked.end(), at) != asked.end()))
        return;
    top.TakePlace(at);
}

QPoint FollowServerPlace(Window& top, HWND opening) {
    if (!Followed(top))
        return {};
    const std::optional<QPoint> at = XServerPlace(*top.widget);
    if (!at)
        return {};
    // The answer came after every request the program made so far.
    top.askedMovesAnswered = true;
    const QPoint before = top.rect.topLeft();
    if (*at != WidgetScreenOrigin(top))
        top.TakePlace(*at, opening);
    return top.rect.topLeft() - before;
}

Window* PlacingWindow(Window* w) {
    Window* top = TopLevelOf(w);
    while (top && top->IsOwnedPopup())
        top = TopLevelOf(top->parent);
    return top;
}

} // namespace platform::win
