// The dialog manager's keys on a dialog with labels, an edit, a group of
// radio buttons, a check box and push buttons, through Qt's own key events:
// Tab and Shift+Tab, the arrows within a group, the default look that follows
// the focus, Space held and let go, and Alt with an underlined letter.

#include "TestResources.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"
#include "tests/app/DialogSteps.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using apptest::kBackTab;
using apptest::kTab;
using apptest::Press;
using apptest::Stroke;

constexpr UINT kTemplate = 9701;
constexpr const char* kSource =
    "DIALOG 9701 0 0 230 120\n"
    "STYLE WS_POPUP|WS_CAPTION\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL 10 Static WS_CHILD|WS_VISIBLE 5 7 40 10 \"&Name:\"\n"
    "CONTROL 11 Edit WS_CHILD|WS_VISIBLE|WS_TABSTOP|WS_BORDER 50 5 80 12 \"\"\n"
    "CONTROL 12 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP|WS_DISABLED 140 5 40 14 \"Off\"\n"
    "CONTROL 13 Edit WS_CHILD|WS_TABSTOP|WS_BORDER 50 20 80 12 \"\"\n"
    "CONTROL 20 Button WS_CHILD|WS_VISIBLE|WS_GROUP|WS_TABSTOP|BS_AUTORADIOBUTTON 5 40 60 10 \"&Left\"\n"
    "CONTROL 21 Button WS_CHILD|WS_VISIBLE|BS_AUTORADIOBUTTON 5 52 60 10 \"&Right\"\n"
    "CONTROL 22 Button WS_CHILD|WS_VISIBLE|BS_AUTORADIOBUTTON 5 64 60 10 \"&Both\"\n"
    "CONTROL 30 Button WS_CHILD|WS_VISIBLE|WS_GROUP|WS_TABSTOP|BS_AUTOCHECKBOX 80 40 60 10 \"Lou&d\"\n"
    "CONTROL 1 Button WS_CHILD|WS_VISIBLE|WS_GROUP|WS_TABSTOP|BS_DEFPUSHBUTTON 20 95 50 14 \"OK\"\n"
    "CONTROL 2 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP 80 95 50 14 \"Cancel\"\n"
    "CONTROL 3 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP 140 95 50 14 \"&Apply\"\n";

class DialogManager : public ::testing::Test {
protected:
    void SetUp() override {
        res.AddDialog(kTemplate, kSource);
        ASSERT_TRUE(dlg.Create(kTemplate));
        dlg.ShowWindow(SW_SHOW);
        platform::PumpMessages();
    }
    int Focus() const {
        CWnd* f = CWnd::GetFocus();
        return f && f != &dlg ? f->GetDlgCtrlID() : 0;
    }
    // Tabs until `id` has the focus.
    void TabTo(int id) {
        for (int i = 0; i < 10 && Focus() != id; ++i)
            Press({kTab});
        ASSERT_EQ(Focus(), id);
    }
    // The selected part of edit `id`: its start and end.
    std::pair<int, int> Selection(int id) {
        const auto sel = std::uintptr_t(dlg.GetDlgItem(id)->SendMessage(EM_GETSEL));
        return {LOWORD(sel), HIWORD(sel)};
    }
    int Check(int id) { return int(dlg.GetDlgItem(id)->SendMessage(BM_GETCHECK)); }
    bool Pushed(int id) { return (dlg.GetDlgItem(id)->SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }
    static void Send(QEvent::Type type, const Stroke& s, bool repeat = false) {
        QKeyEvent e(type, s.key, s.modifiers, apptest::DesktopText(s), repeat);
        QApplication::sendEvent(apptest::KeyboardWindow(), &e);
    }
    // How button `id` shows itself: the default button's black frame, the
    // dotted focus rectangle four pixels inside.
    struct Look {
        bool framed;
        bool dotted;
    };
    Look LookOf(int id) {
        const QImage image = platform::win::RenderWindow(dlg.GetSafeHwnd());
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const QRgb face = image.pixel(r.left + 2, r.top + r.Height() / 2 + 3);
        return {image.pixel(r.left, r.top + r.Height() / 2) == qRgb(0, 0, 0),
                image.pixel(r.left + 4, r.top + 4) != face && image.pixel(r.left + 5, r.top + 4) == face};
    }

    // How much of check box `id`'s caption (right of its box) is black, in
    // percent.
    int BlackShare(int id) {
        const QImage image = platform::win::RenderWindow(dlg.GetSafeHwnd());
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        int black = 0, all = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left + 17; x < r.right; ++x, ++all)
                black += image.pixel(x, y) == qRgb(0, 0, 0);
        return all ? black * 100 / all : 100;
    }

