// The device preset dialog and its name prompt: the rows it acts on and the
// ways into each action, the checks of a new name, the delete question, and
// what reaches the processor (the queue offline, the simulated processor
// online).

#include "app/ProgramDlg.h"
#include "app/DisplayDlg.h"
#include "app/SaveDlg.h"
#include "controls/SharedGdiObjects.h"
#include "model/DataDefine.h"
#include "platform/win/Input.h"
#include "tests/app/ShellFixture.h"
#include "tests/link/FakePing.h"
#include "tests/link/SyncFixture.h"

#include <cstring>
#include <functional>

namespace {

using apptest::SolidPictures;

// Runs a step inside the next modal loop: the prompt is open by then.
class InsideModal final : public platform::MessageTarget {
public:
    // Registers itself for messages and keeps the handle it gets; a WM_USER posted there is
    // dispatched by whichever message loop runs next, including a modal one.
    InsideModal() : m_hWnd(platform::RegisterMessageTarget(this)) {}
    ~InsideModal() override { platform::UnregisterMessageTarget(m_hWnd); }
    // Only one step is held: calling Next again before the loop runs replaces the earlier step.
    void Next(std::function<void()> step) {
        m_step = std::move(step);
        ::PostMessage(m_hWnd, WM_USER, 0, 0);
    }
    LRESULT HandleMessage(UINT, WPARAM, LPARAM) override {
        // std::exchange empties m_step before running it, so the step runs once even if it pumps
        // messages itself.
        if (auto step = std::exchange(m_step, {}))
            step();
        return 0;
    }

private:
    HWND m_hWnd;
    std::function<void()> m_step;
};

class ProgramDlgTest : public linktest::SyncView {
protected:
    void SetUp() override {
        SyncView::SetUp();
        // Preset 4 is left nameless, and "Front stage AB" is the name the duplicate-name case
        // compares against.
        const char* names[] = {"Club", "Lounge", "Front stage AB", "", "Party", "Night"};
        for (int p = 1; p <= kPresetCount; ++p)
            StringToBytesZ(g_PresetImages[p - 1], kPresetNameSize, names[p - 1]);
    }
    void TearDown() override {
        // The dialog goes before the base fixture's teardown because it holds the fixture's view
        // in m_pView. g_pProgramDlg is cleared so that no later test reaches the destroyed dialog.
        dlg.reset();
        g_pProgramDlg = nullptr;
        SyncView::TearDown();
    }

    CProgramDlg& Open(int mode) {
        // Each call replaces and destroys the previous dialog. Create makes it modeless, so the
        // test keeps control.
        dlg = std::make_unique<CProgramDlg>();
        dlg->m_pView = view.get();
        dlg->m_nMode = mode;
        EXPECT_TRUE(dlg->Create(CProgramDlg::IDD));
        dlg->ShowWindow(SW_SHOW);
        return *dlg;
    }
    CPoint CellCentre(int row, int col) {
        CRect r;
        dlg->m_grid.GetCellRect(row, col, &r);
        return r.CenterPoint();
    }
    // Sends down and up pairs to the grid window itself; `twice` sends a second pair to make a
    // double click. The test clock then moves 600 ms, so separate Click calls are spaced apart in
    // time.
    void Click(int row, int col = 1, bool twice = false) {
        const CPoint p = CellCentre(row, col);
        const HWND grid = dlg->m_grid.GetSafeHwnd();
        platform::win::MouseInput(grid, WM_LBUTTONDOWN, {p.x, p.y});
        platform::win::MouseInput(grid, WM_LBUTTONUP, {p.x, p.y});
        if (twice) {
            platform::win::MouseInput(grid, WM_LBUTTONDOWN, {p.x, p.y});
            platform::win::MouseInput(grid, WM_LBUTTONUP, {p.x, p.y});
        }
        platform::PumpMessages();
        clock->Advance(600);
    }
    // Does what a click on the action button does: a WM_COMMAND for control ID 2727 with
    // BN_CLICKED.
    void Action() { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0); }
    // The prompt opened by `start`, answered with `name` (or cancelled).
    CString SaveAs(const std::function<void()>& start, const CString& name, bool ok = true) {
        CString label;
        // The answer is queued before `start` runs, because `start` stays in the prompt's modal
        // loop until the prompt closes.
        modal.Next([&] {
            // Focus is on the name edit, whose parent is the prompt. The dynamic_cast gives null
            // if no prompt opened.
            CWnd* edit = CWnd::GetFocus();
            auto* prompt = dynamic_cast<CSaveDlg*>(edit ? edit->GetParent() : nullptr);
            ASSERT_NE(prompt, nullptr);
            label = prompt->m_labelNumber.GetWindowText();
            edit->SetWindowText(name);
            // Posted rather than sent, so the prompt closes only after this step returns.
            prompt->PostMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        });
        start();
        return label;
    }
    // Reads only the name field, kPresetNameSize bytes, of the preset's stored record.
    static CString Stored(int preset) { return BytesToString(g_PresetImages[preset - 1], kPresetNameSize); }
    std::vector<CString> Boxes() {
        std::vector<CString> texts;
        for (const auto& b : boxes.Entries())
            texts.push_back(b.text);
        return texts;
    }

