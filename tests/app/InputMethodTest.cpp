// The desktop's input method on the program's own edits, through Qt's own
// input method events and queries on the host widgets, as Qt's input
// context sends them: what each edit does with committed text, a key after
// the input method went away, what Qt learns of where the caret is, and the
// composition committed when the keys move on.

#include "platform/win/InputMethod.h"
#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "app/UpgradeDlg.h"
#include "pages/output/OutputDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/EditSight.h"
#include "tests/app/QtInput.h"

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using apptest::Press;
using apptest::WhenOpen;

class InputMethod : public apptest::AppFixture {
protected:
    // Where Qt's input context sends its events: the focus widget of the
    // window with the keys.
    static QWidget* FocusObject() {
        QWidget* top = apptest::KeyboardWindow();
        return top && top->focusWidget() ? top->focusWidget() : top;
    }
    static void Compose(const QString& commit, const QString& composing = {}) {
        QList<QInputMethodEvent::Attribute> attributes;
        if (!composing.isEmpty())
            attributes.append({QInputMethodEvent::Cursor, int(composing.size()), 1});
        QInputMethodEvent e(composing, attributes);
        e.setCommitString(commit);
        if (QWidget* to = FocusObject())
            QApplication::sendEvent(to, &e);
    }
    static QVariant Query(Qt::InputMethodQuery query) {
        QInputMethodQueryEvent e(query);
        if (QWidget* to = FocusObject())
            QApplication::sendEvent(to, &e);
        return e.value(query);
    }

    void Command(UINT command) { View()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }
    // `step` in the firmware update, its path edit with the keys.
    void InFirmwareUpdate(const std::function<void(CUpgradeDlg&, CWnd&)>& step) {
        g_strHexFile = "/fw/";
        bool ran = false;
        WhenOpen<CUpgradeDlg>([&](CUpgradeDlg& d) {
            ran = true;
            step(d, *d.GetDlgItem(CUpgradeDlg::kPathEdit));
            if (CDialog::ActiveModal() == &d)
                d.EndDialog(IDCANCEL);
        });
        Command(727);
        Pump();
        EXPECT_TRUE(ran);
    }
    // `step` in the name prompt over the preset dialog, which is ended
    // after the step unless `end` is false.
    void InNamePrompt(const std::function<void(CSaveDlg&, CWnd&)>& step, bool end = true) {
        bool ran = false;
        WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
            CRect cell;
            presets.m_grid.GetCellRect(2, 1, &cell);
            apptest::ClickAt(presets.m_grid, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
            WhenOpen<CSaveDlg>([&](CSaveDlg& prompt) {
                ran = true;
                step(prompt, prompt.m_editName);
                if (end && CDialog::ActiveModal() == &prompt)
                    prompt.EndDialog(IDCANCEL);
            });
            presets.SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0);
            presets.EndDialog(IDCANCEL);
        });
        Command(721);
        Pump();
        EXPECT_TRUE(ran);
    }
    // The edit with the keys, its caret at the end of `text`.
    static void Begin(CWnd& edit, const char* text) {
        ASSERT_EQ(::GetFocus(), edit.GetSafeHwnd());
        edit.SetWindowText(text);
        Press({{Qt::Key_End}});
    }
};

// Committed text is typed: each edit's own filter decides, as for the keys.
TEST_F(InputMethod, CommittedTextReachesEachEditAsTypedCharacters) {
    struct Row {
        const char* edit;
        bool namePrompt;
        const char* commit;
        const char* text; // after "ab" and the commit
    };
    const Row rows[] = {
        {"firmware path", false, "你好.bin", "ab你好.bin"},
        {"firmware path", false, "é", "abé"},
        // A name takes single-byte characters only, and none that GBK,
        // which stores it, cannot encode (a dead key or Compose commits
        // them).
        {"name prompt", true, "你c好", "abc"},
        {"name prompt", true, "é", "ab"},
        {"name prompt", true, "xôy", "abxy"},
        {"name prompt", true, "çñ", "ab"},
        {"name prompt", true, "\xF0\x9D\x84\x9E!", "ab!"},
    };
    ASSERT_TRUE(Start());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.edit) + " " + row.commit);
        CString text;
        auto step = [&](CDialog&, CWnd& edit) {
            Begin(edit, "ab");
            Compose(QString::fromUtf8(row.commit));
            text = edit.GetWindowText();
        };
        if (row.namePrompt)
            InNamePrompt(step);
        else
            InFirmwareUpdate(step);
        EXPECT_EQ(text, row.text);
    }
}