    TestResources res;
    apptest::NotingDialog dlg;
};

TEST_F(DialogManager, TabWalksTheEnabledVisibleTabStopsInTemplateOrderAndSelectsAnEditsText) {
    ASSERT_EQ(Focus(), 11); // the first tab stop; the label is none
    dlg.GetDlgItem(11)->SetWindowText("Front");
    std::vector<int> forward, backward;
    for (int i = 0; i < 6; ++i) {
        Press({kTab});
        forward.push_back(Focus());
    }
    for (int i = 0; i < 6; ++i) {
        Press({kBackTab});
        backward.push_back(Focus());
    }
    // The disabled button and the hidden edit are passed over; only the
    // first of the radio buttons is a tab stop.
    EXPECT_EQ(forward, (std::vector<int>{20, 30, 1, 2, 3, 11}));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1, 30, 20, 11}));
    EXPECT_EQ(Selection(11), std::make_pair(0, 5));
    // A typed letter replaces the whole text.
    apptest::TypeText("R");
    EXPECT_EQ(dlg.GetDlgItem(11)->GetWindowText(), "R");
    EXPECT_TRUE(dlg.pressed.empty());
}

// A dialog whose set-up names its own focus and answers TRUE or FALSE.
class InitFocusDialog final : public CDialog {
public:
    InitFocusDialog(BOOL answer, int own) : m_answer(answer), m_own(own) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        GetDlgItem(11)->SetWindowText("Front");
        if (m_own)
            GetDlgItem(m_own)->SetFocus();
        return m_answer;
    }

private:
    BOOL m_answer;
    int m_own;
};

// TRUE: the first tab stop takes the keys, an edit with its whole text
// selected, whatever focus the set-up chose; FALSE: the set-up's focus
// stays, nothing selected for it.
TEST(DialogFirstFocus, FollowsTheSetUpsAnswer) {
    TestResources res;
    res.AddDialog(kTemplate, kSource);
    struct Case {
        BOOL answer;
        int own;
        int focus;
        std::pair<int, int> selection; // of edit 11
    };
    const Case cases[] = {
        {TRUE, 0, 11, {0, 5}},
        {TRUE, 30, 11, {0, 5}},
        {FALSE, 11, 11, {5, 5}},
        {FALSE, 30, 30, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.own);
        InitFocusDialog dlg(c.answer, c.own);
        ASSERT_TRUE(dlg.Create(kTemplate));
        dlg.ShowWindow(SW_SHOW);
        platform::PumpMessages();
        CWnd* focus = CWnd::GetFocus();
        EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, c.focus);
        const auto sel = std::uintptr_t(dlg.GetDlgItem(11)->SendMessage(EM_GETSEL));
        EXPECT_EQ(std::make_pair(int(LOWORD(sel)), int(HIWORD(sel))), c.selection);
        dlg.DestroyWindow();
    }
}

TEST_F(DialogManager, ArrowsWalkOneGroupAndChooseTheRadioButtonTheyReach) {
    TabTo(20);
    struct Step {
        Qt::Key key;
        int focus;
    };
    // The radio group wraps within itself; the push buttons form another.
    const Step steps[] = {
        {Qt::Key_Down, 21}, {Qt::Key_Down, 22}, {Qt::Key_Down, 20}, {Qt::Key_Up, 22}, {Qt::Key_Right, 20}};
    for (const Step& s : steps) {
        Press({{s.key}});
        EXPECT_EQ(Focus(), s.focus) << s.key;
        EXPECT_EQ(Check(s.focus), BST_CHECKED) << s.key;
    }
    EXPECT_EQ(Check(21) + Check(22), 0);
    TabTo(1);
    std::vector<int> seen;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        Press({{key}});
        seen.push_back(Focus());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 3}));
    // The edit keeps its arrows.
    TabTo(11);
    Press({{Qt::Key_Down}, {Qt::Key_Right}});
    EXPECT_EQ(Focus(), 11);
    // Each radio button chosen told the dialog; no push button was pressed.
    EXPECT_EQ(dlg.pressed, (std::vector<int>{21, 22, 20, 22, 20}));
}

