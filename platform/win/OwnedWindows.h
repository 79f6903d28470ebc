#pragma once

// The windows a top-level window owns, as Qt holds them: the top-level
// children of its widget, in their stacking order (the latest shown last).

#include <vector>

class QWidget;

namespace platform::win {

struct Window;

// The records of the owned windows of `owner`'s widget, drop-downs and
// notices included; none for a null widget.
std::vector<Window*> OwnedWindows(const QWidget* owner);

} // namespace platform::win
