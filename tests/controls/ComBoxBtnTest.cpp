/*
 * Exercises CComBoxBtn, a bitmap button whose drop list opens in a popup, through a dialog that
 * records the selection and mouse-move messages posted to it. The fixture fixes the work area to
 * 1920 x 1080, gives the button two 80 x 20 pictures and four 14-pixel entries, and creates the
 * drop list reporting id 1015; Press advances the virtual clock by a second after each click.
 * Tests check where the popup opens, what a pick posts and shows, how focus moves between the
 * button and the list, when a change is taken back, how wheel deltas add up to steps, how
 * SetCurSel and refilling treat the selection, and what is painted.
 */
#include "controls/ComBoxBtn.h"
#include "TestResources.h"
#include "platform/sys/MessageWindow.h"
#include "platform/sys/UserMessages.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WorkArea.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The two pictures' solid colours, told apart in renders to see which one the button draws.
constexpr COLORREF kNormal = RGB(40, 60, 90), kHover = RGB(90, 140, 40);
// Passed to CreateDropList and expected as the WPARAM of every pick, distinct from the control's
// own id 1012.
constexpr int kReportedId = 1015;

// Records UM_DROPLIST_SELECTED as picks and UM_MOUSE_MOVE_NOTIFY as moves, each with its WPARAM
// and LPARAM, in arrival order.
class DropDialog final : public CDialog {
public:
    CComBoxBtn combo;
    std::vector<std::pair<WPARAM, LPARAM>> picks;
    std::vector<std::pair<WPARAM, LPARAM>> moves;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1012, combo); }
    LRESULT OnPicked(WPARAM wp, LPARAM lp) {
        picks.emplace_back(wp, lp);
        return 0;
    }
    LRESULT OnMoved(WPARAM wp, LPARAM lp) {
        moves.emplace_back(wp, lp);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DropDialog, CDialog)
ON_MESSAGE(UM_DROPLIST_SELECTED, &DropDialog::OnPicked)
ON_MESSAGE(UM_MOUSE_MOVE_NOTIFY, &DropDialog::OnMoved)
END_MESSAGE_MAP()

// A button of 80 x 20 pixels (the picture's size) holding four entries of
// 14 pixels; the output page's control 1012 reports 1015.
class ComBoxBtnTest : public ::testing::Test {
protected:
    // The work area is fixed first so popup placement does not depend on the screen the tests run
    // on.
    void SetUp() override {
        platform::win::SetWorkAreaForTesting(RECT{0, 0, 1920, 1080});
        res.AddBitmap(701, 80, 20, kNormal);
        res.AddBitmap(702, 80, 20, kHover);
        res.AddDialog(600, "DIALOG 600 0 0 200 120\n"
                           "CONTROL 1012 Button WS_VISIBLE|WS_TABSTOP 10 10 60 14 \"\"\n"
                           "CONTROL 1013 Edit WS_VISIBLE|WS_TABSTOP 10 90 60 14 \"\"\n");
        ASSERT_TRUE(dlg.Create(600));
        // Picture 701 is the normal look and 702 the hover look, as the paint test shows.
        dlg.combo.SetBitmap(701, 702);
        ASSERT_TRUE(dlg.combo.CreateDropList(&dlg, kReportedId));
        Fill(4);
        dlg.combo.SetUserFlag(1);
    }
    // Restores the real work area so later tests are not limited by this one's override.
    void TearDown() override { platform::win::SetWorkAreaForTesting(std::nullopt); }

