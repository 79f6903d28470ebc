/*
 * Tests CNumEdit in a dialog built from an inline resource, with a buddied CNumSpin and a
 * CBitmapSlider, driven by its setters and by simulated mouse, key and character input followed by
 * message pumping. The dialog records the edit's command and kill-focus notifications in order,
 * with the focus and highlight at the moment of the command, and Events() drains that record so
 * each check sees only what happened since the last one. A virtual clock decides whether two
 * clicks count as a double click. Most cases use the gain setup, where value v shows as v*0.1-60
 * dB, and check commits, rejected text, dirty state, painting, visibility and the language switch.
 */
#include "controls/NumEdit.h"
#include "TestResources.h"
#include "controls/BitmapSlider.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Caret.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/KeyState.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

namespace {

// The dialog's background brush colour; pixels beside the edit are compared against it to tell
// whether the parent shows through.
constexpr COLORREF kDialogBk = RGB(30, 60, 90);

// Hosts the edit under test and logs what its owner is told, so tests can check both the order of
// notifications and the state at the moment of the command.
class EditDialog final : public CDialog {
public:
    CNumEdit edit;
    CNumSpin spin;
    CBitmapSlider slider;
    // Names of notifications in arrival order, "command" or "killfocus"; cleared by the fixture's
    // Events().
    std::vector<CString> events;
    // What the owner sees while it handles the edit's command.
    BOOL highlightAtCommand = FALSE;
    HWND focusAtCommand = nullptr;

protected:
    // Binds the resource's edit, spin and static to the members; the OK button 1002 stays unbound
    // and is reached with GetDlgItem.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 1000, edit);
        DDX_Control(dx, 1001, spin);
        DDX_Control(dx, 1003, slider);
    }
    // Capturing focus here lets a test tell a command sent before the click moved focus from one
    // sent after it.
    void OnEditCommand() {
        events.push_back("command");
        highlightAtCommand = edit.GetHighlight();
        focusAtCommand = ::GetFocus();
    }
    void OnEditKillFocus() { events.push_back("killfocus"); }
    // Only the dialog's own background is replaced; every control keeps the default brush.
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
        HBRUSH answer = CDialog::OnCtlColor(dc, wnd, kind);
        return kind == CTLCOLOR_DLG ? m_background.GetHandle() : answer;
    }
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_background{kDialogBk};
};

