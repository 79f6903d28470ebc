#pragma once

// The desktop's work area (the screen without the panels), for placing
// popups.  Tests fix it so a placement does not depend on the screen the
// test happens to run on.

#include "platform/win/WinDefs.h"

#include <optional>

inline constexpr UINT SPI_GETWORKAREA = 0x0030;

// Answers SPI_GETWORKAREA (`param` a RECT*, screen coordinates); FALSE for
// any other request.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);

class QPoint;
class QRect;

namespace platform::win {
// Replaces the screen's work area; std::nullopt gives the screen's back.
void SetWorkAreaForTesting(std::optional<RECT> area);
// The work area of the screen that shows `at` (of the primary screen when
// none does): what a window placed by another one stays within.
QRect WorkAreaAt(const QPoint& at);
// The work area of the screen that shows the most of `r` (of the screen at
// its centre when none shows any): a window split across screens belongs to
// the one that shows the most of it.
QRect WorkAreaShowing(const QRect& r);
// Where a window of `size` goes centred over `over`, kept on `work`: one
// larger than `work` has its top-left corner, and with it its caption, there.
QPoint CentredWithin(const QRect& over, QSize size, const QRect& work);
} // namespace platform::win