    SolidPictures pictures;
    InsideModal modal;
    std::unique_ptr<CProgramDlg> dlg;
};

TEST_F(ProgramDlgTest, EveryModeOpensOnRowOneWithItsTexts) {
    struct Case {
        int mode;
        int chinese;
        const char* caption;
        const char* action;
        const char* heading;
    };
    const Case cases[] = {{0, 0, "Load Machine Preset", "Load", "Preset"},
                          {1, 0, "Save As Machine Preset", "Save", "Preset"},
                          {2, 0, "Delete Machine Preset", "Delete", "Preset"},
                          {1, 1, "另存为 机器预置场景", "保存", "场景名"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Set before Open because the dialog takes its texts from the language at creation.
        g_bChinese = c.chinese;
        CProgramDlg& d = Open(c.mode);
        EXPECT_EQ(d.m_grid.GetFocusCell(), CGridCellID(1, 1));
        EXPECT_EQ(d.m_grid.GetSelectedCellRange().GetMinRow(), 1);
        EXPECT_EQ(d.m_grid.GetSelectedCellRange().GetMaxRow(), 1);
        EXPECT_EQ(d.GetWindowText(), c.caption);
        EXPECT_EQ(d.m_btnAction.GetWindowText(), c.action);
        EXPECT_EQ(d.m_grid.GetItemText(0, 1), c.heading);
        // Rows are preset numbers (row 3 is preset 3), and row 0 holds the headings.
        EXPECT_EQ(d.m_grid.GetItemText(3, 1), "Front stage AB");
        EXPECT_EQ(d.m_grid.GetItemText(6, 0), "6");
        EXPECT_EQ(g_pProgramDlg, &d);
    }
}

TEST_F(ProgramDlgTest, NamesAreReadInsideTheirFieldsWhateverTheBytes) {
    // With no terminating byte, the shown name must stop inside the field; the check expects 15
    // 'A's.
    std::memset(g_PresetImages[4], 'A', kPresetNameSize); // no 0 byte
    // The bytes are not valid GBK, yet the readable 'x' after them must still show.
    const BYTE notGbk[] = {0xFF, 0xFE, 'x', 0};
    std::memcpy(g_PresetImages[5], notGbk, sizeof notGbk);
    Open(CProgramDlg::kLoad);
    EXPECT_EQ(dlg->m_grid.GetItemText(5, 1), CString(15, 'A'));
    EXPECT_NE(dlg->m_grid.GetItemText(6, 1).find('x'), CString::npos);
}

TEST_F(ProgramDlgTest, ADoubleClickOnRowFourLoadsItOrAsksToDeleteIt) {
    ConnectWithoutThread();
    // Marks the link online so that a load sends frames to the queue.
    g_bOnline = 1;
    Open(CProgramDlg::kLoad);
    Click(4, 1, true);
    const auto frames = TakeQueue();
    // Only frames tagged with preset 4 are counted.
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.preset() == 4; }), 16)
        << "four music inputs and twelve outputs of preset 4";
    EXPECT_EQ(g_DeviceSettings.CurrentPreset[0], 4);
    // The online state comes back only with the data: a second load waits.
    Click(5, 1, true);
    EXPECT_TRUE(TakeQueue().empty());

    // Every question box in this scope is answered No.
    platform::RecordingMessageBox no(IDNO);
    Open(CProgramDlg::kDelete);
    Click(4, 1, true);
    ASSERT_EQ(no.Entries().size(), 1u);
    EXPECT_EQ(no.Entries()[0].text, "Are you delete No.4 preset?");
    EXPECT_EQ(no.Entries()[0].type, UINT(MB_YESNO));
    EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(ProgramDlgTest, ANewNameIsCheckedBeforeItIsStored) {
    ConnectWithoutThread(); // without a link a save stores no name at all
    Open(CProgramDlg::kSaveAs);
    struct Case {
        const char* name;
        const char* message; // nullptr: stored
    };
    // The error cases run while row 2 still holds "Lounge". Saving "Lounge" again is accepted
    // because it is that row's own name. The Chinese name is last, and the cancel check relies on
    // it.
    const Case cases[] = {
        {"", "The machine preset name can not be empty!"},
        {"   ", "The machine preset name can not be all spaces!"},
        {"Front stage AC", "Have been the same machine preset name!"}, // preset 3 in 13 bytes
        {"Lounge", nullptr},                                           // its own name again
        {"中文名字测试A", nullptr},                                    // 13 GBK bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting earlier boxes first lets each case check only the box it caused.
        const std::size_t shown = boxes.Entries().size();
        Click(2);
        SaveAs([&] { Action(); }, c.name);
        if (c.message) {
            ASSERT_EQ(boxes.Entries().size(), shown + 1);
            EXPECT_EQ(boxes.Entries().back().text, c.message);
            EXPECT_EQ(Stored(2), "Lounge");
        } else {
            EXPECT_EQ(boxes.Entries().size(), shown);
            EXPECT_EQ(Stored(2), c.name);
            EXPECT_EQ(dlg->m_grid.GetItemText(2, 1), c.name);
            // A stored name is also copied into g_DeviceImage and marked pending.
            EXPECT_EQ(BytesToString(g_DeviceImage, kPresetNameSize), c.name);
            EXPECT_EQ(g_bPresetNamePending, 1);
        }
    }
    // Cancel changes nothing.
    SaveAs([&] { Action(); }, "Other", false);
    EXPECT_EQ(Stored(2), "中文名字测试A");
}

