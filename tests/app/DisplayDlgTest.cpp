// The transfer-progress popup: what it disables and enables again, its
// blinking and self-closing on the virtual clock, and the keys and close
// requests it ignores.

#include "app/DisplayDlg.h"
#include "link/LinkProgress.h"
#include "model/Globals.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Input.h"
#include "tests/app/CaptionSight.h"
#include "tests/app/ShellFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdlib>
#include <utility>

namespace {

// SetUp leaves the popup created for a shown view while the batch still runs (g_bTransferBusy 1),
// so a tick only blinks it; TearDown resets every global the tests set, including g_pProgramDlg,
// which tests point at local dialogs.
class DisplayDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bChinese = 0;
        g_bTransferBusy = 1;
        // The view's template must be registered before view.Create can build it from
        // RecordingParent::IDD.
        pictures.AddDialog(apptest::RecordingParent::IDD, apptest::RecordingParent::kTemplate);
        ASSERT_TRUE(view.Create(apptest::RecordingParent::IDD));
        view.ShowWindow(SW_SHOW);
        ASSERT_NE(CDisplayDlg::CreateForView(&view), nullptr);
        // Creating the popup also publishes its own bar as the transfer progress target, so link
        // progress lands in the popup.
        ASSERT_EQ(g_pTransferProgress.load(), &g_pDisplayDlg->m_progress);
    }
    void TearDown() override {
        CDisplayDlg::DestroyForView();
        g_pProgramDlg = nullptr;
        g_bTransferBusy = 0;
        g_bChinese = 0;
    }

    CDisplayDlg& Popup() { return *g_pDisplayDlg; }
    bool Shown() { return Popup().IsWindowVisible() != 0; }
    // Which of the label's text colours its pixels show.
    bool LabelHas(COLORREF color) {
        const QImage image = platform::win::RenderWindow(Popup().GetSafeHwnd());
        CRect r;
        Popup().m_label.GetWindowRect(&r);
        Popup().ScreenToClient(&r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (apptest::PixelAt(image, x, y) == color)
                    return true;
        return false;
    }

    // Blink ticks fire only when a test advances this clock, so timings are exact and take no real
    // time.
    platform::VirtualClock clock;
    apptest::SolidPictures pictures;
    apptest::RecordingParent view;
};

TEST_F(DisplayDlgTest, TheFlagChoosesTheWindowToDisableAndCloseEnablesItAgain) {
    CDialog presets;
    ASSERT_TRUE(presets.Create(apptest::RecordingParent::IDD));
    struct Case {
        int flag;
        bool presetDialogOpen;
        bool viewEnabled;
        bool presetsEnabled;
    };
    // The preset dialog is disabled instead of the view only when the flag is 1 and g_pProgramDlg
    // is set; the three other combinations disable the view and leave the presets enabled.
    const Case cases[] = {
        {0, false, false, true}, {0, true, false, true}, {1, false, false, true}, {1, true, true, false}};
    for (const Case& c : cases) {
        // The trace joins the two values, so flag 1 with the dialog open reads "11".
        SCOPED_TRACE(testing::Message() << c.flag << c.presetDialogOpen);
        g_pProgramDlg = c.presetDialogOpen ? &presets : nullptr;
        CDisplayDlg::ShowTransferPopup(c.flag);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(view.IsWindowEnabled() != 0, c.viewEnabled);
        EXPECT_EQ(presets.IsWindowEnabled() != 0, c.presetsEnabled);
        EXPECT_TRUE(Popup().GetExStyle() & WS_EX_TOPMOST);
        CRect popup, owner;
        Popup().GetWindowRect(&popup);
        view.GetWindowRect(&owner);
        // A tolerance of 1 allows for halving an odd width or height when centring.
        EXPECT_LE(std::abs(popup.CenterPoint().x - owner.CenterPoint().x), 1) << "centred over its owner";
        EXPECT_LE(std::abs(popup.CenterPoint().y - owner.CenterPoint().y), 1);
        CDisplayDlg::CloseTransferPopup();
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(view.IsWindowEnabled());
        EXPECT_TRUE(presets.IsWindowEnabled());
    }
}

