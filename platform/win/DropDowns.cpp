#include "platform/win/DropDowns.h"

#include "platform/win/InputState.h"
#include "platform/win/WindowTree.h"

#include <vector>

namespace platform::win {

namespace {

// Each open drop-down that `ends` picks closes; true when one did.
template <typename Pick> bool EndOpenPopups(Pick ends) {
    std::vector<HWND> open;
    for (const auto& [hwnd, w] : Windows().windows)
        if (w->IsOwnedPopup() && w->Visible() && ends(hwnd, *w))
            open.push_back(hwnd);
    // Each by its handle: a drop-down closing may end another window.
    for (const HWND hwnd : open)
        EndPopupUnasked(hwnd);
    return !open.empty();
}

} // namespace

void EndPopupUnasked(HWND hwnd) {
    if (Window* w = Window::From(hwnd); w && w->Visible())
        w->SetVisible(false);
}

void EndPopupsOf(HWND outer, HWND except) {
    EndOpenPopups(
        [outer, except](HWND popup, const Window&) { return popup != except && SitsIn(popup, outer); });
}

bool EndPopupsOutside(HWND inside) {
    return EndOpenPopups(
        [inside](HWND popup, const Window& w) { return !w.rect.isEmpty() && !SitsIn(inside, popup); });
}

} // namespace platform::win
