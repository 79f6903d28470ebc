// The single-line edit as a person works it with Qt's own keys and mouse:
// what marks a change, what a read-only edit refuses, selecting with the
// mouse, the caret and the selection it shows only while focused, and a
// text wider than the box scrolling after the caret.

#include "platform/win/Edit.h"
#include "TestResources.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Dialog.h"
#include "tests/app/EditSight.h"
#include "tests/app/QtInput.h"
#include "tests/app/TestClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using apptest::Press;
using apptest::Stroke;

constexpr UINT kScrolling = 1000; // ES_AUTOHSCROLL
constexpr UINT kFixed = 1001;     // without
constexpr UINT kButton = 1002;

class LineDialog final : public CDialog {
public:
    CEdit scrolling;
    CEdit fixed;
    int changes = 0;
    int updates = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kScrolling, scrolling);
        DDX_Control(dx, kFixed, fixed);
    }
    void OnChange() { ++changes; }
    void OnUpdate() { ++updates; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LineDialog, CDialog)
ON_EN_CHANGE(kScrolling, &LineDialog::OnChange)
ON_CONTROL(EN_UPDATE, kScrolling, &LineDialog::OnUpdate)
END_MESSAGE_MAP()

const char* const kPath = "/home/user/firmware/releases/2024/dsp_board_v2.bin";

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        res.AddDialog(731,
                      "DIALOG 731 0 0 200 80\n"
                      "FONT 8 \"MS Sans Serif\"\n"
                      "CONTROL 1000 Edit WS_VISIBLE|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL 10 10 60 12 \"\"\n"
                      "CONTROL 1001 Edit WS_VISIBLE|WS_TABSTOP|WS_BORDER 10 30 60 12 \"\"\n"
                      "CONTROL 1002 Button WS_VISIBLE|WS_TABSTOP 10 50 50 14 \"OK\"\n");
        ASSERT_TRUE(dlg.Create(731));
        dlg.ShowWindow(SW_SHOW);
        Leave();
    }

    static QWidget* Widget(CWnd& w) { return platform::win::Window::From(w.GetSafeHwnd())->widget; }
    // A click as its own: the next one is no double click.
    void Click(CWnd& w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(Widget(w), Qt::LeftButton, modifiers, at);
        clock.Advance(1000);
    }
    void Drag(CWnd& w, QPoint from, QPoint to) {
        QTest::mousePress(Widget(w), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Widget(w), to);
        QTest::mouseRelease(Widget(w), Qt::LeftButton, Qt::NoModifier, to);
        clock.Advance(1000);
    }
    void Leave() { Click(*dlg.GetDlgItem(int(kButton)), {5, 5}); }
    static std::pair<int, int> Sel(CEdit& e) {
        int start = -1, end = -1;
        e.GetSel(start, end);
        return {start, end};
    }
    static QRect Box(CWnd& w) {
        CRect r;
        w.GetClientRect(&r);
        return QRect(0, 0, r.Width(), r.Height());
    }
    // Where the edit's text shows: the look with it against the look
    // without it, the edit unfocused.
    QRect Ink(CEdit& e) {
        const CString text = e.GetWindowText();
        const QImage with = apptest::LookAt(e);
        e.SetWindowText("");
        const QImage without = apptest::LookAt(e);
        e.SetWindowText(text);
        return apptest::Difference(with, without);
    }

    platform::VirtualClock clock;
    TestResources res;
    LineDialog dlg;
    apptest::TestClipboard clipboard;
};

TEST_F(EditTest, WhatTheUserChangesIsMarkedAndAnnounced) {
    struct Case {
        const char* keys;
        std::function<void()> act;
        const char* text;
        int changes; // EN_CHANGE notices
    };
    const auto keys = [](std::vector<Stroke> strokes) { return [strokes] { Press(strokes); }; };
    const Stroke ctrlA{Qt::Key_A, Qt::ControlModifier}, shiftLeft{Qt::Key_Left, Qt::ShiftModifier};
    const Case cases[] = {
        {"select all, copy", keys({ctrlA, {Qt::Key_C, Qt::ControlModifier}}), "Bass", 0},
        {"moves", keys({{Qt::Key_Home}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_Left}, {Qt::Key_Right}}),
         "Bass", 0},
        {"cut", keys({ctrlA, {Qt::Key_X, Qt::ControlModifier}}), "", 1},
        {"Shift+Delete", keys({shiftLeft, {Qt::Key_Delete, Qt::ShiftModifier}}), "Bas", 1},
        {"paste", keys({{Qt::Key_V, Qt::ControlModifier}}), "Bassclip", 1},
        {"Delete of a selection", keys({shiftLeft, {Qt::Key_Delete}}), "Bas", 1},
        {"undo with nothing done", keys({{Qt::Key_Z, Qt::ControlModifier}}), "Bass", 0},
        {"BackSpace, then undo", keys({{Qt::Key_Backspace}, {Qt::Key_Z, Qt::ControlModifier}}), "Bass", 2},
        // Typing one more byte than the limit leaves room for is refused,
        // the selection it would replace stays.
        {"a double-byte character at the limit",
         [&] {
             dlg.scrolling.SetLimitText(4);
             Press({shiftLeft});
             apptest::TypeText("高");
         },
         "Bass", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clipboard.text = "clip";
        dlg.scrolling.SetWindowText("Bass");
        EXPECT_FALSE(dlg.scrolling.GetModify());
        Click(dlg.scrolling, {Box(dlg.scrolling).width() - 3, 5});
        ASSERT_EQ(Sel(dlg.scrolling), std::make_pair(4, 4));
        dlg.changes = dlg.updates = 0;
        c.act();
        EXPECT_EQ(dlg.scrolling.GetWindowText(), c.text);
        EXPECT_EQ(dlg.changes, c.changes);
        EXPECT_EQ(dlg.updates, c.changes);
        EXPECT_EQ(dlg.scrolling.GetModify(), c.changes > 0);
        Leave();
    }
    EXPECT_EQ(Sel(dlg.scrolling), std::make_pair(3, 4)) << "the refused character's selection";
    dlg.changes = dlg.updates = 0;
    dlg.scrolling.SetWindowText("Mid");
    EXPECT_EQ(dlg.changes, 0) << "the program's text is no user change";
    EXPECT_EQ(dlg.updates, 1);
}

