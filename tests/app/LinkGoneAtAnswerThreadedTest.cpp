// Every transfer that asks the user first, chosen from the running program's
// menus against the simulated processor on the in-process USB device, with
// the processor unplugged while the question is open: either the program
// sees it go before the user answers, or the answer comes right after the
// cut, before the program has seen it.  Either way the transfer ends as one
// started without a link ends: it says what that one says, nothing stays
// busy, every window takes input, nothing waits to be written, and the
// processor, plugged back in, is connected to again and holds what it held.

#include "app/DisplayDlg.h"
#include "app/INIT.h"
#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "app/UpgradeDlg.h"
#include "link/LinkGlobals.h"
#include "model/DataDefine.h"
#include "model/PresetJson.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"
#include "tests/link/DistinctPresets.h"
#include "tests/link/FakeFileDialog.h"
#include "tests/link/FirmwareTestFiles.h"

#include <QFile>

#include <cstring>
#include <functional>
#include <mutex>
#include <tuple>
#include <utility>

namespace {

using namespace apptest;

constexpr UINT kSystemButton = 8802;
constexpr UINT kConnectButton = 1413;
constexpr UINT kLoadPresetFileItem = 723;
constexpr UINT kSavePresetFileItem = 725;
constexpr UINT kDeleteMachinePresetItem = 722;
constexpr UINT kFirmwareItem = 727;
constexpr UINT kRestoreItem = 32779;
const CString kLinkFailed = "Connection failure!";
const CString kNoConnection = "No connection can be opened";

// Message boxes recorded and answered as a user answers them: YES to a
// question, OK to the rest.  `whileOpen` runs while the next question shows.
class AnsweredBoxes final : public platform::MessageBoxHandler {
public:
    AnsweredBoxes() { m_previous = platform::SetMessageBoxHandler(this); }
    ~AnsweredBoxes() override { platform::SetMessageBoxHandler(m_previous); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    int Show(const CString& text, UINT type, int) override {
        {
            std::lock_guard lock(m_mutex);
            m_texts.push_back(text);
        }
        if ((type & 0xF) != MB_YESNO)
            return IDOK;
        if (auto step = std::exchange(whileOpen, {}))
            step();
        return IDYES;
    }
    std::vector<CString> Texts() const {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

    std::function<void()> whileOpen;

private:
    mutable std::mutex m_mutex;
    std::vector<CString> m_texts;
    platform::MessageBoxHandler* m_previous = nullptr;
};

CString NameIn(const BYTE* image) {
    return BytesToString(image + kPresetNameOffset, kPresetNameSize);
}

class LinkGoneAtAnswer : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        processor.UpdateMemory([](sim::SimMemory& m) { linktest::FillDistinctPresets(m, 0); });
        WriteOtherPresetFiles();
        backend->Bus().Plug();
        ASSERT_TRUE(Start());
        // After the start: it takes over from the fixture's recorder.
        answers = std::make_unique<AnsweredBoxes>();
        ASSERT_TRUE(PumpUntil([&] { return Online(); })) << TransferEnd();
        before = processor.Memory();
    }
    void TearDown() override {
        answers.reset();
        AppFixture::TearDown();
    }

    CTALQ50View& Link() const { return View()->GetLink(); }
    bool Online() const {
        return Link().m_bConnected && g_bOnline && !g_bTransferBusy && !g_pDisplayDlg->IsWindowVisible() &&
               View()->GetStrip(11).IsWindowVisible();
    }

    // Files of presets other than the processor's, made before the program
    // runs: writing one goes through the program's own images.
    void WriteOtherPresetFiles() {
        sim::SimMemory other;
        linktest::FillDistinctPresets(other, 0, 99);
        CModelLock lock(true);
        std::memcpy(g_DeviceImage, other.Image(0), kDeviceImageSize);
        StringToBytesZ(g_DeviceImage + kPresetNameOffset, kPresetNameSize, "Other");
        for (int p = 1; p <= kPresetCount; ++p)
            std::memcpy(g_PresetImages[p - 1], other.Image(p), kDeviceImageSize);
        ASSERT_TRUE(CPresetJson().WriteAllPresetsFile(OtherAll()));
        ASSERT_TRUE(CPresetJson().WritePresetFile(g_DeviceSettings, g_DeviceImage, OtherOne()));
    }
    CString OtherAll() const { return documents + "/other.rdda"; }
    CString OtherOne() const { return documents + "/Other.rdds"; }

