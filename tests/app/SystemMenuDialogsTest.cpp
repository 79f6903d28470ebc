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

// The desktop's minimise of the about box alone, whose style offers no
// minimise box, is undone and the main window stays as it is; a minimise
// of the main window takes the box along, however the desktop reports the
// two, and both stay minimised until the main window comes back, the box
// with it.
TEST_F(SystemMenuDialogs, TheAboutBoxRefusesAMinimiseOfItsOwnAndFollowsTheMainWindow) {
    ASSERT_TRUE(Start());
    auto widgetOf = [](CWnd* wnd) {
        platform::win::Window* w = platform::win::Window::From(wnd ? wnd->GetSafeHwnd() : nullptr);
        return w ? w->widget : nullptr;
    };
    QWidget* main = widgetOf(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    CString caption;
    // Whatever the step finds, it ends the dialog's modal loop.
    apptest::WhenOpen<CVersionDlg>([&](CVersionDlg& about) {
        caption = about.GetWindowText();
        QWidget* box = widgetOf(&about);
        EXPECT_TRUE(box && box->isWindow());
        const struct {
            const char* minimised;
            bool boxFirst;
            bool mainToo;
        } cases[] = {{"the box alone", true, false},
                     {"the main window", false, true},
                     {"the box, then the main window", true, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.minimised);
            if (!box || !box->isWindow())
                break;
            if (c.boxFirst)
                box->showMinimized();
            if (c.mainToo)
                main->showMinimized();
            if (!c.mainToo) {
                EXPECT_TRUE(PumpUntil([&] { return !box->isMinimized(); })) << "the box stays minimised";
                EXPECT_FALSE(main->isMinimized());
                continue;
            }
            Pump();
            EXPECT_TRUE(main->isMinimized() && box->isMinimized()) << "the family did not stay minimised";
            main->showNormal();
            EXPECT_TRUE(PumpUntil([&] { return !box->isMinimized(); })) << "the box did not come back";
        }
        about.SendMessage(WM_CLOSE);
        if (CDialog::ActiveModal() == &about)
            about.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, 731, 0);
    EXPECT_EQ(caption, "About") << "the window minimised is the about box";
    EXPECT_FALSE(main->isMinimized());
}

} // namespace