TEST_F(ProgramDlgTest, ThePromptNumbersItsPresetAndTakesThirteenBytes) {
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        Open(CProgramDlg::kSaveAs);
        Click(5);
        CString typed;
        CString label;
        modal.Next([&] {
            auto* prompt = dynamic_cast<CSaveDlg*>(CWnd::GetFocus()->GetParent());
            ASSERT_NE(prompt, nullptr);
            label = prompt->m_labelNumber.GetWindowText();
            EXPECT_EQ(prompt->m_editName.GetWindowText(), "Party");
            // Selects all so the typing replaces "Party" instead of adding to it.
            prompt->m_editName.SetSel(0, -1);
            for (const char* p = "abcdefghijklmn"; *p; ++p)
                platform::win::CharInput(UINT(*p));
            typed = prompt->m_editName.GetWindowText();
            prompt->PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        Action();
        EXPECT_EQ(label, chinese ? "序号:5" : "No.5");
        // Typing 14 letters leaves 13, because the edit takes at most 13 bytes.
        EXPECT_EQ(typed, "abcdefghijklm");
    }
}

TEST_F(ProgramDlgTest, TheDeleteKeyAsksAndNoLeavesTheCellEmptyButTheNameKept) {
    ConnectWithoutThread();
    g_bOnline = 1;
    platform::RecordingMessageBox no(IDNO);
    Open(CProgramDlg::kLoad);
    Click(3);
    dlg->m_grid.SetFocus();
    platform::win::KeyInput(VK_DELETE);
    ASSERT_EQ(no.Entries().size(), 1u);
    EXPECT_EQ(no.Entries()[0].text, "Are you delete No.3 preset?");
    // The No answer clears only the grid cell. The stored name stays, and a newly opened dialog
    // shows it again.
    EXPECT_EQ(dlg->m_grid.GetItemText(3, 1), "");
    EXPECT_EQ(Stored(3), "Front stage AB");
    EXPECT_TRUE(TakeQueue().empty());
    Open(CProgramDlg::kLoad);
    EXPECT_EQ(dlg->m_grid.GetItemText(3, 1), "Front stage AB");
}

TEST_F(ProgramDlgTest, RowsOutsideTheSixPresetsAndEnterAndEscapeDoNothing) {
    ConnectWithoutThread();
    g_bOnline = 1;
    platform::RecordingMessageBox yes(IDYES);
    for (int mode : {CProgramDlg::kLoad, CProgramDlg::kDelete}) {
        Open(mode);
        // Rows 0 and 7 lie just outside presets 1 to 6; both a double click and a cleared cell are
        // sent straight to the dialog for each.
        for (int row : {0, 7}) {
            GridNotify notice;
            notice.hdr.hwndFrom = dlg->m_grid.GetSafeHwnd();
            notice.hdr.idFrom = 2724;
            notice.iRow = row;
            notice.iColumn = 1;
            for (UINT code : {NM_DBLCLK, GRIDN_CELLCLEARED}) {
                notice.hdr.code = code;
                dlg->SendMessage(WM_NOTIFY, 2724, LPARAM(&notice));
            }
            platform::PumpMessages();
        }
        // The grid's menu on the heading row.
        const CPoint p = CellCentre(0, 1);
        platform::win::MouseInput(dlg->m_grid.GetSafeHwnd(), WM_RBUTTONDOWN, {p.x, p.y});
        platform::PumpMessages();
        // The grid menu's command IDs, sent straight to the dialog.
        for (UINT command : {713u, 714u, 715u})
            dlg->SendMessage(WM_COMMAND, command, 0);
        // Wherever the focus is, a button's own click included.
        for (CWnd* focus : {static_cast<CWnd*>(&dlg->m_grid), static_cast<CWnd*>(&dlg->m_btnAction),
                            static_cast<CWnd*>(&dlg->m_btnQuit)}) {
            for (UINT key : {VK_RETURN, VK_ESCAPE}) {
                focus->SetFocus();
                platform::win::KeyInput(key);
                // Enter and Escape leave the focus on the dialog window itself. The visibility
                // check after them shows they did not close it.
                EXPECT_EQ(CWnd::GetFocus(), dlg.get());
            }
            platform::PumpMessages();
            EXPECT_TRUE(dlg->IsWindowVisible());
        }
    }
    // The message box would answer Yes, so an empty record proves no delete was even asked.
    EXPECT_TRUE(yes.Entries().empty());
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_EQ(Stored(1), "Club");
}

// Against the simulated processor over the in-process USB device.
class ProgramDlgThreaded : public ProgramDlgTest {
protected:
    void SetUp() override {
        ProgramDlgTest::SetUp();
        ping.Answer(true);
        // The simulated processor gets the same names, and preset 5 is made its current preset.
        processor.UpdateMemory([](sim::SimMemory& m) {
            const char* names[] = {"Club", "Lounge", "Front stage AB", "", "Party", "Night"};
            for (int p = 1; p <= kPresetCount; ++p)
                StringToBytesZ(m.Image(p), kPresetNameSize, names[p - 1]);
            m.settings.currentPreset[0] = 5;
        });
        Bus().Plug();
        view->InitLink();
        // Waits until the link is online and the form has taken the processor's settings at least
        // once.
        ASSERT_TRUE(PumpUntil([&] { return g_bOnline != 0 && syncForm.allControlsUpdated > 0; }));
        ASSERT_EQ(g_DeviceSettings.CurrentPreset[0], 5);
    }
    void TearDown() override {
        // The comm thread is stopped before the base teardown removes what it works with.
        view->StopCommThread(1);
        ProgramDlgTest::TearDown();
    }
    linktest::FakePingRunner ping;
};

TEST_F(ProgramDlgThreaded, SavingPresetTwoAsClubNamesItEverywhereAndMakesItCurrent) {
    // Preset 1 is renamed locally so that "Club" is no longer a duplicate; the empty message box
    // record at the end confirms the save was not refused.
    StringToBytesZ(g_PresetImages[0], kPresetNameSize, "First");
    Open(CProgramDlg::kSaveAs);
    Click(2);
    SaveAs([&] { Action(); }, "Club");
    EXPECT_EQ(dlg->m_grid.GetItemText(2, 1), "Club");
    EXPECT_EQ(BytesToString(g_DeviceImage, kPresetNameSize), "Club");
    // The processor's memory changes only after the link thread carries the save, so the test
    // waits for it.
    EXPECT_TRUE(PumpUntil([&] {
        const sim::SimMemory m = processor.Memory();
        return BytesToString(m.Image(2), kPresetNameSize) == "Club" && m.settings.currentPreset[0] == 2;
    }));
    EXPECT_TRUE(boxes.Entries().empty());
}

// Deleting preset 5, the current one, must set the processor's current preset to 0; deleting
// preset 6 afterwards must leave it at 0.
TEST_F(ProgramDlgThreaded, DeletingTheCurrentPresetMakesTheProcessorsCurrentPresetZero) {
    platform::RecordingMessageBox yes(IDYES);
    Open(CProgramDlg::kDelete);
    Click(5);
    Action();
    EXPECT_EQ(dlg->m_grid.GetItemText(5, 1), "");
    EXPECT_TRUE(PumpUntil([&] {
        const sim::SimMemory m = processor.Memory();
        return BytesToString(m.Image(5), kPresetNameSize).empty() && m.settings.currentPreset[0] == 0;
    }));
    // Another preset keeps the current one as it is.
    Click(6);
    Action();
    EXPECT_TRUE(
        PumpUntil([&] { return BytesToString(processor.Memory().Image(6), kPresetNameSize).empty(); }));
    EXPECT_EQ(processor.Memory().settings.currentPreset[0], 0);
}

TEST(ProgramDlgPicture, BothLanguages) {
    platform::VirtualClock clock;
    SolidPictures pictures(false);
    const char* names[] = {"Club", "Lounge", "Front stage AB", "", "派对", "Night"};
    for (int p = 1; p <= kPresetCount; ++p)
        StringToBytesZ(g_PresetImages[p - 1], kPresetNameSize, names[p - 1]);
    // The shared dialog brush is made only if no earlier test has made it.
    if (!g_brDlgBk.GetSafeHandle())
        CreateDialogBrush();
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        CProgramDlg dlg;
        dlg.m_nMode = CProgramDlg::kSaveAs;
        ASSERT_TRUE(dlg.Create(CProgramDlg::IDD));
        dlg.ShowWindow(SW_SHOW);
        EXPECT_TRUE(apptest::SavePicture(dlg.GetSafeHwnd(),
                                         chinese ? "preset_dialog_zh.png" : "preset_dialog_en.png"));
        CSaveDlg prompt;
        // The prompt is numbered as for preset 2.
        prompt.m_nPreset = 2;
        ASSERT_TRUE(prompt.Create(CSaveDlg::IDD));
        prompt.ShowWindow(SW_SHOW);
        EXPECT_TRUE(apptest::SavePicture(prompt.GetSafeHwnd(),
                                         chinese ? "preset_name_zh.png" : "preset_name_en.png"));
    }
    // The language and dialog pointer are global, so they are put back for the tests that follow.
    g_bChinese = 0;
    g_pProgramDlg = nullptr;
}

} // namespace