    // ResetContent first so each call leaves exactly count entries, named Entry 0 upward.
    void Fill(int count) {
        dlg.combo.ResetContent();
        for (int i = 0; i < count; ++i)
            dlg.combo.AddString("Entry " + std::to_string(i));
    }
    HWND Button() { return dlg.combo.GetSafeHwnd(); }
    CListBox& List() { return *dlg.combo.GetDropWnd()->GetList(); }
    CRect ButtonRect() {
        CRect r;
        dlg.combo.GetWindowRect(&r);
        return r;
    }
    CRect PopupRect() {
        CRect r;
        dlg.combo.GetDropWnd()->GetWindowRect(&r);
        return r;
    }
    // Visibility is read from the style bit alone, so a visible popup of no size would count as
    // shown; the focus test checks the size separately.
    bool PopupShown() { return (dlg.combo.GetDropWnd()->GetStyle() & WS_VISIBLE) != 0; }
    void Press(HWND hwnd, POINT at) {
        platform::win::MouseInput(hwnd, WM_LBUTTONDOWN, at);
        platform::win::MouseInput(hwnd, WM_LBUTTONUP, at);
        clock.Advance(1000); // no double clicks
    }
    // (5, 5) lies inside the 80 x 20 button.
    void Open() { Press(Button(), {5, 5}); }
    // Pumps first because picks are posted, then takes and clears them.
    std::vector<std::pair<WPARAM, LPARAM>> TakePicks() {
        platform::PumpMessages();
        return std::exchange(dlg.picks, {});
    }

    platform::VirtualClock clock;
    TestResources res;
    DropDialog dlg;
};

using Picks = std::vector<std::pair<WPARAM, LPARAM>>;

TEST_F(ComBoxBtnTest, ThePopupOpensUnderTheButtonCoveringItsLastRow) {
    // Heights are the entries times 14 plus the row shared with the button: 3 x 14 + 1 = 43, 5 x
    // 14 + 1 = 71, 9 x 14 + 1 = 127; twelve entries stop at 131.
    const struct {
        int entries;
        int height; // the list's height plus the overlapped row
    } cases[] = {{3, 43}, {5, 71}, {9, 127}, {12, 131}};
    const CRect b = ButtonRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        Fill(c.entries);
        Open();
        EXPECT_TRUE(PopupShown());
        // The popup starts one pixel above the button's bottom, overlapping it by that row, and
        // spans exactly the button's width.
        EXPECT_EQ(PopupRect(), CRect(b.left, b.bottom - 1, b.right, b.bottom - 1 + c.height));
        CRect list;
        List().GetWindowRect(&list);
        EXPECT_EQ(list, PopupRect()); // the list covers the whole popup
    }
    // Twelve entries do not fit: the last lies below the list's bottom.
    CRect last, client;
    // The twelfth entry, index 11, ends below the list's client area.
    List().GetItemRect(11, &last);
    List().GetClientRect(&client);
    EXPECT_GT(last.bottom, client.bottom);
}

TEST_F(ComBoxBtnTest, AtTheBottomOfTheWorkAreaThePopupOpensUpward) {
    Fill(5);
    const CRect b = ButtonRect();
    // Five entries need 71 pixels from b.bottom - 1, ending at b.bottom + 70; a work area ending
    // at b.bottom + 69 is one short, so the popup goes above with height 70 and no overlapped row.
    platform::win::SetWorkAreaForTesting(RECT{0, 0, 1920, b.bottom + 69});
    Open();
    EXPECT_EQ(PopupRect(), CRect(b.left, b.top - 70, b.right, b.top));
    // One pixel more is enough room below.
    platform::win::SetWorkAreaForTesting(RECT{0, 0, 1920, b.bottom + 70});
    Open();
    EXPECT_EQ(PopupRect().top, b.bottom - 1); // just fits below
}

TEST_F(ComBoxBtnTest, APickShowsTheEntryAndPostsTheReportedIdAndIndex) {
    Open();
    const HWND list = List().GetSafeHwnd();
    // y 2 x 14 + 5 = 33 lies inside the third 14-pixel row, entry 2.
    platform::win::MouseInput(list, WM_MOUSEMOVE, {20, 2 * 14 + 5});
    EXPECT_EQ(List().GetCurSel(), 2); // the entry under the mouse
    Press(list, {20, 2 * 14 + 5});
    EXPECT_FALSE(PopupShown());
    // The WPARAM is the reported id 1015 and the LPARAM the picked index.
    EXPECT_EQ(TakePicks(), (Picks{{kReportedId, 2}}));
    EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 2");
    EXPECT_EQ(dlg.combo.GetCurSel(), 2);
    // Picking the shown entry again still reports it.
    Open();
    Press(list, {20, 2 * 14 + 5});
    EXPECT_EQ(TakePicks(), (Picks{{kReportedId, 2}}));
}

