// A compositor may drop the release of the press that opened a drop-down
// list (it falls between its leave and enter around the list's grab).  The
// test sends that press without its release and ends the list itself, as the
// compositor ends a popup at a press outside it; the next press is then the
// control's under the pointer, not the list's button's.

#include "controls/ComBoxBtn.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutputDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/wayland/Weston.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace lost_release {

QWidget* HostOf(const CWnd& wnd) {
    platform::win::Window* w = platform::win::Window::From(wnd.GetSafeHwnd());
    return w ? w->widget : nullptr;
}

QPoint Centre(const CWnd& wnd) {
    CRect r;
    wnd.GetClientRect(&r);
    return QPoint(r.CenterPoint().x, r.CenterPoint().y);
}

class LostReleaseOnWayland : public apptest::AppFixture {
protected:
    void SetUp() override {
        KT_NEED_WESTON();
        AppFixture::SetUp();
    }
};

TEST_F(LostReleaseOnWayland, ThePressAfterTheListsLostReleaseActsWhereThePointerIs) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return HostOf(*View()) && HostOf(*View())->isVisible(); }));
    CComBoxBtn& slope = View()->GetOutputPage().m_cbHighSlope;
    CDelayDlg& units = View()->GetOutputPage().m_delayPanel;
    CWnd* inch = units.GetDlgItem(2821);
    ASSERT_NE(inch, nullptr);
    ASSERT_EQ(units.GetUnitState(CDelayDlg::kInch), 0);
    const CString caption = slope.GetWindowText();
    QWidget* drop = HostOf(*slope.GetDropWnd());

    // As the compositor gives them: to the main window, where Qt finds the
    // widget that takes them.
    QWindow* main = HostOf(*View())->window()->windowHandle();
    const auto at = [&](const CWnd& wnd) { return HostOf(wnd)->mapTo(HostOf(wnd)->window(), Centre(wnd)); };
    clock->Advance(1000);
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, at(slope)); // no release follows
    ASSERT_TRUE(PumpUntil([&] { return drop->isVisible() && drop->windowHandle()->isExposed(); }));
    // The test closes the list's window as the compositor would at the next
    // press, outside the list, before that press reaches the main window.
    drop->windowHandle()->close();
    ASSERT_TRUE(PumpUntil([&] { return !drop->isVisible(); }));
    clock->Advance(1000);
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, at(*inch));
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, at(*inch));
    EXPECT_TRUE(PumpUntil([&] { return units.GetUnitState(CDelayDlg::kInch) == 1; }))
        << "the press went to the list's button";
    EXPECT_TRUE(PumpUntil([&] { return !drop->isVisible(); })) << "the list opened again";
    EXPECT_NE(CWnd::GetCapture(), &slope);
    EXPECT_EQ(slope.GetWindowText(), caption);
}

} // namespace lost_release
