// The keys at a start online against the simulated processor: the
// connect's live synchronisation shows the transfer notice and disables the
// form under it while it runs.  Once the notice hides, the keys are the
// form's again: the first Tab reaches band 1's frequency edit, as at an
// offline start.

#include "app/DisplayDlg.h"
#include "tests/app/AppFixture.h"

#include <QTest>

namespace {

class FirstFocusThreaded : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ping.Answer(true);
        backend->Bus().Plug();
    }
};

TEST_F(FirstFocusThreaded, TabAfterTheConnectsTransferNoticeReachesTheFirstBandsFrequencyEdit) {
    ASSERT_TRUE(Start());
    ASSERT_NE(g_pDisplayDlg, nullptr);
    // The notice says the batch ended as it hides itself.
    ASSERT_TRUE(PumpUntil([&] {
        return g_bOnline && !g_pDisplayDlg->IsWindowVisible() &&
               g_pDisplayDlg->m_label.GetWindowText() == "End of data transmission" &&
               View()->GetStrip(11).IsWindowVisible();
    }));
    // The desktop gives the keys to the active window, the main one.
    platform::win::Window* main = platform::win::Window::From(MainWindow());
    ASSERT_TRUE(main && main->widget);
    QTest::sendKeyEvent(QTest::Click, main->widget, Qt::Key_Tab, "\t", Qt::NoModifier);
    Pump();
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr) << "the keys reach no window";
    EXPECT_EQ(focus->GetDlgCtrlID(), 5200);
    EXPECT_EQ(focus->GetParent(), &View()->GetOutputPage());
}

} // namespace
