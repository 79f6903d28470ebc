// A key held down, as the desktop delivers it: each repeat types again, but
// a held Space presses a focused button once, at its release.

#include "app/GainDlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/win/KeysDown.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/QtInput.h"

#include <utility>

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

// The keys that open a menu come up in it, which has the keyboard by then,
// as the X server gives them: after the menu they are not down for the
// program, so their next press is a fresh one, and a Space that follows is
// a stroke of its own.
TEST_F(KeyRepeat, KeysReleasedInAMenuAreNotDownAfterIt) {
    ASSERT_TRUE(Start());
    CNumEdit& edit = View()->GetOutputPage().m_editFreq[4];
    apptest::ClickAt(edit, {5, 5});
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    bool shown = false;
    apptest::WhenMenuOpen([&](QMenu& menu) {
        shown = true;
        QTest::sendKeyEvent(QTest::Release, &menu, Qt::Key_F10, QString(), Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Release, &menu, Qt::Key_Shift, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, &menu, Qt::Key_Escape, QString(), Qt::NoModifier);
    });
    QWidget* keys = apptest::KeyboardWindow();
    ASSERT_NE(keys, nullptr);
    QTest::sendKeyEvent(QTest::Press, keys, Qt::Key_Shift, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Press, keys, Qt::Key_F10, QString(), Qt::ShiftModifier);
    ASSERT_TRUE(shown);
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Shift, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(key);
        const QKeyEvent again(QEvent::KeyPress, key, modifiers);
        EXPECT_FALSE(platform::win::NoteKeyPress(again)) << "a fresh press counted as a repeat";
        platform::win::NoteKeyRelease(QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }

    CWnd* mute = View()->GetGainPanel().GetDlgItem(2819);
    ASSERT_NE(mute, nullptr);
    mute->SetFocus();
    const int on = g_bMasterOn;
    apptest::Press({{Qt::Key_Space}});
    Pump();
    EXPECT_NE(g_bMasterOn, on) << "a Space after the menu clicks";
    apptest::Press({{Qt::Key_Space}});
    Pump();
    EXPECT_EQ(g_bMasterOn, on) << "each Space clicks once";
}

} // namespace