// A composition shows in the edit, whose text waits for the commit.  An
// input method that composes takes every key of it: a key reaching the
// edit while a composition shows says the input method went away (ended or
// started again), and the key is the edit's and its dialog's again, or a
// prompt could be neither confirmed nor closed by keys.
TEST_F(InputMethod, ACompositionShowsUntilItsCommitAndAKeyAfterTheInputMethodWentActs) {
    ASSERT_TRUE(Start());
    bool shown = false, undrawn = false;
    CString composing, committed, left;
    std::shared_ptr<bool> openAfterEscape;
    InNamePrompt(
        [&](CSaveDlg& prompt, CWnd& edit) {
            Begin(edit, "Bass");
            const QImage before = apptest::LookAt(edit);
            Compose({}, "ni hao");
            shown = apptest::LookAt(edit) != before;
            composing = edit.GetWindowText();
            Compose(" 2");
            committed = edit.GetWindowText();
            const QImage plain = apptest::LookAt(edit);
            Compose({}, "xyz");
            openAfterEscape = apptest::PressInto(prompt, {apptest::kEscape});
            undrawn = apptest::LookAt(edit) == plain;
            left = edit.GetWindowText();
        },
        false);
    EXPECT_TRUE(shown) << "the composition shows";
    EXPECT_EQ(composing, "Bass");
    EXPECT_EQ(committed, "Bass 2");
    EXPECT_TRUE(undrawn) << "the composition stays drawn";
    EXPECT_EQ(left, "Bass 2") << "what was composed is typed";
    ASSERT_TRUE(openAfterEscape);
    EXPECT_FALSE(*openAfterEscape) << "Escape left the prompt open";
}

// The input method is on for an edit one can type in only, and its window
// of candidates goes where the caret blinks.
TEST_F(InputMethod, QtLearnsWhetherTheControlWithTheKeysTakesTextAndWhereItsCaretIs) {
    ASSERT_TRUE(Start());
    clock->HoldSleepsFrom(1000);
    InFirmwareUpdate([&](CUpgradeDlg& d, CWnd& edit) {
        Begin(edit, "/fw/");
        EXPECT_EQ(Query(Qt::ImEnabled), QVariant(true));
        const QRect caret = apptest::Blink(edit, *clock);
        ASSERT_FALSE(caret.isEmpty());
        const auto* record = platform::win::Window::From(edit.GetSafeHwnd());
        const QPoint host = FocusObject()->mapFromGlobal(record->widget->mapToGlobal(caret.topLeft()));
        const QRect asked = Query(Qt::ImCursorRectangle).toRect();
        EXPECT_EQ(asked.topLeft(), host);
        EXPECT_EQ(asked.height(), caret.height());

        d.GetDlgItem(CUpgradeDlg::kUpdateButton)->SetFocus();
        EXPECT_EQ(Query(Qt::ImEnabled), QVariant(false)) << "a button";
    });
    View()->GetOutputPage().m_editFreq[0].SetFocus();
    EXPECT_EQ(Query(Qt::ImEnabled), QVariant(true)) << "a band value";
    View()->SetFocus();
    EXPECT_EQ(Query(Qt::ImEnabled), QVariant(false)) << "the view";
}

// The keys moving on leave the composition to the input method, which
// commits it to the edit it shows in: the edit never types it itself, and
// where no input method answers (none here) nothing is typed.
TEST_F(InputMethod, TheKeysMovingOnTypeNoCompositionNoInputMethodCommits) {
    ASSERT_TRUE(Start());
    CNumEdit& first = View()->GetOutputPage().m_editFreq[0];
    CNumEdit& second = View()->GetOutputPage().m_editFreq[1];
    apptest::ClickAt(first, {5, 5});
    Begin(first, "1");
    const CString other = second.GetWindowText();
    Compose({}, "23");
    apptest::ClickAt(second, {5, 5});
    ASSERT_EQ(::GetFocus(), second.GetSafeHwnd());
    EXPECT_EQ(first.GetWindowText(), "1");
    EXPECT_EQ(second.GetWindowText(), other);
    apptest::ClickAt(first, {5, 5});
    EXPECT_TRUE(platform::win::CompositionOf(first.GetSafeHwnd()).text.isEmpty()) << "drawn again";
}

} // namespace
