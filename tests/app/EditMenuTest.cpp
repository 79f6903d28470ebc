// The right-button menu of the program's edits, as a person opens it with a
// real right click on a band value of the main window: which items it
// enables in each state of the edit, what a pick does, the real menu's keys
// and its look in both languages.

#include "pages/output/OutputDlg.h"
#include "platform/win/Edit.h"
#include "platform/win/Menu.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/QtInput.h"
#include "tests/app/TestClipboard.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <vector>

namespace {

using apptest::Press;
using apptest::Stroke;

// The menu's commands in their order, separators apart.
constexpr UINT kUndo = WM_UNDO, kCut = WM_CUT, kCopy = WM_COPY, kPaste = WM_PASTE, kDelete = WM_CLEAR,
               kSelectAll = EM_SETSEL;
const std::vector<UINT> kCommands = {kUndo, 0, kCut, kCopy, kPaste, kDelete, 0, kSelectAll};

// Notes what a menu offered and picks `choose`, as a click on it would.
class RecordingTracker final : public platform::win::PopupMenuTracker {
public:
    RecordingTracker() { m_previous = platform::win::InstallPopupMenuTracker(this); }
    ~RecordingTracker() override { platform::win::InstallPopupMenuTracker(m_previous); }

    UINT Track(const platform::win::MenuData& menu, POINT, UINT, HWND owner) override {
        ++shown;
        this->owner = owner;
        ids.clear();
        enabled.clear();
        for (const auto& item : menu.items) {
            ids.push_back(item.state & MF_SEPARATOR ? 0 : item.id);
            if (!(item.state & MF_SEPARATOR))
                enabled.push_back((item.state & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        return choose;
    }

    int shown = 0;
    HWND owner = nullptr;
    std::vector<UINT> ids;
    std::vector<bool> enabled; // the six items, separators apart
    UINT choose = 0;

private:
    platform::win::PopupMenuTracker* m_previous = nullptr;
};

class EditMenu : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    CEdit& Band() { return View()->GetOutputPage().m_editFreq[4]; }
    static QWidget* Widget(CWnd& w) { return platform::win::Window::From(w.GetSafeHwnd())->widget; }
    // A right click at the edit's left, away from where its caret stands.
    void RightClick(CWnd& w) {
        clock->Advance(1000); // no double click
        QTest::mouseClick(Widget(w), Qt::RightButton, Qt::NoModifier, {3, 5});
        Pump();
    }
    // The edit focused with `text`, the caret at its end, nothing to undo.
    void Focus(CEdit& e, const char* text) {
        clock->Advance(1000);
        apptest::ClickAt(e, {5, 5});
        ASSERT_EQ(::GetFocus(), e.GetSafeHwnd());
        e.SetWindowText(text);
        Press({{Qt::Key_End}});
    }
    static std::pair<int, int> Sel(CEdit& e) {
        int start = -1, end = -1;
        e.GetSel(start, end);
        return {start, end};
    }

    apptest::TestClipboard clipboard;
};

TEST_F(EditMenu, EachItemIsEnabledWhenItWouldChangeSomething) {
    RecordingTracker tracker;
    const Stroke shiftLeft{Qt::Key_Left, Qt::ShiftModifier};
    struct Case {
        const char* state;
        std::function<void()> set;
        const char* clipboard;
        std::vector<bool> enabled; // Undo, Cut, Copy, Paste, Delete, Select All
    };
    const Case cases[] = {
        {"caret at the end, nothing to undo", [] {}, "", {0, 0, 0, 0, 0, 1}},
        {"all selected, text on the clipboard",
         [] {
             Press({{Qt::Key_A, Qt::ControlModifier}});
         },
         "clip",
         {0, 1, 1, 1, 1, 0}},
        {"typed, part selected",
         [&] {
             apptest::TypeText("5");
             Press({shiftLeft});
         },
         "clip",
         {1, 1, 1, 1, 1, 1}},
        {"empty", [&] { Band().SetWindowText(""); }, "clip", {0, 0, 0, 1, 0, 0}},
        {"read-only after typing, part selected",
         [&] {
             apptest::TypeText("5");
             Press({shiftLeft});
             Band().SetReadOnly(TRUE);
         },
         "clip",
         {0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Band().SetReadOnly(FALSE);
        Focus(Band(), "1000");
        c.set();
        clipboard.text = c.clipboard;
        const auto sel = Sel(Band());
        const CString text = Band().GetWindowText();
        const int shown = tracker.shown;
        RightClick(Band());
        ASSERT_EQ(tracker.shown, shown + 1);
        EXPECT_EQ(tracker.owner, Band().GetSafeHwnd());
        EXPECT_EQ(tracker.ids, kCommands);
        EXPECT_EQ(tracker.enabled, c.enabled);
        // Nothing picked: the edit is as it was, and keeps the focus.
        EXPECT_EQ(Sel(Band()), sel) << "the right click moved the caret or the selection";
        EXPECT_EQ(Band().GetWindowText(), text);
        EXPECT_EQ(::GetFocus(), Band().GetSafeHwnd());
    }
    Band().SetReadOnly(FALSE);

    // An edit without the focus takes it, as its keys act where it has it.
    apptest::ClickAt(View()->GetOutputPage().m_editFreq[3], {5, 5});
    RightClick(Band());
    EXPECT_EQ(::GetFocus(), Band().GetSafeHwnd());
}

TEST_F(EditMenu, APickActsOnTheSelection) {
    RecordingTracker tracker;
    struct Case {
        UINT pick;
        const char* text;
        std::pair<int, int> sel;
        const char* clipboard;
    };
    // "1000" typed as "100" and "0", the last two characters selected, "25"
    // on the clipboard.
    const Case cases[] = {
        {kUndo, "100", {3, 3}, "25"},   {kCut, "10", {2, 2}, "00"},    {kCopy, "1000", {2, 4}, "00"},
        {kPaste, "1025", {4, 4}, "25"}, {kDelete, "10", {2, 2}, "25"}, {kSelectAll, "1000", {0, 4}, "25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        Focus(Band(), "100");
        apptest::TypeText("0");
        Press({{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}});
        clipboard.text = "25";
        tracker.choose = c.pick;
        RightClick(Band());
        EXPECT_EQ(Band().GetWindowText(), c.text);
        EXPECT_EQ(Sel(Band()), c.sel);
        EXPECT_EQ(clipboard.text, c.clipboard);
        EXPECT_EQ(::GetFocus(), Band().GetSafeHwnd());
    }

    // Shift+F10 opens the same menu from the keyboard.
    tracker.choose = kDelete;
    Focus(Band(), "1000");
    Press({{Qt::Key_Home, Qt::ShiftModifier}});
    const int shown = tracker.shown;
    Press({{Qt::Key_F10, Qt::ShiftModifier}});
    EXPECT_EQ(tracker.shown, shown + 1);
    EXPECT_EQ(Band().GetWindowText(), "");
}

// The program's own menu, driven by its keys: Escape closes it and leaves
// the edit as it was; a mnemonic picks its item.  Seen in both languages.
TEST_F(EditMenu, TheRealMenuInBothLanguages) {
    struct Case {
        bool chinese;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {false, {"&Undo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "", "Select &All"}},
        {true, {"撤销(&U)", "", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "", "全选(&A)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        if (g_bChinese != int(c.chinese)) {
            View()->SendMessage(WM_COMMAND, MAKEWPARAM(729, 0), 0);
            Pump();
        }
        ASSERT_EQ(g_bChinese, int(c.chinese));
        Focus(Band(), "1000");
        Press({{Qt::Key_Left, Qt::ShiftModifier}});
        clipboard.text = "5";

        // Each key goes to the menu once it shows; the step ends whatever
        // it found, so no menu is left running.
        std::vector<QString> texts;
        int menus = 0;
        auto answer = [&](Qt::Key key, bool look) {
            apptest::WhenMenuOpen([&, key, look](QMenu& menu) {
                ++menus;
                if (look) {
                    texts.clear();
                    for (QAction* a : menu.actions())
                        texts.push_back(a->isSeparator() ? QString() : a->text());
                    menu.grab().save(
                        QDir(QCoreApplication::applicationDirPath() + "/..")
                            .absoluteFilePath(c.chinese ? "edit_menu_zh.png" : "edit_menu_en.png"));
                }
                QTest::keyClick(&menu, key);
            });
        };

        answer(Qt::Key_Escape, true);
        RightClick(Band());
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(::GetFocus(), Band().GetSafeHwnd());
        EXPECT_EQ(Sel(Band()), std::make_pair(3, 4));
        EXPECT_EQ(Band().GetWindowText(), "1000");

        answer(Qt::Key_P, false);
        RightClick(Band());
        EXPECT_EQ(menus, 2);
        EXPECT_EQ(Band().GetWindowText(), "1005") << "the mnemonic pastes";
        EXPECT_EQ(::GetFocus(), Band().GetSafeHwnd());
    }
}

} // namespace