    // The processor goes away while a question is open.  Seen: the program
    // handles the removal before the user answers, as it does while a
    // dialog's own loop runs.  Not seen: the answer comes first.
    void CutWhileOpen() {
        backend->Bus().Unplug();
        if (seen) {
            EXPECT_TRUE(PumpUntil([&] { return !Link().m_bConnected; })) << "the removal was handled";
        }
        answeredAt = answers->Texts().size();
    }
    // The boxes shown since the answer.
    std::vector<CString> SaidAfterAnswer() const {
        const std::vector<CString> all = answers->Texts();
        return {all.begin() + std::ptrdiff_t(std::min(answeredAt, all.size())), all.end()};
    }

    void ChooseFrom(UINT button, UINT item) {
        tracker.choose = item;
        ClickAt(*View()->GetDlgItem(int(button)), {3, 3});
        Pump();
    }
    static void ClickRow(CProgramDlg& presets, int row) {
        CRect cell;
        presets.m_grid.GetCellRect(row, 1, &cell);
        ClickAt(presets.m_grid, {cell.CenterPoint().x, cell.CenterPoint().y});
    }
    // In a dialog that stays open: once the program has seen the link go and
    // has ended what the action started.
    void UntilOver() {
        EXPECT_TRUE(PumpUntil([&] { return !Link().m_bConnected && !g_bTransferBusy; }));
        Pump();
    }

public:
    // ---- The transfers, each from its menu item ----