TEST_F(ComBoxBtnTest, BeforeTheFirstPressTheMouseLeavesTheFocusAloneAndThePressOpensIt) {
    // The popup exists, visible with no size, from its creation: that is not
    // shown, and the keys stay where they were.
    CWnd& other = *dlg.GetDlgItem(1013);
    other.SetFocus();
    // A move over the button reports its key state and the control id 1012 to the parent, but
    // leaves the focus on the edit.
    platform::win::MouseInput(Button(), WM_MOUSEMOVE, {3, 3}, MK_SHIFT);
    EXPECT_EQ(dlg.moves, (Picks{{WPARAM(MK_SHIFT), 1012}}));
    EXPECT_EQ(CWnd::GetFocus(), &other);
    Open();
    EXPECT_TRUE(PopupShown());
    EXPECT_FALSE(PopupRect().IsRectEmpty());
    // Once open, a move over the button hands the focus to the list.
    platform::win::MouseInput(Button(), WM_MOUSEMOVE, {4, 4});
    EXPECT_EQ(CWnd::GetFocus(), &List());
}

TEST_F(ComBoxBtnTest, AKeyInTheListWithTheMouseOutsideTakesTheChangeBack) {
    Open();
    platform::win::MouseInput(Button(), WM_MOUSEMOVE, {7, 7}); // the focus goes into the list
    ASSERT_EQ(CWnd::GetFocus(), &List());
    // With the pointer over the button rather than the list, a key closes the popup and undoes its
    // move: entry 0 stays selected, nothing is posted and the caption stays empty.
    platform::win::KeyInput(VK_DOWN);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(List().GetCurSel(), 0);
    EXPECT_TRUE(TakePicks().empty());
    EXPECT_EQ(dlg.combo.GetWindowText(), "");
}

// The list never holds an entry the caption does not show: the wheel goes
// on from the entry set last, not from the one picked last.
TEST_F(ComBoxBtnTest, AChangeTakenBackReturnsToTheEntrySetLast) {
    dlg.combo.SetCurSel(2);
    Open();
    platform::win::MouseInput(Button(), WM_MOUSEMOVE, {7, 7});
    ASSERT_EQ(CWnd::GetFocus(), &List());
    // The step down to entry 3 is undone back to 2, and the wheel then moves on from 2 to 3.
    platform::win::KeyInput(VK_DOWN);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(dlg.combo.GetCurSel(), 2);
    EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 2");
    platform::win::WheelInput(Button(), -WHEEL_DELTA, {5, 5});
    EXPECT_EQ(TakePicks(), (Picks{{kReportedId, 3}}));
}

TEST_F(ComBoxBtnTest, AnotherApplicationTakingTheKeyboardClosesThePopup) {
    Open();
    platform::win::MouseInput(Button(), WM_MOUSEMOVE, {7, 7});
    ASSERT_EQ(CWnd::GetFocus(), &List());
    // Emitting the inactive state closes the popup without posting a pick.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(TakePicks().empty());
    // Emitting the active state again puts the application back for the tests that follow.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

TEST_F(ComBoxBtnTest, TheWheelStepsOnceAWholeNotchGathersAndPostsAtEveryStep) {
    const struct {
        const char* name;
        int start;
        std::vector<int> deltas;
        int selected;
        Picks posted;
    } cases[] = {
        {"three thirds of a notch down", 0, {-40, -40, -40}, 1, {{kReportedId, 1}}},
        {"a double notch is one step", 0, {-240}, 1, {{kReportedId, 1}}},
        {"up at the first entry", 0, {120}, 0, {{kReportedId, 0}}},
        {"down at the last entry", 3, {-120}, 3, {{kReportedId, 3}}},
        {"half a notch each way", 1, {60, -60}, 1, {}},
    };
    // Three -40 deltas add to one notch of -120; -240 still gives a single step; stepping past
    // either end keeps the entry yet still posts it; +60 then -60 cancel and post nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.combo.SetCurSel(c.start);
        platform::win::WheelInput(Button(), 60, {5, 5}); // empties a sum left over
        platform::win::WheelInput(Button(), -60, {5, 5});
        TakePicks();
        ::SetFocus(Button());
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            platform::win::WheelInput(Button(), c.deltas[i], {5, 5});
            if (i + 1 < c.deltas.size()) { // nothing before the notch is whole
                EXPECT_TRUE(TakePicks().empty());
            }
        }
        EXPECT_EQ(TakePicks(), c.posted);
        EXPECT_EQ(dlg.combo.GetCurSel(), c.selected);
        // The caption follows each step.
        EXPECT_EQ(dlg.combo.GetWindowText(), "Entry " + std::to_string(c.selected));
    }
}

