// The window layer's owned popups and list boxes, as the drop-down uses them.

#include "TestResources.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/ListBox.h"
#include "platform/win/Window.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Passes each WM_COMMAND on to CDialog after noting it, but keeps the notification code (the high
// word of wParam) only when the low word is 1825, the id the test gives its list box.
class ListDialog final : public CDialog {
public:
    // Codes in arrival order; each step drains them with std::exchange, so a step compares only
    // its own notifications.
    std::vector<UINT> codes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 1825)
            codes.push_back(HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

TEST(OwnedPopup, LivesInScreenCoordinatesAndShowsNoWindowWhileEmpty) {
    TestResources res;
    res.AddDialog(650, "DIALOG 650 40 30 100 60\n"
                       "CONTROL 1001 Button WS_VISIBLE 10 10 40 14 \"\"\n");
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(650));
    CWnd popup;
    // A zero rect and an owner that is a child button: the checks show that a popup which is
    // WS_VISIBLE but has no size has no shown widget until MoveWindow gives it one.
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOPMOST, "DropWnd", nullptr, WS_POPUP | WS_CHILD | WS_VISIBLE,
                               RECT{0, 0, 0, 0}, dlg.GetDlgItem(1001), 0));
    auto* record = platform::win::Window::From(popup.GetSafeHwnd());
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_FALSE(record->widget->isVisible()); // visible, but nothing to show yet
    popup.MoveWindow(300, 200, 80, 40);
    CRect r;
    popup.GetWindowRect(&r);
    // 300,200 with size 80x40 gives 300,200 to 380,240 in screen coordinates, with no offset from
    // the button's place in the dialog.
    EXPECT_EQ(r, CRect(300, 200, 380, 240)); // not moved with its owner
    EXPECT_TRUE(record->widget->isWindow());
    EXPECT_TRUE(record->widget->isVisible());
    const Qt::WindowFlags flags = record->widget->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The masked window type must not be Qt::Popup, so showing the drop-down takes no mouse or
    // keyboard grab.
    EXPECT_NE(flags & Qt::WindowType_Mask, Qt::Popup); // no grab
    EXPECT_TRUE(
        flags.testFlag(Qt::BypassWindowManagerHint)); // where the program puts it, whatever the manager
    CPoint origin(0, 0);
    popup.ClientToScreen(&origin);
    // The client origin lands on the window's own corner, so the frameless popup has no border
    // between window and client area.
    EXPECT_EQ(origin, CPoint(300, 200));

    // An owned window the user can close keeps the desktop's frame; one
    // without a system menu (a notice) is placed by the program, frameless,
    // and takes no keys.
    for (const DWORD style : {DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU), DWORD(WS_POPUP)}) {
        // Frameless, manager-bypassing and focus-refusing must all follow this one flag: each
        // holds for the plain WS_POPUP style and none for the closable one.
        const bool notice = !(style & WS_SYSMENU);
        SCOPED_TRACE(notice ? "a notice" : "closable");
        CWnd owned;
        ASSERT_TRUE(owned.CreateEx(0, "Owned", nullptr, style, RECT{10, 10, 60, 60}, &dlg, 0));
        const Qt::WindowFlags ownedFlags =
            platform::win::Window::From(owned.GetSafeHwnd())->widget->windowFlags();
        EXPECT_EQ(ownedFlags.testFlag(Qt::FramelessWindowHint), notice);
        EXPECT_EQ(ownedFlags.testFlag(Qt::BypassWindowManagerHint), notice);
        EXPECT_EQ(ownedFlags.testFlag(Qt::WindowDoesNotAcceptFocus), notice);
    }
}

TEST(ListBox, TellsEveryMousePickAndKeyMoveButNoProgramSelection) {
    platform::VirtualClock clock;
    TestResources res;
    res.AddDialog(651, "DIALOG 651 0 0 100 100\n");
    ListDialog dlg;
    ASSERT_TRUE(dlg.Create(651));
    CListBox list;
    // LBS_NOTIFY is needed for the LBN_ codes, and id 1825 is the one ListDialog records.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, RECT{0, 0, 80, 60}, &dlg, 1825));
    // With rows of 14 pixels, row n spans y from 14n to 14n+13, so y = 2*14+3 = 31 hits entry 2
    // and y = 3 hits entry 0.
    list.SetItemHeight(0, 14);
    for (const char* text : {"a", "b", "c", "d", "e", "f"})
        list.AddString(text);
    const HWND hwnd = list.GetSafeHwnd();
    const struct {
        const char* name;
        std::function<void()> act;
        int selected;
        std::vector<UINT> codes;
    } steps[] = {
        {"program selection", [&] { list.SetCurSel(1); }, 1, {}},
        {"press on another entry",
         [&] {
             // The first press also moves focus into the list, so LBN_SETFOCUS comes before
             // LBN_SELCHANGE.
             platform::win::MouseInput(hwnd, WM_LBUTTONDOWN, {5, 2 * 14 + 3});
         },
         2,
         {LBN_SETFOCUS, LBN_SELCHANGE}},
        {"press on the same entry",
         [&] {
             // A press on the entry already selected still reports LBN_SELCHANGE, but no second
             // LBN_SETFOCUS.
             platform::win::MouseInput(hwnd, WM_LBUTTONDOWN, {5, 2 * 14 + 3});
         },
         2,
         {LBN_SELCHANGE}},
        {"key down", [&] { platform::win::KeyInput(VK_DOWN); }, 3, {LBN_SELCHANGE}},
        {"key end, scrolled into view", [&] { platform::win::KeyInput(VK_END); }, 5, {LBN_SELCHANGE}},
        {"key down at the end", [&] { platform::win::KeyInput(VK_DOWN); }, 5, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // Each step ends with a release over entry 0; the expected selections show that a release
        // alone never selects.
        platform::win::MouseInput(hwnd, WM_LBUTTONUP, {5, 3});
        EXPECT_EQ(list.GetCurSel(), s.selected);
        EXPECT_EQ(std::exchange(dlg.codes, {}), s.codes);
        clock.Advance(1000); // no double clicks
    }
    // 60 / 14 leaves four whole rows, so once VK_END selects entry 5 the view scrolls until
    // entries 2 to 5 show, top index 2.
    EXPECT_EQ(list.GetTopIndex(), 2); // four rows of 14 in 60 pixels: entries 2..5
}

} // namespace