TEST_F(EditTest, AReadOnlyEditCopiesAndChangesNothing) {
    dlg.scrolling.SetWindowText("Bass");
    dlg.scrolling.SetReadOnly(TRUE);
    Click(dlg.scrolling, {3, 5});
    Press({{Qt::Key_A, Qt::ControlModifier},
           {Qt::Key_V, Qt::ControlModifier},
           {Qt::Key_Insert, Qt::ShiftModifier}});
    EXPECT_EQ(clipboard.text, "clip");
    Press({{Qt::Key_X, Qt::ControlModifier},
           {Qt::Key_Backspace},
           {Qt::Key_Delete},
           {Qt::Key_Delete, Qt::ShiftModifier},
           {Qt::Key_Z, Qt::ControlModifier}});
    apptest::TypeText("q");
    EXPECT_EQ(dlg.scrolling.GetWindowText(), "Bass");
    EXPECT_EQ(dlg.changes, 0);
    EXPECT_FALSE(dlg.scrolling.GetModify());
    EXPECT_EQ(clipboard.text, "Bass") << "cut and copy still copy";
}

// A paste takes the clipboard's first line as its characters would be
// typed, control characters apart, through the edit's own rule (ES_NUMBER
// takes digits alone), and as much of it as the limit leaves room for: a
// character outside the basic plane, two units of text, goes whole or not
// at all.
TEST_F(EditTest, APasteTakesTheFirstLineAsTypedUpToTheLimit) {
    dlg.fixed.ModifyStyle(0, ES_NUMBER);
    const std::string longText = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i)
            t += "高";
        return t;
    }();
    struct Case {
        CEdit& edit;
        UINT limit;
        std::string pasted;
        const char* text;
    };
    const Case cases[] = {
        {dlg.scrolling, 5, "😀😀", "ab😀"},
        {dlg.scrolling, 7, longText, "ab高高"},
        {dlg.scrolling, 30000,
         "a\tb\x01"
         "c\x7f\r\nd",
         "ababc"},
        {dlg.fixed, 30000, "1a2-3²", "ab123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Click(c.edit, {3, 5});
        c.edit.SetLimitText(c.limit);
        c.edit.SetWindowText("ab");
        clipboard.text = c.pasted;
        Press({{Qt::Key_V, Qt::ControlModifier}});
        EXPECT_EQ(c.edit.GetWindowText(), c.text);
        EXPECT_EQ(Sel(c.edit), std::make_pair(int(QString::fromUtf8(c.text).size()),
                                              int(QString::fromUtf8(c.text).size())));
    }
}

TEST_F(EditTest, TheMouseSelects) {
    CEdit& e = dlg.scrolling;
    e.SetWindowText("Bass Mid");
    const QRect ink = Ink(e);
    const int right = Box(e).width() - 3;
    Click(e, {right, 5});
    EXPECT_EQ(Sel(e), std::make_pair(8, 8)) << "a click past the text's end";
    Click(e, {1, 5}, Qt::ShiftModifier);
    EXPECT_EQ(Sel(e), std::make_pair(0, 8)) << "Shift+click extends";

    Drag(e, {right, 5}, {1, 5});
    EXPECT_EQ(Sel(e), std::make_pair(0, 8)) << "a drag selects";
    Press({{Qt::Key_Right, Qt::ShiftModifier}});
    EXPECT_EQ(Sel(e), std::make_pair(1, 8)) << "dragged leftwards, the caret is at the left";

    // Two clicks in quick succession on a word select it.
    for (const auto& [x, word] : {std::pair{ink.right() - 2, std::pair{5, 8}}, {ink.left() + 2, {0, 4}}}) {
        QTest::mouseClick(Widget(e), Qt::LeftButton, Qt::NoModifier, {x, 5});
        QTest::mouseClick(Widget(e), Qt::LeftButton, Qt::NoModifier, {x, 5});
        EXPECT_EQ(Sel(e), word) << x;
        clock.Advance(1000);
    }

    // A drag past the box's side goes on selecting what is scrolled in.
    Leave();
    e.SetWindowText(kPath);
    Drag(e, {1, 5}, {right + 2000, 5});
    EXPECT_EQ(Sel(e), std::make_pair(0, int(CString(kPath).size())));
}

