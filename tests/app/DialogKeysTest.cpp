// The keyboard of the program's dialogs as a person uses it, through Qt's own
// key events: the tab order of every dialog template and what Enter presses
// from each focus, the keys that choose a button in the prompts, and what
// the keys do in the running program where a dialog's own key handling
// meets the dialog manager's.  Pictures of the focus and the default button
// in both languages.

#include "app/INIT.h"
#include "app/MessageBox.h"
#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "model/DataDefine.h"
#include "pages/output/PhaseSettingDlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/QtInput.h"
#include "tests/app/ShellFixture.h"

#include <QFile>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using apptest::kBackTab;
using apptest::kEnter;
using apptest::kEscape;
using apptest::kRight;
using apptest::kSpace;
using apptest::kTab;
using apptest::NotingDialog;
using apptest::Press;
using apptest::PressInto;
using apptest::SolidPictures;
using apptest::Stroke;
using apptest::WhenOpen;

// What the user meets in one template: the focus after it opens, then after
// each Tab until it comes back (0: the dialog itself, which has no tab
// stop), and what Enter presses from each of them (0: nothing).
struct TabRow {
    UINT dialog;
    std::vector<int> order;
    std::vector<int> enter;
};

std::vector<int> Repeat(int value, std::size_t n) {
    return std::vector<int>(n, value);
}

std::vector<TabRow> TemplateRows() {
    // The output page: each band's frequency, Q and gain edits and its
    // bypass button, then the crossover column; the hidden edits are
    // skipped.
    std::vector<int> page, pageEnter;
    for (int band = 0; band < 31; ++band)
        for (int id : {5200 + band, 4500 + band, 5000 + band, 5320 + band}) {
            page.push_back(id);
            pageEnter.push_back(IDOK); // owner-drawn buttons are no push buttons
        }
    for (int id : {1010, 1004, 1012, 1011, 1005, 1013, 5686, 5687, 1976}) {
        page.push_back(id);
        pageEnter.push_back(id == 1010 || id == 1012 || id == 1011 || id == 1013 ? id : IDOK);
    }
    const std::vector<int> mixing = {2818, 2820, 2822, 2824, 2826, 2828, 2830, 2832, 2834,
                                     2836, 2860, 2864, 2868, 2872, 2876, 2880, 2887, 2889};
    return {
        // The form, the strips, the mixing panels and the output page keep
        // Tab themselves; the preset dialog keeps every key-down, and its
        // grid (a plain window here) asks for Tab.
        {101, {0}, {IDOK}},
        {103, {2819, 2820, 2821}, {2819, 2820, 2821}},
        {104, {0}, {IDOK}},
        {110, {2827, 2817}, {IDOK, IDOK}},
        {115, {IDOK, IDCANCEL}, {IDOK, IDCANCEL}},
        {136, page, pageEnter},
        {170, {2724, 2727, IDCANCEL}, {IDOK, 2727, IDCANCEL}},
        {269, {1874}, {1874}},
        {270, {1882, 1883, 1881, 1891}, {IDOK, 1883, 1881, 1891}},
        {666, {2726, IDOK, IDCANCEL}, {IDOK, IDOK, IDCANCEL}},
        {711, {IDOK, 2768, IDCANCEL}, {IDOK, 2768, IDCANCEL}},
        {737, {2812, 2819}, {IDOK, 2819}},
        // Its OK is disabled: Enter presses nothing.
        {965, {0}, {0}},
        {966, mixing, Repeat(IDOK, mixing.size())},
        {967, {0}, {IDOK}},
        // OK is hidden but not disabled.
        {1137, {2806, 2807}, {IDOK, IDOK}},
        {1189, {2818}, {IDOK}},
        {1246, {IDOK, IDCANCEL}, {IDOK, IDCANCEL}},
    };
}

// Every dialog template the program carries.
std::set<UINT> ProgramTemplates() {
    std::set<UINT> ids;
    QFile file(":/res/resources.txt");
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 2 && f[1] == "DIALOG")
            ids.insert(f[0].toUInt());
    }
    return ids;
}

int FocusId(const CDialog& d) {
    const HWND focus = ::GetFocus();
    return focus == d.GetSafeHwnd() ? 0 : CWnd::FromHandle(focus)->GetDlgCtrlID();
}

