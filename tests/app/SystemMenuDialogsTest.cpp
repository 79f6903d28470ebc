// The system menu's update and about items, in the whole program: each runs
// its dialog modally over the disabled main window, and what the update
// dialog lent the link is withdrawn when it has closed.

#include "app/VersionDlg.h"
#include "link/LinkGlobals.h"
#include "link/LinkProgress.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"

#include <QTimer>
#include <QWidget>

namespace {

using apptest::AppFixture;

class SystemMenuDialogs : public AppFixture {};

TEST_F(SystemMenuDialogs, UpdateAndAboutRunModallyAndLeaveNothingBehind) {
    ASSERT_TRUE(Start());
    struct Case {
        UINT item;
        const char* caption;
        bool lendsLabel;
    };
    for (const Case c : {Case{731, "About", false}, Case{727, "Device Firmware Update", true}}) {
        SCOPED_TRACE(c.caption);
        CString caption;
        bool lent = false;
        bool mainEnabled = true;
        // Runs inside the dialog's modal loop, then closes it by its close
        // box, or ends it if that left it open.
        apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
            caption = dialog.GetWindowText();
            lent = g_pUpdateStatusLabel.load() != nullptr && g_pFirmwareProgress.load() != nullptr;
            mainEnabled = app->m_pMainWnd->IsWindowEnabled();
            dialog.SendMessage(WM_CLOSE);
            if (CDialog::ActiveModal() == &dialog)
                dialog.EndDialog(IDCANCEL);
        });
        View()->SendMessage(WM_COMMAND, c.item, 0);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(lent, c.lendsLabel);
        EXPECT_FALSE(mainEnabled);
        EXPECT_TRUE(app->m_pMainWnd->IsWindowEnabled());
        EXPECT_EQ(g_pUpdateStatusLabel.load(), nullptr);
        EXPECT_EQ(g_pFirmwareProgress.load(), nullptr);
        EXPECT_EQ(g_bReconnectPending, 0);
        EXPECT_EQ(g_bUpgrading, 0);
    }
}

// The desktop's minimise box on a dialog whose style offers none (the about
// box) takes the dialog and the main window away with it: both come back at
// once, and the program stays in sight.
TEST_F(SystemMenuDialogs, TheDesktopsMinimiseOnTheAboutBoxIsUndone) {
    ASSERT_TRUE(Start());
    auto widgetOf = [](CWnd* wnd) {
        platform::win::Window* w = platform::win::Window::From(wnd ? wnd->GetSafeHwnd() : nullptr);
        return w ? w->widget : nullptr;
    };
    QWidget* main = widgetOf(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    CString caption;
    bool minimised = false;
    bool restored = false;
    // Whatever the step finds, it ends the dialog's modal loop.
    apptest::WhenOpen<CVersionDlg>([&](CVersionDlg& about) {
        caption = about.GetWindowText();
        if (QWidget* box = widgetOf(&about); box && box->isWindow()) {
            // The desktop iconifies the dialog with the window it belongs to.
            box->showMinimized();
            main->showMinimized();
            minimised = box->isMinimized() && main->isMinimized();
            restored = PumpUntil([&] { return !box->isMinimized() && !main->isMinimized(); });
        }
        about.SendMessage(WM_CLOSE);
        if (CDialog::ActiveModal() == &about)
            about.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, 731, 0);
    EXPECT_EQ(caption, "About") << "the window minimised is the about box";
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(restored);
    EXPECT_FALSE(main->isMinimized());
}

} // namespace
