// A key held down, as the desktop delivers it: each repeat types again, but
// a held Space presses a focused button once, at its release.

#include "app/GainDlg.h"
#include "pages/output/OutputDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/QtInput.h"

namespace {

using apptest::Hold;
using apptest::Stroke;

class KeyRepeat : public apptest::AppFixture {};

TEST_F(KeyRepeat, AHeldDigitTypesAtEachRepeatAndAHeldSpaceClicksOnce) {
    ASSERT_TRUE(Start());
    CNumEdit& edit = View()->GetOutputPage().m_editFreq[4];
    apptest::ClickAt(edit, {5, 5});
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    edit.SetWindowText("");
    Hold({Qt::Key_7}, 2);
    EXPECT_EQ(edit.GetWindowText(), "777");

    // The mute button takes the focus with a click, which mutes.
    CWnd* mute = View()->GetGainPanel().GetDlgItem(2819);
    ASSERT_NE(mute, nullptr);
    apptest::ClickAt(*mute, {3, 3});
    Pump();
    ASSERT_EQ(CWnd::GetFocus(), mute);
    const int on = g_bMasterOn;
    Hold({Qt::Key_Space}, 1);
    Pump();
    EXPECT_NE(g_bMasterOn, on) << "a held Space clicks once";
    Hold({Qt::Key_Space}, 0);
    Pump();
    EXPECT_EQ(g_bMasterOn, on);
}

} // namespace