TEST_F(EditTest, TheCaretAndTheSelectionShowOnlyWhileTheEditHasTheFocus) {
    CEdit& e = dlg.scrolling;
    const std::size_t timers = clock.TimerCount();
    e.SetWindowText("Bass");
    const QRect ink = Ink(e);
    const QImage unfocused = apptest::LookAt(e);
    Click(e, {Box(e).width() - 3, 5});

    QImage lit;
    const QRect caret = apptest::Blink(e, clock, &lit);
    ASSERT_FALSE(caret.isEmpty()) << "no caret blinks";
    EXPECT_LE(caret.width(), 2);
    EXPECT_GE(caret.height(), ink.height());
    EXPECT_GT(caret.left(), ink.right()) << "the caret is after the text";
    EXPECT_NE(lit.copy(caret), unfocused.copy(caret)) << "the caret was lit first";
    EXPECT_EQ(apptest::Blink(e, clock), caret) << "and blinks on";
    ASSERT_EQ(apptest::Blink(e, clock), caret);
    ASSERT_NE(apptest::LookAt(e), lit);
    // A key lights it at once, even one that moves nothing.
    Press({{Qt::Key_End}});
    EXPECT_EQ(apptest::LookAt(e), lit);

    // The selection in the desktop's highlight colours.
    Press({{Qt::Key_A, Qt::ControlModifier}});
    const QImage selected = apptest::LookAt(e);
    auto count = [&](COLORREF c) {
        int n = 0;
        for (int y = 0; y < selected.height(); ++y)
            for (int x = 0; x < selected.width(); ++x)
                n += selected.pixel(x, y) == qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        return n;
    };
    EXPECT_GT(count(GetSysColor(COLOR_HIGHLIGHT)), ink.width() * ink.height() / 4);
    EXPECT_GT(count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 0) << "the selected text";
    apptest::SaveZoomed(selected, 4, "edit_selection.png");

    Leave();
    EXPECT_EQ(apptest::LookAt(e), unfocused) << "no caret, no selection";
    EXPECT_TRUE(apptest::Blink(e, clock).isEmpty());
    EXPECT_EQ(clock.TimerCount(), timers) << "the blink stopped";

    // An edit that goes while its caret blinks leaves nothing ticking.
    Click(e, {3, 5});
    ASSERT_FALSE(apptest::Blink(e, clock).isEmpty());
    dlg.DestroyWindow();
    EXPECT_EQ(clock.TimerCount(), timers);
    clock.Advance(5000);
}

TEST_F(EditTest, ATextWiderThanTheBoxScrollsSidewaysToKeepTheCaretInView) {
    CEdit& e = dlg.scrolling;
    e.SetWindowText(kPath);
    const QImage fromStart = apptest::LookAt(e);
    Click(e, {3, 5});
    Press({{Qt::Key_Home}});
    const QImage home = apptest::LookAt(e);
    EXPECT_LE(apptest::Difference(home, fromStart).width(), 2) << "at the start only the caret is new";

    Press({{Qt::Key_End}});
    const QImage end = apptest::LookAt(e);
    EXPECT_GT(apptest::Difference(end, fromStart).width(), Box(e).width() / 2) << "the end scrolled in";
    const QRect caret = apptest::Blink(e, clock);
    EXPECT_TRUE(Box(e).adjusted(1, 1, -1, -1).contains(caret)) << "the caret inside the box";

    // Back to the start by single steps: the text scrolls back as the caret
    // passes the left side.
    for (std::size_t i = 0; i < CString(kPath).size(); ++i)
        Press({{Qt::Key_Left}});
    EXPECT_EQ(apptest::LookAt(e), home);

    // Each character typed past the box's width shows.
    e.SetWindowText("");
    for (const char c : CString(kPath)) {
        const QImage before = apptest::LookAt(e);
        apptest::TypeText(CString(1, c).c_str());
        EXPECT_NE(apptest::LookAt(e), before) << c;
    }
    EXPECT_EQ(e.GetWindowText(), kPath);
    EXPECT_EQ(apptest::LookAt(e), end);
    apptest::SaveZoomed(end, 4, "edit_scrolled_end.png");

    // Without ES_AUTOHSCROLL the box keeps showing the text's start.
    dlg.fixed.SetWindowText(kPath);
    const QImage fixedStart = apptest::LookAt(dlg.fixed);
    Click(dlg.fixed, {3, 5});
    Press({{Qt::Key_End}});
    EXPECT_LE(apptest::Difference(apptest::LookAt(dlg.fixed), fixedStart).width(), 2);
}

} // namespace
