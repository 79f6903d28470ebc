// The keys of the delete question and of the output-map prompt in the
// running program, online against the simulated processor: the button the
// keys reach is the one pressed, and what the user meant to keep stays on
// the processor.

#include "app/MessageBox.h"
#include "app/ProgramDlg.h"
#include "model/DataDefine.h"
#include "pages/output/ReMap_Dlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"

#include <memory>
#include <vector>

namespace {

using apptest::kEnter;
using apptest::kRight;
using apptest::kSpace;
using apptest::kTab;
using apptest::PressInto;
using apptest::Stroke;
using apptest::WhenOpen;

class DialogKeysThreaded : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ping.Answer(true);
        processor.UpdateMemory([](sim::SimMemory& m) {
            const char* names[] = {"Club", "Lounge", "Stage", "Party", "Night", "Live"};
            for (int p = 1; p <= kPresetCount; ++p)
                StringToBytesZ(m.Image(p), kPresetNameSize, names[p - 1]);
        });
        backend->Bus().Plug();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(PumpUntil([&] { return g_bOnline != 0 && View()->GetStrip(11).IsWindowVisible(); }));
        // The program's own message box, a window of its own, asks.
        boxes.reset();
    }
    // Until the processor has answered two more status polls: whatever the
    // program sent before has reached it by then.
    bool Settled() {
        processor.ClearRequests();
        return PumpUntil([&] {
            int polls = 0;
            for (const auto& r : processor.Requests())
                polls += r.type == DATA_DEVICE_INFO && r.channel == INFO_STATUS;
            return polls >= 2;
        });
    }
    static CString NameOn(const sim::SimMemory& m, int preset) {
        return BytesToString(m.Image(preset), kPresetNameSize);
    }
    void ChooseFromPresetMenu(UINT item) {
        menu.choose = item;
        apptest::ClickAt(*View()->GetDlgItem(int(apptest::kPresetMenuButton)), {3, 3});
        Pump();
    }

    apptest::MenuChoice menu;
};

// Delete Machine Preset, a preset clicked and Delete pressed, then keys in
// the question: only the keys that reach YES delete it.  (A double click
// would be timed on the clock the link moves while it waits.)
TEST_F(DialogKeysThreaded, TheDeleteQuestionDeletesOnlyWhenTheKeysReachYes) {
    const CString names[] = {"Club", "Lounge", "Stage", "Party", "Night", "Live"};
    struct Case {
        int preset;
        std::vector<Stroke> keys;
        bool deleted;
    };
    const Case cases[] = {
        {2, {kTab, kEnter}, false},
        {3, {kRight, kEnter}, false},
        {4, {kTab, kSpace}, false},
        {5, {kTab, kTab, kEnter}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        bool asked = false;
        std::shared_ptr<bool> stillOpen;
        WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
            WhenOpen<CMessageBox>([&](CMessageBox& question) {
                asked = true;
                stillOpen = PressInto(question, c.keys);
                presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
            CRect cell;
            ASSERT_TRUE(presets.m_grid.GetCellRect(c.preset, 1, &cell));
            apptest::ClickAt(presets.m_grid, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
            apptest::ClickAt(*presets.GetDlgItem(2727), {5, 5});
        });
        ChooseFromPresetMenu(722);
        ASSERT_TRUE(asked);
        EXPECT_FALSE(*stillOpen);
        if (c.deleted) {
            EXPECT_TRUE(PumpUntil([&] { return NameOn(processor.Memory(), c.preset).empty(); }));
        } else {
            ASSERT_TRUE(Settled());
            EXPECT_EQ(NameOn(processor.Memory(), c.preset), names[c.preset - 1]);
        }
    }
    // The list, opened again, shows what the processor keeps.
    std::vector<CString> shown;
    WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
        for (int row = 1; row <= kPresetCount; ++row)
            shown.push_back(presets.m_grid.GetItemText(row, 1));
        presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    ChooseFromPresetMenu(722);
    EXPECT_EQ(shown, (std::vector<CString>{"Club", "Lounge", "Stage", "Party", "", "Live"}));
}

// The output-map prompt from the form's button: Cancel reached by the keys
// leaves the map as the processor has it; Emptied, the default button,
// changes it.
TEST_F(DialogKeysThreaded, TheOutputMapPromptChangesTheMapOnlyFromItsChosenButton) {
    struct Case {
        std::vector<Stroke> keys;
        bool changed;
    };
    const Case cases[] = {
        {{kTab, kTab, kEnter}, false},
        {{kRight, kRight, kEnter}, false},
        {{kTab, kTab, kSpace}, false},
        {{kEnter}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(Settled());
        const sim::SimMemory before = processor.Memory();
        std::shared_ptr<bool> stillOpen;
        WhenOpen<CReMap_Dlg>([&](CReMap_Dlg& prompt) { stillOpen = PressInto(prompt, c.keys); });
        apptest::ClickAt(*View()->GetDlgItem(1415), {3, 3});
        Pump();
        ASSERT_TRUE(stillOpen);
        EXPECT_FALSE(*stillOpen);
        clock->Advance(600); // the next case's click is no double click
        if (c.changed) {
            EXPECT_TRUE(PumpUntil([&] { return processor.Memory().live != before.live; }));
        } else {
            ASSERT_TRUE(Settled());
            EXPECT_EQ(processor.Memory().live, before.live);
            EXPECT_EQ(processor.Memory().settings.speakerTypes, before.settings.speakerTypes);
        }
    }
}

} // namespace
