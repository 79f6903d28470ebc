#pragma once

// Where the firmware update is opened and its file dialog reached: the
// system menu's button in the main window, the path edit and Browse in the
// update's dialog, as the program run in the test process places them.

#include "app/TALQ50Form.h"
#include "app/UpgradeDlg.h"
#include "tests/app/ControlCentre.h"
#include "tests/app/DialogSteps.h"

#include <QPoint>

namespace apptest {

constexpr UINT kSystemMenuButton = 8802;
constexpr UINT kFirmwareUpdateItem = 727;

struct UpdatePlaces {
    QPoint menuButton;
    QPoint edit;
    QPoint browse;
};

// Read from the program's main window `view`, the update opened from it and
// closed again; `edit` and `browse` stay null when it never opened.
inline UpdatePlaces UpdatePlacesIn(CTALQ50Form& view) {
    UpdatePlaces at;
    at.menuButton = CentreInWindow(view.GetDlgItem(int(kSystemMenuButton)));
    WhenOpen<CUpgradeDlg>([&](CUpgradeDlg& d) {
        at.edit = CentreInWindow(d.GetDlgItem(int(CUpgradeDlg::kPathEdit)));
        at.browse = CentreInWindow(d.GetDlgItem(int(CUpgradeDlg::kBrowseButton)));
        d.EndDialog(IDCANCEL);
    });
    view.SendMessage(WM_COMMAND, kFirmwareUpdateItem);
    return at;
}

} // namespace apptest