TEST_F(DisplayDlgTest, OnlyWhatItDisabledIsEnabledAgainWhateverCameBetween) {
    // Two shows before one close.
    CDisplayDlg::ShowTransferPopup(0);
    // The second show must not take the already disabled view as one it disabled, or the close
    // would leave it disabled.
    CDisplayDlg::ShowTransferPopup(0);
    CDisplayDlg::CloseTransferPopup();
    EXPECT_TRUE(view.IsWindowEnabled());
    // A window another part disabled stays so.
    view.EnableWindow(FALSE);
    CDisplayDlg::ShowTransferPopup(0);
    CDisplayDlg::CloseTransferPopup();
    EXPECT_FALSE(view.IsWindowEnabled());
    view.EnableWindow(TRUE);
    // The preset dialog closed while the popup showed.
    {
        CDialog presets;
        ASSERT_TRUE(presets.Create(apptest::RecordingParent::IDD));
        g_pProgramDlg = &presets;
        CDisplayDlg::ShowTransferPopup(1);
        // Cleared before presets is destroyed at the end of the block, so nothing later reaches a
        // destroyed dialog through the global.
        g_pProgramDlg = nullptr;
    }
    CDisplayDlg::ShowTransferPopup(0);
    // The first tick, with the batch still busy, keeps the popup shown; the second tick, after the
    // batch ends, closes it on its own and must still re-enable the view.
    clock.Advance(CDisplayDlg::kBlinkMs);
    g_bTransferBusy = 0;
    clock.Advance(CDisplayDlg::kBlinkMs);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(view.IsWindowEnabled());
}

// The owner it disables loses the keys meanwhile; once it hides they go
// back there, unless the user gave them to another window in between.
TEST_F(DisplayDlgTest, TheKeysTheOwnerHadAreItsAgainOnceItHides) {
    CDialog other;
    ASSERT_TRUE(other.Create(apptest::RecordingParent::IDD));
    other.ShowWindow(SW_SHOW);
    struct Case {
        const char* between;
        CWnd* keysTo;
        bool selfClosed;
        CWnd* keysAfter;
    };
    // A null keysTo means no window takes the keys between show and hide; selfClosed picks the
    // tick path over CloseTransferPopup.
    const Case cases[] = {
        {"nothing, closed by the link", nullptr, false, &view},
        {"nothing, closed at its tick", nullptr, true, &view},
        {"another window took the keys", &other, false, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        g_bTransferBusy = 1;
        view.SetFocus();
        CDisplayDlg::ShowTransferPopup(0);
        // Disabling the view takes its focus away, which is why the popup has to give it back on
        // hiding.
        EXPECT_NE(CWnd::GetFocus(), &view) << "a disabled window takes no keys";
        if (c.keysTo)
            c.keysTo->SetFocus();
        if (c.selfClosed) {
            g_bTransferBusy = 0;
            clock.Advance(CDisplayDlg::kBlinkMs);
        } else {
            CDisplayDlg::CloseTransferPopup();
        }
        ASSERT_FALSE(Shown());
        EXPECT_EQ(CWnd::GetFocus(), c.keysAfter);
    }
}

TEST_F(DisplayDlgTest, ABatchEndedAtTheFirstTickClosesItAfter200Ms) {
    g_bTransferBusy = 0;
    CDisplayDlg::ShowTransferPopup(0);
    // One millisecond short of kBlinkMs no tick has fired yet; the next millisecond reaches it,
    // and with the batch already ended that tick closes the popup.
    clock.Advance(CDisplayDlg::kBlinkMs - 1);
    EXPECT_TRUE(Shown());
    clock.Advance(1);
    EXPECT_FALSE(Shown());
    // The final text stays in the label after hiding, and the view is enabled again on this
    // self-close path too.
    EXPECT_EQ(Popup().m_label.GetWindowText(), "End of data transmission");
    EXPECT_TRUE(view.IsWindowEnabled());
}

TEST_F(DisplayDlgTest, TheTextBlinksRedAndDarkBlueWhileTheBatchRuns) {
    CDisplayDlg::ShowTransferPopup(1);
    EXPECT_EQ(Popup().m_label.GetWindowText(), "Data transmission");
    // Right after showing, the label is dark blue; odd ticks (1, 3) turn it red and even ticks (2,
    // 4) turn it back.
    EXPECT_TRUE(LabelHas(RGB(0, 0, 128)));
    for (int tick = 1; tick <= 4; ++tick) {
        clock.Advance(CDisplayDlg::kBlinkMs);
        const bool red = tick % 2 == 1;
        EXPECT_EQ(LabelHas(RGB(255, 0, 0)), red) << tick;
        EXPECT_EQ(LabelHas(RGB(0, 0, 128)), !red) << tick;
    }
    // The link closed meanwhile: no more ticks.
    CDisplayDlg::CloseTransferPopup();
    EXPECT_FALSE(Shown());
    // Ten periods pass with no tick showing it again, so closing also stops the blinking.
    clock.Advance(10 * CDisplayDlg::kBlinkMs);
    EXPECT_FALSE(Shown());
}

TEST_F(DisplayDlgTest, CloseRequestsAndKeysLeaveItShowing) {
    CDisplayDlg::ShowTransferPopup(1);
    // WM_CLOSE is sent and handled at once, while the keys are only queued until PumpMessages
    // delivers them.
    Popup().SendMessage(WM_CLOSE);
    Popup().SetFocus();
    platform::win::KeyInput(VK_RETURN);
    platform::win::KeyInput(VK_ESCAPE);
    platform::PumpMessages();
    EXPECT_TRUE(Shown());
}

TEST_F(DisplayDlgTest, RangesReachThePopupsBarAndTheUpdateDialogsWhileItIsOpen) {
    CGradientProgressCtrl updateBar;
    // With no update dialog's bar registered, only the popup's bar takes the range.
    CDisplayDlg::SetProgressRanges(40);
    EXPECT_EQ(Popup().m_progress.GetUpper(), 40);
    g_pFirmwareProgress = &updateBar;
    CDisplayDlg::SetProgressRanges(50);
    // SetProgressRanges reaches both bars, SetPopupProgressRange only the popup's: the update bar
    // keeps 50 while the popup's becomes 60.
    CDisplayDlg::SetPopupProgressRange(60);
    // Cleared before updateBar leaves scope, so the global never outlives the bar it points to.
    g_pFirmwareProgress = nullptr;
    EXPECT_EQ(updateBar.GetUpper(), 50);
    EXPECT_EQ(Popup().m_progress.GetUpper(), 60);
}

// No window manager frames the popup, yet it shows the caption its
// template asks for, in the program's language, around the client area the
// program placed over its owner's centre.
TEST_F(DisplayDlgTest, ShowsItsCaptionInBothLanguagesAroundItsClientArea) {
    // Each pair gives the g_bChinese value and the caption expected for it.
    for (const auto& [chinese, caption] : {std::pair{0, "Data transmission"}, std::pair{1, "数据传输"}}) {
        SCOPED_TRACE(caption);
        g_bChinese = chinese;
        CDisplayDlg::ShowTransferPopup(0);
        CRect outer, client, owner;
        Popup().GetWindowRect(&outer);
        Popup().GetClientRect(&client);
        Popup().ClientToScreen(&client);
        view.GetWindowRect(&owner);
        EXPECT_LE(std::abs(outer.CenterPoint().x - owner.CenterPoint().x), 1);
        EXPECT_LE(std::abs(outer.CenterPoint().y - owner.CenterPoint().y), 1);
        QWidget* widget = platform::win::Window::From(Popup().GetSafeHwnd())->widget;
        ASSERT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->geometry(), QRect(outer.left, outer.top, outer.Width(), outer.Height()));
        const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grab is saved one directory above the test binary so it can be looked at after the
        // run.
        shown.save(QDir(QCoreApplication::applicationDirPath() + "/..")
                       .absoluteFilePath(chinese ? "transfer_notice_zh.png" : "transfer_notice_en.png"));
        // The client rectangle moved into the grab's coordinates: an outer left of 100 and a
        // client left of 104 give x 4.
        const QRect inside(client.left - outer.left, client.top - outer.top, client.Width(), client.Height());
        EXPECT_EQ(apptest::CaptionFault(shown, inside, QString::fromUtf8(caption)), "");
        // The client area shows what the program drew there.
        EXPECT_EQ(shown.copy(inside),
                  platform::win::RenderWindow(Popup().GetSafeHwnd()).convertToFormat(QImage::Format_RGB32));
        CDisplayDlg::CloseTransferPopup();
    }
}