    void SaveAll() {
        const CString path = documents + "/all.rdda";
        files.Answer(path);
        files.whileOpen = [this] { CutWhileOpen(); };
        ChooseFrom(kPresetMenuButton, kSaveAllPresetsItem);
        UntilOver();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)))
            << "no file without the processor's presets";
    }
    void LoadAll() {
        files.Answer(OtherAll());
        files.whileOpen = [this] { CutWhileOpen(); };
        ChooseFrom(kPresetMenuButton, kLoadAllPresetsItem);
    }
    void SavePresetFile() {
        const CString path = documents + "/Rock.rdds";
        files.Answer(path);
        files.whileOpen = [this] { CutWhileOpen(); };
        ChooseFrom(kPresetMenuButton, kSavePresetFileItem);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path))) << "a file is saved with or without a link";
    }
    void LoadPresetFile() {
        files.Answer(OtherOne());
        files.whileOpen = [this] { CutWhileOpen(); };
        ChooseFrom(kPresetMenuButton, kLoadPresetFileItem);
    }
    void FactoryRestore() {
        WhenOpen<CINIT>([this](CINIT& question) {
            CutWhileOpen();
            question.EndDialog(IDOK);
        });
        ChooseFrom(kSystemButton, kRestoreItem);
        // The restore runs a second after the answer.
        clock->Advance(1000);
        EXPECT_TRUE(PumpUntil([&] { return !Link().m_strDefaultDataPath.empty(); })) << "the restore ran";
    }
    void PresetSave() {
        WhenOpen<CProgramDlg>([this](CProgramDlg& presets) {
            WhenOpen<CSaveDlg>([this](CSaveDlg& prompt) {
                prompt.m_editName.SetWindowText("MOM1");
                CutWhileOpen();
                ClickAt(prompt.m_btnOk, {3, 3});
            });
            ClickRow(presets, 3);
            ClickAt(presets.m_btnAction, {3, 3});
            UntilOver();
            EXPECT_EQ(presets.m_grid.GetItemText(3, 1), NameIn(before.Image(3)))
                << "the list shows what the processor holds";
            EXPECT_TRUE(presets.IsWindowEnabled());
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        ChooseFrom(kPresetMenuButton, kSaveAsMachinePresetItem);
    }
    void PresetRecall() {
        WhenOpen<CProgramDlg>([this](CProgramDlg& presets) {
            CutWhileOpen();
            ClickRow(presets, 3);
            ClickAt(presets.m_btnAction, {3, 3});
            UntilOver();
            EXPECT_TRUE(presets.IsWindowEnabled());
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        ChooseFrom(kPresetMenuButton, kLoadMachinePresetItem);
    }
    void PresetDelete() {
        WhenOpen<CProgramDlg>([this](CProgramDlg& presets) {
            answers->whileOpen = [this] { CutWhileOpen(); };
            ClickRow(presets, 3);
            ClickAt(presets.m_btnAction, {3, 3});
            UntilOver();
            EXPECT_EQ(presets.m_grid.GetItemText(3, 1), NameIn(before.Image(3)))
                << "the list shows what the processor holds";
            EXPECT_TRUE(presets.IsWindowEnabled());
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        ChooseFrom(kPresetMenuButton, kDeleteMachinePresetItem);
    }
    void FirmwareUpdate() {
        const CString firmware = documents + "/update.bin";
        {
            QFile file(QString::fromStdString(firmware));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        WhenOpen<CUpgradeDlg>([this, firmware](CUpgradeDlg& update) {
            files.Answer(firmware);
            files.whileOpen = [this] { CutWhileOpen(); };
            ClickAt(*update.GetDlgItem(CUpgradeDlg::kBrowseButton), {3, 3});
            ClickAt(*update.GetDlgItem(CUpgradeDlg::kUpdateButton), {3, 3});
            UntilOver();
            EXPECT_EQ(g_bUpgrading, 0);
            ClickAt(*update.GetDlgItem(CUpgradeDlg::kQuitButton), {3, 3});
        });
        ChooseFrom(kSystemButton, kFirmwareItem);
    }

protected:
    // What holds after every one of them.
    void ExpectNothingHeld() {
        ASSERT_TRUE(PumpUntil([&] { return !Link().m_bConnected; })) << "the link loss was handled";
        Pump();
        EXPECT_EQ(CDialog::ActiveModal(), nullptr) << "the transfer's dialog closed";
        EXPECT_EQ(g_bTransferBusy, 0);
        EXPECT_FALSE(g_pDisplayDlg->IsWindowVisible()) << "the transfer notice went";
        EXPECT_TRUE(CWnd::FromHandle(MainWindow())->IsWindowEnabled());
        EXPECT_TRUE(View()->IsWindowEnabled());
        EXPECT_EQ(g_bPresetNamePending, 0) << "a name waits to be written";
        EXPECT_EQ(g_bNameCheckPending, 0);
        EXPECT_EQ(g_bSysBlock5Pending, 0);
        EXPECT_EQ(g_bSysBlock2Pending, 0);
    }
    // Plugged back in, the processor is connected to and keeps what it held;
    // the connect button then ends the link.
    void ExpectReconnectedToWhatItHeld() {
        processor.ClearRequests();
        backend->Bus().Plug();
        ASSERT_TRUE(PumpUntil([&] { return Online(); })) << TransferEnd();
        const std::vector<sim::SimFrame> requests = processor.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(requests.front().command, frame::kCmdWrite) << "the connect reads the processor first";
        const sim::SimMemory after = processor.Memory();
        EXPECT_TRUE(after.live == before.live) << "live preset named " << NameIn(after.live.data());
        EXPECT_TRUE(after.stored == before.stored);
        EXPECT_TRUE(after.settings.currentPreset == before.settings.currentPreset);
        {
            CModelLock lock(true);
            EXPECT_EQ(NameIn(g_DeviceImage), NameIn(before.live.data()))
                << "the program shows the processor's name";
            EXPECT_EQ(NameIn(g_PresetImages[2]), NameIn(before.Image(3)));
        }
        ClickAt(*View()->GetDlgItem(int(kConnectButton)), {4, 4});
        EXPECT_TRUE(PumpUntil([&] { return !Link().m_bConnected; })) << "the connect button acted";
    }

    bool seen = true;
    std::size_t answeredAt = 0;
    sim::SimMemory before;
    std::unique_ptr<AnsweredBoxes> answers;
    MenuChoice tracker;
    linktest::FakeFileDialog files;
};

struct Transfer {
    const char* name;
    void (LinkGoneAtAnswer::*run)();
    // What it says when started without a link ("" for nothing).
    CString offline;
};

const Transfer kTransfers[] = {
    {"SaveAll", &LinkGoneAtAnswer::SaveAll, kLinkFailed},
    {"LoadAll", &LinkGoneAtAnswer::LoadAll, ""},
    {"SavePresetFile", &LinkGoneAtAnswer::SavePresetFile, ""},
    {"LoadPresetFile", &LinkGoneAtAnswer::LoadPresetFile, ""},
    {"FactoryRestore", &LinkGoneAtAnswer::FactoryRestore, kNoConnection},
    {"PresetSave", &LinkGoneAtAnswer::PresetSave, kLinkFailed},
    {"PresetRecall", &LinkGoneAtAnswer::PresetRecall, kLinkFailed},
    {"PresetDelete", &LinkGoneAtAnswer::PresetDelete, kLinkFailed},
    {"FirmwareUpdate", &LinkGoneAtAnswer::FirmwareUpdate, kNoConnection},
};

class LinkGoneAtAnswerThreaded : public LinkGoneAtAnswer,
                                 public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(LinkGoneAtAnswerThreaded, EndsAsWithoutALinkAndHoldsNothing) {
    const Transfer& transfer = kTransfers[std::get<0>(GetParam())];
    seen = std::get<1>(GetParam());
    (this->*transfer.run)();
    ExpectNothingHeld();

    const std::vector<CString> said = SaidAfterAnswer();
    for (const CString& text : said)
        EXPECT_TRUE(text == transfer.offline || text == kLinkFailed) << "said: " << text;
    if (seen && !transfer.offline.empty()) {
        EXPECT_NE(std::find(said.begin(), said.end(), transfer.offline), said.end())
            << "the answer said what the transfer says without a link";
    }
    if (!seen) {
        EXPECT_FALSE(said.empty()) << "the failure was said";
    }

    ExpectReconnectedToWhatItHeld();
}

INSTANTIATE_TEST_SUITE_P(, LinkGoneAtAnswerThreaded,
                         ::testing::Combine(::testing::Range(0, int(std::size(kTransfers))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(kTransfers[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) ? "_SeenBeforeTheAnswer" : "_CutRightAfterIt");
                         });

// The user's own sequence in one run of the program, with nothing reset
// between its steps: work done offline (a preset file saved, which names the
// live preset after the file, and files loaded) is not written over the
// processor's presets when it is plugged back in; the connect reads first.
class OfflineWorkThreaded : public LinkGoneAtAnswer {};

TEST_F(OfflineWorkThreaded, IsNotWrittenToTheProcessorAtTheNextConnect) {
    ClickAt(*View()->GetDlgItem(int(kConnectButton)), {4, 4});
    ASSERT_TRUE(PumpUntil([&] { return !Link().m_bConnected; }));
    backend->Bus().Unplug();
    Pump();

    const CString rock = documents + "/Rock.rdds";
    files.Answer(rock);
    ChooseFrom(kPresetMenuButton, kSavePresetFileItem);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(rock)));
    ExpectReconnectedToWhatItHeld();

    // Once more, offline from a lost link, with files loaded as well.
    ClickAt(*View()->GetDlgItem(int(kConnectButton)), {4, 4});
    ASSERT_TRUE(PumpUntil([&] { return Online(); })) << TransferEnd();
    before = processor.Memory();
    backend->Bus().Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !Link().m_bConnected; }));
    const std::size_t shown = answers->Texts().size();
    for (const CString& file : {rock, OtherOne()}) {
        files.Answer(file);
        ChooseFrom(kPresetMenuButton, kLoadPresetFileItem);
    }
    files.Answer(OtherAll());
    ChooseFrom(kPresetMenuButton, kLoadAllPresetsItem);
    files.Answer(rock);
    ChooseFrom(kPresetMenuButton, kSavePresetFileItem);
    EXPECT_EQ(answers->Texts().size(), shown) << "offline, files are saved and loaded without a word";
    ExpectNothingHeld();
    ExpectReconnectedToWhatItHeld();
}

// Another running instance holds the processor, so the update cannot open
// it; the user quits the update.  Once that instance has let go, the
// processor plugged in again is connected to, as it is without the update.
class UpdateNeverOpenedThreaded : public AppFixture {};

TEST_F(UpdateNeverOpenedThreaded, LeavesTheProcessorsArrivalConnectingAgain) {
    ASSERT_TRUE(Start());
    const CString path = backend->Bus().ProcessorPath();
    SetValue("USB", path, "1"); // a process that lives as long as the machine
    backend->Bus().Plug();
    Pump();
    ASSERT_EQ(View()->GetLink().m_bConnected, 0) << "the processor is in use";

    const firmware_test::TempFile firmware(
        firmware_test::FirmwareBytes(firmware_test::DspImage(), firmware_test::McuImage(64)));
    linktest::FakeFileDialog files;
    files.Answer(firmware.Path());
    bool polling = false;
    WhenOpen<CUpgradeDlg>([&](CUpgradeDlg& update) {
        ClickAt(*update.GetDlgItem(CUpgradeDlg::kBrowseButton), {3, 3});
        ClickAt(*update.GetDlgItem(CUpgradeDlg::kUpdateButton), {3, 3});
        polling = update.IsPolling();
        ClickAt(*update.GetDlgItem(CUpgradeDlg::kQuitButton), {3, 3});
    });
    MenuChoice tracker(kFirmwareItem);
    ClickAt(*View()->GetDlgItem(int(kSystemButton)), {3, 3});
    Pump();
    ASSERT_TRUE(polling) << "the update waited for the processor";
    EXPECT_EQ(CDialog::ActiveModal(), nullptr);

    SetValue("USB", path, "");
    backend->Bus().Unplug();
    Pump();
    backend->Bus().Plug();
    EXPECT_TRUE(PumpUntil([&] { return View()->GetLink().m_bConnected && g_bOnline; })) << TransferEnd();
}

} // namespace