BEGIN_MESSAGE_MAP(EditDialog, CDialog)
ON_COMMAND(1000, &EditDialog::OnEditCommand)
ON_EN_KILLFOCUS(1000, &EditDialog::OnEditKillFocus)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class NumEditTest : public ::testing::Test {
protected:
    // The language flag is global, so it is reset before each dialog is made. The spin is the
    // edit's buddy, so its range and position set the edit's value. Focus ends on the OK button,
    // so every case starts with the edit unfocused.
    void SetUp() override {
        g_bChinese = 0;
        res.AddDialog(730, "DIALOG 730 0 0 200 80\n"
                           "CONTROL 1000 Edit WS_VISIBLE|WS_TABSTOP 10 10 80 12 \"\"\n"
                           "CONTROL 1001 msctls_updown32 WS_VISIBLE|UDS_ARROWKEYS 92 10 10 12 \"\"\n"
                           "CONTROL 1002 Button WS_VISIBLE|WS_TABSTOP 10 40 50 14 \"OK\"\n"
                           "CONTROL 1003 Static WS_VISIBLE 120 10 20 60 \"\"\n");
        ASSERT_TRUE(dlg.Create(730));
        dlg.spin.SetBuddy(&dlg.edit);
        Leave();
    }
    // Leaves the global language flag as English for the next test.
    void TearDown() override { g_bChinese = 0; }

    // Output gain of the output page: 0..600, -60.0 to 0.0 dB.
    void MakeGainEdit(int value) {
        // Example: with step 0.1 and offset 60, value 477 shows as 477*0.1-60 = -12.3 dB, and a
        // typed -20 commits (-20+60)/0.1 = 400.
        dlg.spin.SetRange(0, 600);
        dlg.edit.SetStep(0.1);
        dlg.edit.SetOffset(60);
        dlg.edit.SetType(23, "");
        dlg.spin.SetPos(value);
    }
    // Coordinates are in the edit's client area; the pump delivers whatever the clicks posted
    // before the test reads state.
    void Click(CWnd& w, int x = 5, int y = 5) {
        platform::win::MouseInput(w.GetSafeHwnd(), WM_LBUTTONDOWN, {x, y});
        platform::win::MouseInput(w.GetSafeHwnd(), WM_LBUTTONUP, {x, y});
        platform::PumpMessages();
        clock.Advance(600); // the next click is no double click
    }
    // Each byte is sent as one character; going through unsigned char keeps a byte such as 0xE9
    // from turning into a negative code.
    void Type(const char* text) {
        for (const char* p = text; *p; ++p)
            platform::win::CharInput(UINT(static_cast<unsigned char>(*p)));
    }
    // Moving focus to the OK button is what makes the edit lose focus and commit.
    void Leave() { dlg.GetDlgItem(1002)->SetFocus(); }
    std::vector<CString> Events() {
        platform::PumpMessages();
        return std::exchange(dlg.events, {});
    }
    // A negative x counts back from the edit's right edge: x = -2 samples r.right - 2, just inside
    // it. The edit's screen rectangle is mapped into dialog coordinates to match the rendered
    // image.
    COLORREF EditPixel(int x, int y) {
        const QImage image = platform::win::RenderWindow(dlg.GetSafeHwnd());
        CRect r;
        dlg.edit.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const QRgb p = image.pixel(x < 0 ? r.right + x : r.left + x, r.top + y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }

    platform::VirtualClock clock;
    TestResources res;
    // Declared after res, so it is built after the resource is added and destroyed before it.
    EditDialog dlg;
};

// The first click is expected to send the command while focus is still elsewhere and to leave the
// whole text selected; only the second click acts as an ordinary edit click.
TEST_F(NumEditTest, AClickOnAnUnfocusedEditTellsTheOwnerFirstAndPlacesNoCaret) {
    MakeGainEdit(477);
    Leave();
    Events();
    Click(dlg.edit, 60);
    EXPECT_EQ(Events(), std::vector<CString>{"command"});
    EXPECT_NE(dlg.focusAtCommand, dlg.edit.GetSafeHwnd()); // sent before the focus moved
    ASSERT_EQ(::GetFocus(), dlg.edit.GetSafeHwnd());
    int start = -1, end = -1;
    dlg.edit.GetSel(start, end);
    EXPECT_EQ(start, 0); // the whole text stays selected: the click placed no caret
    EXPECT_EQ(end, int(dlg.edit.GetWindowText().size()));

    // A second click is an ordinary edit click, again after its command.
    Click(dlg.edit, 4);
    EXPECT_EQ(Events(), std::vector<CString>{"command"});
    EXPECT_EQ(dlg.focusAtCommand, dlg.edit.GetSafeHwnd());
    dlg.edit.GetSel(start, end);
    EXPECT_EQ(start, end);
    EXPECT_TRUE(platform::win::CaretShown(dlg.edit.GetSafeHwnd()));
}

TEST_F(NumEditTest, AReadOnlyEditShowsNoCaret) {
    MakeGainEdit(477);
    dlg.edit.SetReadOnly(TRUE);
    Leave();
    Click(dlg.edit);
    ASSERT_EQ(::GetFocus(), dlg.edit.GetSafeHwnd());
    EXPECT_FALSE(platform::win::CaretShown(dlg.edit.GetSafeHwnd()));
    Click(dlg.edit);
    EXPECT_FALSE(platform::win::CaretShown(dlg.edit.GetSafeHwnd()));
}

// Expected order is kill-focus, then the command, sent while the highlight is still on; the text
// is then rewritten from the committed value and the dirty flag cleared.
TEST_F(NumEditTest, LeavingCommitsWhileStillHighlightedThenTurnsTheHighlightOff) {
    MakeGainEdit(477);
    dlg.edit.SetFocus();
    Type("-20");
    EXPECT_TRUE(dlg.edit.IsDirty());
    Events();
    Leave();
    EXPECT_EQ(Events(), (std::vector<CString>{"killfocus", "command"}));
    EXPECT_TRUE(dlg.highlightAtCommand);
    EXPECT_FALSE(dlg.edit.GetHighlight());
    EXPECT_EQ(dlg.edit.GetWindowText(), "-20.0dB");
    EXPECT_EQ(dlg.edit.GetValue(), 400);
    EXPECT_FALSE(dlg.edit.IsDirty());

    // Leaving again without typing tells nobody.
    dlg.edit.SetFocus();
    Leave();
    EXPECT_EQ(Events(), std::vector<CString>{"killfocus"});
}

// Text with no number keeps the old value 477, sends no command, and the shown text is rebuilt as
// -12.3dB.
TEST_F(NumEditTest, TypedTextWithoutANumberShowsTheValueAgainAndSendsNothing) {
    MakeGainEdit(477);
    dlg.edit.SetFocus();
    Type("abc");
    EXPECT_EQ(dlg.edit.GetValue(), 477);
    Type("x");
    Events();
    Leave();
    EXPECT_EQ(Events(), std::vector<CString>{"killfocus"});
    EXPECT_EQ(dlg.edit.GetWindowText(), "-12.3dB");
    // The rejected text is gone: leaving again untyped is no commit either.
    dlg.edit.SetFocus();
    Leave();
    EXPECT_EQ(Events(), std::vector<CString>{"killfocus"});
    EXPECT_EQ(dlg.edit.GetValue(), 477);
}

// Range 0..100 with value 40; only keys that really change the text count as typing.
TEST_F(NumEditTest, OnlyTypingMakesTheEditDirty) {
    dlg.spin.SetRange(0, 100);
    dlg.edit.SetType(33, "");
    dlg.edit.SetValue(40);
    dlg.edit.SetFocus();
    EXPECT_FALSE(dlg.edit.IsDirty());
    dlg.edit.SetWindowText("70"); // the program's text
    EXPECT_FALSE(dlg.edit.IsDirty());
    EXPECT_EQ(dlg.edit.GetValue(), 40);
    Type("\xE9"); // wider than ASCII: dropped before it reaches the text
    EXPECT_EQ(dlg.edit.GetWindowText(), "70");
    EXPECT_FALSE(dlg.edit.IsDirty());
    // A character beyond one byte is dropped as well.
    platform::win::CharInput(0x9AD8);
    EXPECT_EQ(dlg.edit.GetWindowText(), "70");
    // Keys with nothing to delete leave the text as the program set it.
    platform::win::KeyInput(VK_HOME);
    // Backspace at the start and Delete at the end remove nothing, so the edit stays clean.
    platform::win::KeyInput(VK_BACK, VK_BACK);
    platform::win::KeyInput(VK_END);
    platform::win::KeyInput(VK_DELETE);
    EXPECT_FALSE(dlg.edit.IsDirty());
    platform::win::KeyInput(VK_BACK, VK_BACK);
    EXPECT_TRUE(dlg.edit.IsDirty());
    // Removing the trailing 0 of "70" gives 7; reading the value is expected to clear the dirty
    // flag again, as the next line checks.
    EXPECT_EQ(dlg.edit.GetValue(), 7);
    EXPECT_FALSE(dlg.edit.IsDirty());
}

TEST_F(NumEditTest, PastedTextIsTypedText) {
    struct FixedClipboard final : platform::win::Clipboard {
        void SetText(const CString&) override {}
        CString Text() const override { return "-3.5dB\nsecond line"; }
    } clipboard;
    platform::win::Clipboard* previous = platform::win::InstallClipboard(&clipboard);
    MakeGainEdit(477);
    dlg.edit.SetFocus();
    {
        // The control key is held only inside this scope, around the V press.
        platform::win::HeldKey ctrl(VK_CONTROL);
        platform::win::KeyInput('V', 0x16);
    }
    EXPECT_EQ(dlg.edit.GetWindowText(), "-3.5dB");
    EXPECT_TRUE(dlg.edit.IsDirty());
    Events();
    Leave();
    EXPECT_EQ(Events(), (std::vector<CString>{"killfocus", "command"}));
    // -3.5 dB commits (-3.5+60)/0.1 = 565.
    EXPECT_EQ(dlg.edit.GetValue(), 565);
    platform::win::InstallClipboard(previous);
}

// SetRange clamps the value from 50 up to 20 without redrawing; an out-of-range SetValue of 20001
// changes neither value nor text, while 20000 is shown; none of it notifies the owner.
TEST_F(NumEditTest, RangeAndValueSettersNeverNotify) {
    dlg.spin.SetRange(0, 100);
    dlg.edit.SetType(4, "");
    dlg.edit.SetValue(50);
    Events();
    dlg.edit.SetRange(20, 20000);
    EXPECT_EQ(dlg.edit.GetValue(), 20);
    EXPECT_EQ(dlg.edit.GetWindowText(), "50"); // until the next refresh
    dlg.edit.SetValue(20001);
    EXPECT_EQ(dlg.edit.GetWindowText(), "50");
    EXPECT_EQ(dlg.edit.GetValue(), 20);
    dlg.edit.SetValue(20000);
    EXPECT_EQ(dlg.edit.GetWindowText(), "20000");
    EXPECT_TRUE(Events().empty());
}

// Unfocused, the dialog brush shows two pixels inside the edit's right edge; focus or an explicit
// SetHighlight paints the highlight colour there.
TEST_F(NumEditTest, IdleTheParentShowsThroughFocusedItIsHighlighted) {
    MakeGainEdit(600);
    Leave();
    EXPECT_EQ(EditPixel(-2, 2), kDialogBk);
    dlg.edit.SetFocus();
    EXPECT_EQ(EditPixel(-2, 2), CNumEdit::kHighlight);
    EXPECT_EQ(EditPixel(1, 1), CNumEdit::kHighlight);
    Leave();
    EXPECT_EQ(EditPixel(-2, 2), kDialogBk);
    dlg.edit.SetHighlight(TRUE); // the slider's doing
    EXPECT_EQ(EditPixel(-2, 2), CNumEdit::kHighlight);
}

TEST_F(NumEditTest, ALinkedSliderShowsTheFocusOnlyWhileTheEditHasIt) {
    constexpr COLORREF kThumb = RGB(200, 200, 200), kActiveThumb = RGB(250, 120, 0);
    res.AddBitmap(40, 20, 90, RGB(0, 0, 90));
    res.AddBitmap(41, 16, 10, kThumb);
    res.AddBitmap(42, 16, 10, kActiveThumb);
    ASSERT_TRUE(dlg.slider.SetBitmapChannel(40, 0, FALSE, 0, 0, 0));
    ASSERT_TRUE(dlg.slider.SetBitmapThumb(41, 42, FALSE, 0, 0, 0));
    dlg.slider.SetRange(0, 100);
    dlg.slider.SetPos(50);
    dlg.edit.SetSlider(&dlg.slider);
    const auto thumb = [&] {
        const QImage image = platform::win::RenderWindow(dlg.GetSafeHwnd());
        CRect r;
        dlg.slider.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const QRgb p = image.pixel(r.left + 10, r.top + 45);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    ASSERT_EQ(thumb(), kThumb);
    dlg.edit.SetFocus();
    EXPECT_EQ(thumb(), kActiveThumb);
    Leave();
    EXPECT_EQ(thumb(), kThumb);
}

// Per the table, a change is reported whenever the command differs from the window's current
// style, whatever the flag says, and a command other than show or hide does nothing.
TEST_F(NumEditTest, ShowFollowsItsOwnVisibleFlag) {
    struct Case {
        bool flagVisible, windowVisible;
        int command;
        bool changed, windowAfter;
    } cases[] = {
        {true, true, SW_HIDE, true, false},    {false, false, SW_SHOW, true, true},
        {true, false, SW_SHOW, true, true}, // hidden by other means: shown again
        {false, true, SW_HIDE, true, false},   {true, true, SW_SHOW, false, true},
        {false, false, SW_HIDE, false, false}, {true, true, 3, false, true}, // other commands: nothing
    };
    for (const auto& c : cases) {
        // Calling Show twice settles the flag first, then ShowWindow sets the window's state apart
        // from it before the command under test.
        dlg.edit.Show(c.flagVisible ? SW_SHOW : SW_HIDE);
        dlg.edit.Show(c.flagVisible ? SW_SHOW : SW_HIDE);
        dlg.edit.ShowWindow(c.windowVisible ? SW_SHOW : SW_HIDE);
        dlg.edit.Show(c.command);
        EXPECT_EQ(dlg.edit.GetShowChanged(), c.changed ? 1 : 0)
            << c.flagVisible << c.windowVisible << c.command;
        EXPECT_EQ((dlg.edit.GetStyle() & WS_VISIBLE) != 0, c.windowAfter)
            << c.flagVisible << c.windowVisible << c.command;
    }
}

// Value 20 shows the off text. The switch swaps that text for the other language's, and typing the
// English off text while the other language is active still commits the minimum, shown as 0*0.1-60
// = -60.0 dB.
TEST_F(NumEditTest, TheLanguageSwitchSwapsOnlyOffTexts) {
    MakeGainEdit(20);
    EXPECT_EQ(dlg.edit.GetWindowText(), "OFF");
    g_bChinese = 1;
    dlg.edit.RefreshLanguage();
    EXPECT_EQ(dlg.edit.GetWindowText(), "关闭");
    dlg.edit.SetFocus();
    Type("OFF"); // the off text of either language commits the minimum
    Leave();
    EXPECT_EQ(dlg.edit.GetValue(), 0);
    EXPECT_EQ(dlg.edit.GetWindowText(), "-60.0dB");
    g_bChinese = 0;
    dlg.edit.RefreshLanguage();
    EXPECT_EQ(dlg.edit.GetWindowText(), "-60.0dB");
}

// The two clicks focus the edit and place a caret; the next two presses come without the clock
// advancing, so they form a double click.
TEST_F(NumEditTest, ADoubleClickSelectsTheWholeTextAgain) {
    MakeGainEdit(477);
    Click(dlg.edit, 60);
    Click(dlg.edit, 4);
    int start = -1, end = -1;
    dlg.edit.GetSel(start, end);
    ASSERT_EQ(start, end);
    platform::win::MouseInput(dlg.edit.GetSafeHwnd(), WM_LBUTTONDOWN, {4, 5});
    platform::win::MouseInput(dlg.edit.GetSafeHwnd(), WM_LBUTTONUP, {4, 5});
    platform::win::MouseInput(dlg.edit.GetSafeHwnd(), WM_LBUTTONDOWN, {4, 5});
    platform::win::MouseInput(dlg.edit.GetSafeHwnd(), WM_LBUTTONUP, {4, 5});
    platform::PumpMessages();
    dlg.edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, int(dlg.edit.GetWindowText().size()));
}

} // namespace