// Without a fixture, this test builds and destroys its own view and popup for each language and
// resets the globals itself at the end.
TEST(DisplayDlgPicture, BothLanguages) {
    platform::VirtualClock clock;
    apptest::SolidPictures pictures(false);
    pictures.AddDialog(apptest::RecordingParent::IDD, apptest::RecordingParent::kTemplate);
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        g_bTransferBusy = 1;
        apptest::RecordingParent view;
        ASSERT_TRUE(view.Create(apptest::RecordingParent::IDD));
        CDisplayDlg::CreateForView(&view);
        CDisplayDlg::SetProgressRanges(90);
        // The bar is set to 37 of 90, and one tick has passed when the picture is taken, so it
        // shows a partly filled bar and the blinked label.
        g_pDisplayDlg->m_progress.SetPos(37);
        CDisplayDlg::ShowTransferPopup(0);
        clock.Advance(CDisplayDlg::kBlinkMs);
        EXPECT_TRUE(apptest::SavePicture(g_pDisplayDlg->GetSafeHwnd(),
                                         chinese ? "transfer_popup_zh.png" : "transfer_popup_en.png"));
        CDisplayDlg::CloseTransferPopup();
        // DestroyForView runs before the loop's view goes out of scope, so the popup never
        // outlives its owner.
        CDisplayDlg::DestroyForView();
    }
    g_bChinese = 0;
    g_bTransferBusy = 0;
}

} // namespace