TEST_F(DialogManager, TheFocusedPushButtonIsTheDefaultWhileItHasTheFocus) {
    struct Case {
        int focus;
        bool okFramed, cancelFramed, applyFramed;
        int enter;
    };
    const Case cases[] = {
        {11, true, false, false, IDOK}, // an edit: the dialog's default
        {1, true, false, false, IDOK},  {2, false, true, false, IDCANCEL},
        {3, false, false, true, 3},     {30, true, false, false, IDOK}, // a check box is no push button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        TabTo(c.focus);
        EXPECT_EQ(LookOf(IDOK).framed, c.okFramed);
        EXPECT_EQ(LookOf(IDCANCEL).framed, c.cancelFramed);
        EXPECT_EQ(LookOf(3).framed, c.applyFramed);
        for (int id : {IDOK, IDCANCEL, 3})
            EXPECT_EQ(LookOf(id).dotted, id == c.focus) << id;
        EXPECT_EQ(LOWORD(dlg.SendMessage(DM_GETDEFID)), IDOK);
        dlg.pressed.clear();
        Press({{Qt::Key_Return}});
        EXPECT_EQ(dlg.pressed, std::vector<int>{c.enter});
    }
}

TEST_F(DialogManager, SpaceHeldPressesAButtonOnceAtItsReleaseAndNotWhenTheFocusMovesOn) {
    TabTo(3);
    const Stroke space{Qt::Key_Space};
    Send(QEvent::KeyPress, space);
    EXPECT_TRUE(Pushed(3)) << "the press shows while the key is down";
    EXPECT_TRUE(dlg.pressed.empty());
    for (int i = 0; i < 3; ++i) {
        Send(QEvent::KeyRelease, space, true);
        Send(QEvent::KeyPress, space, true);
    }
    EXPECT_TRUE(dlg.pressed.empty());
    Send(QEvent::KeyRelease, space);
    EXPECT_FALSE(Pushed(3));
    EXPECT_EQ(dlg.pressed, std::vector<int>{3});

    // Tab while Space is down: the press ends without a click on either.
    dlg.pressed.clear();
    Send(QEvent::KeyPress, space);
    Press({kTab});
    Send(QEvent::KeyRelease, space);
    EXPECT_EQ(Focus(), 11);
    EXPECT_FALSE(Pushed(3));
    EXPECT_TRUE(dlg.pressed.empty());
}

TEST_F(DialogManager, AltWithAnUnderlinedLetterPressesItsButtonOrFocusesTheLabelledControl) {
    auto alt = [](Qt::Key key) { return Stroke{key, Qt::AltModifier}; };
    CWnd& name = *dlg.GetDlgItem(11);
    name.SetWindowText("Rear");
    TabTo(1);
    Press({alt(Qt::Key_N)});
    EXPECT_EQ(Focus(), 11) << "the label names the edit after it";
    EXPECT_EQ(Selection(11), std::make_pair(0, 4));
    // In the edit a plain letter types; with Alt it chooses.
    Press({{Qt::Key_A}});
    EXPECT_EQ(name.GetWindowText(), "a");
    Press({alt(Qt::Key_A)});
    EXPECT_EQ(dlg.pressed, std::vector<int>{3});
    EXPECT_EQ(name.GetWindowText(), "a");
    Press({alt(Qt::Key_B)});
    EXPECT_EQ(Focus(), 22);
    EXPECT_EQ(Check(22), BST_CHECKED);
    Press({alt(Qt::Key_D)});
    EXPECT_EQ(Focus(), 30);
    EXPECT_EQ(Check(30), BST_CHECKED);
    EXPECT_LT(BlackShare(30), 25) << "the checked box's caption lies on black";
    // On a button, which types nothing, the letter alone chooses.
    Press({{Qt::Key_R}});
    EXPECT_EQ(Focus(), 21);
    EXPECT_EQ(Check(21), BST_CHECKED);
    // A letter no caption carries does nothing.
    dlg.pressed.clear();
    Press({alt(Qt::Key_Z), {Qt::Key_Z}});
    EXPECT_EQ(Focus(), 21);
    EXPECT_TRUE(dlg.pressed.empty());
    EXPECT_TRUE(platform::win::RenderWindow(dlg.GetSafeHwnd())
                    .save(QDir(QCoreApplication::applicationDirPath() + "/..")
                              .absoluteFilePath("dialog_manager_mnemonics.png")));
}

} // namespace