TEST(DialogKeys, EveryTemplatesTabOrderAndWhatEnterPressesFromEachFocus) {
    SolidPictures pictures;
    pictures.AddDialog(apptest::RecordingParent::IDD, apptest::RecordingParent::kTemplate);
    apptest::RecordingParent host;
    ASSERT_TRUE(host.Create(apptest::RecordingParent::IDD));
    host.ShowWindow(SW_SHOW);
    std::set<UINT> covered;
    for (const TabRow& row : TemplateRows()) {
        SCOPED_TRACE(row.dialog);
        covered.insert(row.dialog);
        NotingDialog d;
        ASSERT_TRUE(d.Create(row.dialog, &host));
        d.ShowWindow(SW_SHOW);
        if (!d.IsChild(CWnd::GetFocus()))
            d.SetFocus();
        std::vector<int> order, enter;
        const HWND first = ::GetFocus();
        do {
            order.push_back(FocusId(d));
            d.pressed.clear();
            Press({kEnter});
            enter.push_back(d.pressed.empty() ? 0 : d.pressed.back());
            Press({kTab});
        } while (::GetFocus() != first && order.size() < 200);
        EXPECT_EQ(order, row.order);
        EXPECT_EQ(enter, row.enter);
        // Shift+Tab goes the other way round.
        Press({kBackTab});
        EXPECT_EQ(FocusId(d), row.order.back());
        d.DestroyWindow();
    }
    EXPECT_EQ(covered, ProgramTemplates());
}

// The keys that choose a button in the program's prompts: the focused push
// button is the one Enter and Space press.
TEST(DialogKeys, EnterAndSpacePressTheButtonTheFocusIsOn) {
    platform::VirtualClock clock;
    SolidPictures pictures;
    enum Prompt { YesNo, Ok, Quit, OutputMap };
    struct Case {
        Prompt prompt;
        std::vector<Stroke> keys;
        int result;
    };
    const Case cases[] = {
        {YesNo, {kEnter}, IDYES},
        {YesNo, {kTab, kEnter}, IDNO},
        {YesNo, {kTab, kTab, kEnter}, IDYES},
        {YesNo, {kBackTab, kEnter}, IDNO},
        {YesNo, {kRight, kEnter}, IDNO},
        {YesNo, {kTab, kSpace}, IDNO},
        {YesNo, {kSpace}, IDYES},
        {Ok, {kTab, kEnter}, IDOK},
        {Quit, {kEnter}, IDCANCEL},
        {Quit, {kTab, kSpace}, IDCANCEL},
        {OutputMap, {kEnter}, CReMap_Dlg::kEmptied},
        {OutputMap, {kTab, kEnter}, CReMap_Dlg::kDefault},
        {OutputMap, {kTab, kTab, kEnter}, CReMap_Dlg::kCancelled},
        {OutputMap, {kRight, kRight, kRight, kEnter}, CReMap_Dlg::kEmptied},
        {OutputMap, {kTab, kSpace}, CReMap_Dlg::kDefault},
        {OutputMap, {kTab, kEscape}, CReMap_Dlg::kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prompt << " case " << (&c - cases));
        std::shared_ptr<bool> stillOpen;
        auto keys = [&](CDialog& d) { stillOpen = PressInto(d, c.keys); };
        int result = 0;
        if (c.prompt == OutputMap) {
            CReMap_Dlg prompt;
            WhenOpen<CReMap_Dlg>(keys);
            prompt.DoModal();
            result = prompt.m_nResult;
        } else {
            const UINT type = c.prompt == YesNo ? MB_YESNO : c.prompt == Ok ? MB_OK : MB_QUIT;
            CMessageBox box("Are you delete No.2 preset?", type, "KAVRO-TUNE", -3);
            WhenOpen<CMessageBox>(keys);
            box.DoModal();
            result = box.GetResult();
        }
        ASSERT_TRUE(stillOpen);
        EXPECT_FALSE(*stillOpen);
        EXPECT_EQ(result, c.result);
    }
}

// The focus and the default button as each prompt shows them, in both
// languages: the delete question with NO focused, the output-map prompt with
// Default focused, the name prompt typing with OK as the default button,
// the factory restore as it opens.
TEST(DialogKeys, PicturesOfTheFocusAndTheDefaultButton) {
    platform::VirtualClock clock;
    SolidPictures pictures(false);
    StringToBytesZ(g_PresetImages[1], kPresetNameSize, "Lounge");
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        const QString lang = chinese ? "zh" : "en";
        auto shoot = [&](const char* name, std::vector<Stroke> keys) {
            return [name, keys, lang](CDialog& d) {
                Press(keys);
                platform::PumpMessages();
                EXPECT_TRUE(
                    apptest::SavePicture(d.GetSafeHwnd(), QString("dialog_keys_%1_%2.png").arg(name, lang)));
                d.EndDialog(IDCANCEL);
            };
        };
        {
            CMessageBox box(chinese ? "是否删除第2组场景?" : "Are you delete No.2 preset?", MB_YESNO,
                            "KAVRO-TUNE", chinese ? -2 : -3);
            WhenOpen<CMessageBox>(shoot("question_no_focused", {kTab}));
            box.DoModal();
        }
        {
            CReMap_Dlg prompt;
            WhenOpen<CReMap_Dlg>(shoot("output_map_default_focused", {kTab}));
            prompt.DoModal();
        }
        {
            CSaveDlg prompt;
            prompt.m_nPreset = 2;
            WhenOpen<CSaveDlg>(shoot("name_prompt_typing", {}));
            prompt.DoModal();
        }
        {
            CINIT restore;
            WhenOpen<CINIT>(shoot("factory_restore", {}));
            restore.DoModal();
        }
    }
    g_bChinese = 0;
}