TEST_F(ComBoxBtnTest, SetCurSelPostsNothingAndIgnoresIndexesNamingNoEntry) {
    dlg.combo.SetCurSel(2);
    EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 2");
    // 4 equals the entry count, so like -1 and 1000 it names no entry.
    for (int bad : {4, -1, 1000}) {
        dlg.combo.SetCurSel(bad);
        EXPECT_EQ(dlg.combo.GetCurSel(), 2);
        EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 2");
    }
    // A pick naming no entry changes nothing either.
    dlg.combo.SendMessage(UM_DROPLIST_SELECTED, 9, 0);
    EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 2");
    // Neither call reaches the parent, so nothing is posted.
    EXPECT_TRUE(TakePicks().empty());
}

TEST_F(ComBoxBtnTest, RefillingSelectsTheFirstEntryAtTheSecondAndKeepsTheCaption) {
    dlg.combo.SetCurSel(3);
    // Clearing drops the selection to -1; a single entry is not yet selected; the second makes
    // entry 0 current, while the caption keeps the text it showed before.
    dlg.combo.ResetContent();
    EXPECT_EQ(dlg.combo.GetCurSel(), -1);
    dlg.combo.AddString("a");
    EXPECT_EQ(dlg.combo.GetCurSel(), -1);
    dlg.combo.AddString("b");
    EXPECT_EQ(dlg.combo.GetCurSel(), 0);
    EXPECT_EQ(dlg.combo.GetWindowText(), "Entry 3");
}

// Reads a pixel of a render in that window's client coordinates, with no conversion from screen
// coordinates.
COLORREF Pixel(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST_F(ComBoxBtnTest, ButtonAndListPaintTheirColours) {
    const CRect b = ButtonRect();
    CRect inDialog = b;
    dlg.ScreenToClient(&inDialog);
    // Pixel (1, 1) inside the button, in dialog coordinates, shows the normal picture before any
    // hover.
    EXPECT_EQ(Pixel(platform::win::RenderWindow(dlg.GetSafeHwnd()), inDialog.left + 1, inDialog.top + 1),
              kNormal);

    Fill(3);
    Open();
    platform::win::MouseInput(List().GetSafeHwnd(), WM_MOUSEMOVE, {20, 14 + 3});
    // The popup is rendered while the mouse is over entry 1 and before the press closes it.
    const QImage popup = platform::win::RenderWindow(dlg.combo.GetDropWnd()->GetSafeHwnd());
    Press(List().GetSafeHwnd(), {20, 14 + 3});
    // A pick leaves the button in its hover look.
    EXPECT_EQ(Pixel(platform::win::RenderWindow(dlg.GetSafeHwnd()), inDialog.left + 1, inDialog.top + 1),
              kHover);
    EXPECT_EQ(Pixel(popup, 1, 3), RGB(27, 34, 50));          // entry 0
    EXPECT_EQ(Pixel(popup, 1, 14 + 3), RGB(13, 133, 138));   // entry 1, under the mouse
    EXPECT_EQ(Pixel(popup, 1, 3 * 14 + 0), RGB(27, 34, 50)); // below the last entry
}

TEST_F(ComBoxBtnTest, APictureIdNamingNoResourceDrawsTheButtonFace) {
    // Ids 7010 and 7020 name no bitmap, so the button falls back to the system button face colour.
    dlg.combo.SetBitmap(7010, 7020);
    CRect r = ButtonRect();
    dlg.ScreenToClient(&r);
    // Invalidate makes the render repaint with the new ids.
    dlg.combo.Invalidate();
    EXPECT_EQ(Pixel(platform::win::RenderWindow(dlg.GetSafeHwnd()), r.left + 1, r.top + 1),
              GetSysColor(COLOR_BTNFACE));
}

} // namespace
