// Where the keys are when each of the program's dialogs opens, as a person
// opens it in the running program: the control the dialog manager gives the
// focus to for the answer of the dialog's own set-up, and an edit's text
// selected by it, so that typing replaces it.

#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "model/DataDefine.h"
#include "pages/input/InputNoise.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using apptest::AppFixture;

class FirstFocus : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        for (int p = 1; p <= kPresetCount; ++p)
            StringToBytesZ(g_PresetImages[p - 1], kPresetNameSize, ("Name" + std::to_string(p)).c_str());
    }

    // What has the keys in the dialog running now: the control's id (0:
    // the dialog itself or nothing in it) and, for an edit, its selected
    // part and its whole text.
    struct Seen {
        int id = -1;
        bool edit = false;
        CString selected;
        CString text;
    };
    static Seen SeenIn(CDialog& d) {
        Seen seen;
        CWnd* focus = CWnd::GetFocus();
        if (!focus || (focus != &d && !d.IsChild(focus)))
            return seen;
        seen.id = focus == &d ? 0 : focus->GetDlgCtrlID();
        seen.edit = (focus->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) != 0;
        if (seen.edit) {
            int start = 0, end = 0;
            focus->SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end));
            const QString text = QString::fromStdString(focus->GetWindowText());
            seen.selected = text.mid(start, end - start).toStdString();
            seen.text = text.toStdString();
        }
        return seen;
    }
    // Runs `look` in the next modal dialog once it has opened, then ends it.
    static void Inside(std::function<void(CDialog&)> look) {
        apptest::WhenOpen<CDialog>([look = std::move(look)](CDialog& d) {
            look(d);
            if (CDialog::ActiveModal() == &d)
                d.EndDialog(IDCANCEL);
        });
    }
    void Command(UINT command) { View()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }
};

// A row per dialog: the control that has the keys once it is open (0: the
// dialog itself) and, for an edit, that its whole text is selected.
TEST_F(FirstFocus, EachDialogOpensWithTheKeysWhereTheDesktopPutsThem) {
    using Look = std::function<void(CDialog&)>;
    struct Row {
        const char* dialog;
        std::function<void(const Look&)> open;
        int focus;
        bool edit;
    };
    auto command = [this](UINT id) {
        return [this, id](const Look& look) {
            Inside(look);
            Command(id);
        };
    };
    // The preset dialog's action on row 4 opens the prompt or the question
    // over it.
    auto overPresets = [this](UINT id) {
        return [this, id](const Look& look) {
            apptest::WhenOpen<CProgramDlg>([look](CProgramDlg& presets) {
                CRect cell;
                presets.m_grid.GetCellRect(4, 1, &cell);
                apptest::ClickAt(presets.m_grid, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
                Inside(look);
                presets.SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0);
                presets.EndDialog(IDCANCEL);
            });
            Command(id);
        };
    };
    const Row rows[] = {
        {"preset dialog", command(720), 2724, false},
        {"name prompt", overPresets(721), 2726, true},
        {"delete question",
         [&](const Look& look) {
             boxes.reset(); // the program's own box
             overPresets(722)(look);
             boxes = std::make_unique<platform::RecordingMessageBox>();
         },
         IDOK, false},
        {"factory restore", command(32779), IDOK, false},
        {"output map", command(1415), IDOK, false},
        // No tab stop of its own; its hidden panels do not keep the keys.
        {"mixer", command(2823), 0, false},
        {"phase",
         [this](const Look& look) {
             Inside(look);
             View()->GetStrip(0).SendMessage(WM_COMMAND, MAKEWPARAM(2825, BN_CLICKED), 0);
         },
         2806, true},
        {"about", command(731), 1874, false},
        {"firmware update",
         [&](const Look& look) {
             g_strHexFile = "/home/user/update.hex";
             command(727)(look);
         },
         1882, true},
        {"noise gate",
         [this](const Look& look) {
             // Shown as the view shows it: no parent, the view handed over.
             Inside(look);
             CInputNoise noise;
             noise.m_pView = &View()->GetLink();
             noise.DoModal();
         },
         2818, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        Seen seen;
        bool opened = false;
        row.open([&](CDialog& d) {
            opened = true;
            seen = SeenIn(d);
        });
        Pump();
        ASSERT_TRUE(opened);
        EXPECT_EQ(seen.id, row.focus);
        EXPECT_EQ(seen.edit, row.edit);
        if (row.edit) {
            EXPECT_FALSE(seen.text.empty());
            EXPECT_EQ(seen.selected, seen.text);
        }
    }
}

// Keys typed before any click: outputs 9-12's strips stay hidden until a
// processor's data arrive, and none of them takes what is typed.
TEST_F(FirstFocus, TheMainWindowStartsWithTheKeysWhereTheyCanBeSeen) {
    // The form has no tab stop of its own: it keeps them.
    EXPECT_EQ(CWnd::GetFocus(), View());
    const int gain = View()->m_pData->GetOutput(11)->GetGain();
    const CString shown = View()->GetStrip(11).m_editGain.GetWindowText();
    // What an edit shows cleared, a cut typed and taken.
    apptest::Press(std::vector<apptest::Stroke>(8, {Qt::Key_Backspace}));
    apptest::TypeText("-7");
    apptest::Press({apptest::kEnter});
    Pump();
    EXPECT_EQ(View()->m_pData->GetOutput(11)->GetGain(), gain);
    EXPECT_EQ(View()->GetStrip(11).m_editGain.GetWindowText(), shown);
}

// PRESET > Save As Machine Preset, a double click on preset 4: the first
// key typed replaces the old name.
TEST_F(FirstFocus, TheNamePromptFromTheMenuTakesATypedNameInPlaceOfTheOldOne) {
    View()->GetLink().m_bConnected = 1; // the device preset items answer only with a link
    apptest::MenuChoice choice(apptest::kSaveAsMachinePresetItem);
    CString typed;
    bool prompted = false;
    apptest::WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
        apptest::WhenOpen<CSaveDlg>([&](CSaveDlg& prompt) {
            prompted = true;
            EXPECT_EQ(prompt.m_editName.GetWindowText(), "Name4");
            apptest::TypeText("X");
            typed = prompt.m_editName.GetWindowText();
            apptest::Press({apptest::kEscape});
        });
        CRect cell;
        presets.m_grid.GetCellRect(4, 1, &cell);
        const QPoint at(cell.CenterPoint().x, cell.CenterPoint().y);
        apptest::ClickAt(presets.m_grid, at);
        apptest::ClickAt(presets.m_grid, at);
        presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    apptest::ClickAt(*View()->GetDlgItem(int(apptest::kPresetMenuButton)), {3, 3});
    Pump();
    View()->GetLink().m_bConnected = 0;
    EXPECT_TRUE(prompted);
    EXPECT_EQ(typed, "X");
    EXPECT_EQ(BytesToString(g_PresetImages[3], kPresetNameSize), "Name4");
}

} // namespace