// The keys in the running program's dialogs.
class DialogKeysInProgram : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    void Command(UINT command) { View()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }
    static CString Stored(int preset) { return BytesToString(g_PresetImages[preset - 1], kPresetNameSize); }
};

// The name prompt over the preset dialog: Tab to the name again selects it
// whole, so the typed name replaces it; the button the keys reach decides
// whether it is saved.
TEST_F(DialogKeysInProgram, TheNamePromptSavesOnlyWhenTheKeysReachOk) {
    struct Case {
        std::vector<Stroke> keys;
        bool saved;
    };
    const Case cases[] = {
        {{kEnter}, true},
        {{kTab, kEnter}, true},
        {{kTab, kTab, kEnter}, false},
        {{kTab, kTab, kTab, kEnter}, true},
        {{kTab, kRight, kEnter}, false},
        {{kTab, kTab, kSpace}, false},
        {{kTab, kSpace}, true},
        {{kBackTab, kEnter}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        StringToBytesZ(g_PresetImages[0], kPresetNameSize, "Club");
        bool prompted = false;
        std::shared_ptr<bool> stillOpen;
        const std::size_t shown = boxes->Entries().size();
        WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
            WhenOpen<CSaveDlg>([&](CSaveDlg& prompt) {
                prompted = CWnd::GetFocus() == &prompt.m_editName;
                Press({kTab, kBackTab});
                // A blank name: the save refuses it with a message, which
                // shows that the keys reached OK (offline, a name it took
                // would not be stored).
                apptest::TypeText("   ");
                EXPECT_EQ(prompt.m_editName.GetWindowText(), "   ");
                stillOpen = PressInto(prompt, c.keys);
            });
            presets.SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0);
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        Command(721);
        ASSERT_TRUE(prompted);
        EXPECT_FALSE(*stillOpen);
        EXPECT_EQ(boxes->Entries().size() - shown, c.saved ? 1u : 0u);
        EXPECT_EQ(Stored(1), "Club");
    }
}

// The factory restore asks first; only its OK restores (and says so).
TEST_F(DialogKeysInProgram, TheFactoryRestoreRestoresOnlyFromOk) {
    struct Case {
        std::vector<Stroke> keys;
        bool restored;
    };
    const Case cases[] = {
        {{kTab, kEnter}, false},      {{kRight, kEnter}, false}, {{kTab, kSpace}, false},
        {{kTab, kTab, kEnter}, true}, {{kSpace}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        boxes.reset();
        boxes = std::make_unique<platform::RecordingMessageBox>();
        std::shared_ptr<bool> stillOpen;
        WhenOpen<CINIT>([&](CINIT& restore) { stillOpen = PressInto(restore, c.keys); });
        Command(32779);
        ASSERT_TRUE(stillOpen);
        EXPECT_FALSE(*stillOpen);
        EXPECT_EQ(boxes->Entries().size(), c.restored ? 1u : 0u);
    }
}

// The phase dialog lets the dialog manager have Tab: the next edit takes the
// focus with its text selected, so a digit replaces it; its own Enter and
// Escape still only commit.
TEST_F(DialogKeysInProgram, TabInThePhaseDialogMovesToTheOtherEditWhoseTextADigitReplaces) {
    CString shift, freq;
    std::shared_ptr<bool> stillOpen;
    WhenOpen<CPhaseSettingDlg>([&](CPhaseSettingDlg& phase) {
        ASSERT_EQ(CWnd::GetFocus(), &phase.m_editShift);
        Press({kTab});
        EXPECT_EQ(CWnd::GetFocus(), &phase.m_editFreq);
        apptest::TypeText("7");
        freq = phase.m_editFreq.GetWindowText();
        Press({kTab});
        EXPECT_EQ(CWnd::GetFocus(), &phase.m_editShift);
        apptest::TypeText("5");
        shift = phase.m_editShift.GetWindowText();
        stillOpen = PressInto(phase, {kEnter, kEscape});
    });
    View()->GetStrip(0).SendMessage(WM_COMMAND, MAKEWPARAM(2825, BN_CLICKED), 0);
    EXPECT_EQ(freq, "7");
    EXPECT_EQ(shift, "5");
    ASSERT_TRUE(stillOpen);
    EXPECT_TRUE(*stillOpen);
}

// The preset dialog keeps its keys: Tab stays in the preset list.
TEST_F(DialogKeysInProgram, ThePresetDialogKeepsTabInItsList) {
    bool stayed = false;
    WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
        ASSERT_EQ(CWnd::GetFocus(), &presets.m_grid);
        Press({kTab, kTab, kBackTab});
        stayed = CWnd::GetFocus() == &presets.m_grid;
        presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(720);
    EXPECT_TRUE(stayed);
}

} // namespace
