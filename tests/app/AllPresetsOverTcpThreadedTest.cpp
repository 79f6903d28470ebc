// Save All Presets, Load All Presets and Load Machine Preset chosen from the
// preset menu of the running program, against the simulated processor over
// TCP, while replies come out of turn: status replies nobody asked for,
// replies that come after the link gave up waiting for them and asked again,
// an answer that comes twice, and a second copy of an answer that comes on
// its own before a later write is lost.

#include "app/DisplayDlg.h"
#include "app/ProgramDlg.h"
#include "link/LinkGlobals.h"
#include "link/Net_Socket.h"
#include "model/DataDefine.h"
#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"
#include "tests/link/DistinctPresets.h"
#include "tests/link/FakeFileDialog.h"
#include "tests/link/HeldPauses.h"

#include <QFile>
#include <QTimer>

#include <cstring>
#include <string>

namespace {

using namespace apptest;

class AllPresetsOverTcpThreaded : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        processor.UpdateMemory([](sim::SimMemory& m) { linktest::FillDistinctPresets(m, 0); });
        ASSERT_TRUE(server.Start(0));
        g_nDevicePort = server.Port();
        ping.Answer(true);
        ASSERT_TRUE(Start());
        clock->Advance(500); // the first ping tick finds the processor
        ASSERT_TRUE(PumpUntil([&] { return View()->GetLink().m_bConnected != 0 && g_bOnline != 0; }));
        ASSERT_TRUE(PumpUntil([&] { return View()->GetStrip(11).IsWindowVisible() != FALSE; }));
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.Stop();
        g_nDevicePort = 8899;
    }

    void ChooseFromPresetMenu(UINT item) {
        tracker.choose = item;
        ClickAt(*View()->GetDlgItem(int(kPresetMenuButton)), {3, 3});
        Pump();
    }
    // Queues `count` unasked status replies in front of the answer to the
    // first read of the record.
    void StaleStatusBefore(BYTE type, BYTE channel, int count) {
        sim::SimFault fault{sim::SimFaultKind::StaleStatus, count};
        fault.type = type;
        fault.channel = channel;
        processor.InjectFault(fault);
    }
    // The answer to the first request for the record comes only after the
    // link gave up on it, in front of the answer to its second request.
    void LateAnswerTo(BYTE type, BYTE channel) {
        sim::SimFault fault{sim::SimFaultKind::Late};
        fault.type = type;
        fault.channel = channel;
        processor.InjectFault(fault);
    }

    // Saves every preset of the processor into a file, as the menu does.
    CString SaveAllPresets() {
        const CString saved = documents + "/backup.rdda";
        dialogs.Answer(saved);
        ChooseFromPresetMenu(kSaveAllPresetsItem);
        EXPECT_TRUE(PumpUntil([&] { return g_bTransferBusy == 0; }, 60'000));
        EXPECT_EQ(TransferEnd(), "done");
        return saved;
    }
    // The values of the system data's master switch the processor was sent.
    std::vector<BYTE> MasterWrites() const {
        std::vector<BYTE> master;
        for (const auto& r : processor.Requests()) {
            if (r.command == frame::kCmdWrite && r.type == DATA_DEVICE_INFO && r.channel == INFO_SYSTEM_DATA)
                master.push_back(r.payload[6]);
        }
        return master;
    }

    // How often the processor got the request.
    int Sent(BYTE command, BYTE type, BYTE channel, BYTE preset) const {
        int count = 0;
        for (const auto& r : processor.Requests())
            count += r.command == command && r.type == type && r.channel == channel && r.preset == preset;
        return count;
    }
    // The live preset and the six stored ones as the program holds them.
    static sim::SimMemory ProgramsPresets() {
        sim::SimMemory memory;
        CModelLock lock(true);
        std::memcpy(memory.Image(0), g_DeviceImage, kDeviceImageSize);
        for (int p = 1; p <= kPresetCount; ++p)
            std::memcpy(memory.Image(p), g_PresetImages[p - 1], kDeviceImageSize);
        return memory;
    }
    // Whether every record is the same in both images.
    static bool SameRecords(const BYTE* a, const BYTE* b) {
        for (BYTE type : {BYTE(DATA_MUSIC_INPUT), BYTE(DATA_OUTPUT)}) {
            const sim::SimRecordLayout layout = *sim::RecordLayoutOf(type);
            const std::size_t from = layout.offset;
            const std::size_t to = layout.offset + layout.stride * std::size_t(layout.channels);
            if (std::memcmp(a + from, b + from, to - from) != 0)
                return false;
        }
        return true;
    }
    // Whether every record of presets 0..6 is the same in both memories.
    static bool SameRecords(const sim::SimMemory& a, const sim::SimMemory& b) {
        for (int p = 0; p <= kPresetCount; ++p) {
            if (!SameRecords(a.Image(p), b.Image(p)))
                return false;
        }
        return true;
    }

    // Load Machine Preset: the preset's row and the Load button in the
    // preset dialog, which is then closed.
    void LoadMachinePreset(int preset) {
        // Looked for at each turn of the loop: the dialog opens from the menu's
        // choice, later than the next turn when the machine is busy.
        apptest::WhenOpen<CProgramDlg>([preset](CProgramDlg& presets) {
            CRect row;
            presets.m_grid.GetCellRect(preset, 1, &row);
            ClickAt(presets.m_grid, {row.CenterPoint().x, row.CenterPoint().y});
            ClickAt(presets.m_btnAction, {3, 3});
            presets.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        ChooseFromPresetMenu(kLoadMachinePresetItem);
    }

    sim::SimTcpServer server{processor};
    MenuChoice tracker;
    linktest::FakeFileDialog dialogs;
};

TEST_F(AllPresetsOverTcpThreaded, TheSavedFileHoldsTheProcessorsPresetsAndLoadingItWritesThemBack) {
    const sim::SimMemory original = processor.Memory();

    // Save All Presets, with status replies nobody asked for in front of the
    // answers to two reads (the second more than one receive can hold), and
    // the answer to a third after its time limit.
    StaleStatusBefore(DATA_MUSIC_INPUT, 0, 5);
    StaleStatusBefore(DATA_OUTPUT, 5, 20);
    LateAnswerTo(DATA_MUSIC_INPUT, 2);
    const CString saved = documents + "/backup.rdda";
    dialogs.Answer(saved);
    ChooseFromPresetMenu(kSaveAllPresetsItem);
    // Seen at the processor: a loaded machine may let the link run the whole
    // transfer while the menu's choice is still being handled, the busy
    // flag down again by the time it returns.
    ASSERT_TRUE(PumpUntil([&] { return Sent(frame::kCmdRead, DATA_MUSIC_INPUT, 0, 1) > 0; }))
        << "the reads were queued";
    // The transfer ends for the user when the popup may go: by then the
    // file holds every preset.
    ASSERT_TRUE(PumpUntil([&] { return g_bTransferBusy == 0; }, 60'000));
    ASSERT_EQ(TransferEnd(), "done");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(saved)));
    EXPECT_TRUE(StoredPresetsIn(saved) ==
                StoredPresetsOf(original, m_dir.filePath("expected.rdda").toStdString()));
    EXPECT_EQ(Sent(frame::kCmdRead, DATA_MUSIC_INPUT, 2, 1), 2) << "the read answered late went out again";
    EXPECT_TRUE(boxes->Entries().empty());

    // Every stored preset and the live one change on the processor; loading
    // the file, with one answer past its time limit, writes them back.
    processor.UpdateMemory([](sim::SimMemory& m) {
        for (int p = 0; p <= kPresetCount; ++p)
            std::memset(m.Image(p) + kMusicRecordOffset, 0x3C, sim::kImageSize - kMusicRecordOffset);
    });
    LateAnswerTo(DATA_MUSIC_INPUT, 3);
    processor.ClearRequests();
    dialogs.Answer(saved);
    ChooseFromPresetMenu(kLoadAllPresetsItem);
    ASSERT_TRUE(PumpUntil([&] { return Sent(frame::kCmdWrite, DATA_MUSIC_INPUT, 0, 0) > 0; }))
        << "the writes were queued: " << TransferEnd() << ", busy " << g_bTransferBusy << ", "
        << processor.Requests().size() << " requests since the save";
    const sim::SimMemory loaded = ProgramsPresets();
    ASSERT_TRUE(
        PumpUntil([&] { return g_bTransferBusy == 0 && SameRecords(processor.Memory(), loaded); }, 60'000))
        << TransferEnd();
    // The batch ends with the master switched back on.
    ASSERT_TRUE(PumpUntil([&] { return MasterWrites().size() >= 2; }));
    EXPECT_EQ(MasterWrites(), (std::vector<BYTE>{0, 1}));
    EXPECT_EQ(processor.Memory().settings.systemData[6], 1);
    EXPECT_EQ(Sent(frame::kCmdWrite, DATA_MUSIC_INPUT, 3, 0), 2)
        << "the write whose answer came late went out once more";
    EXPECT_TRUE(boxes->Entries().empty());
    EXPECT_EQ(View()->GetLink().m_bConnected, 1);
}

// The processor answers the mute write that opens the load twice, both
// answers in one piece: the second takes none of the reads behind it, and
// every record of the preset reaches the live image.
TEST_F(AllPresetsOverTcpThreaded, LoadingAPresetWhoseMuteWriteIsAnsweredTwiceBringsEveryRecord) {
    constexpr int preset = 3;
    {
        CModelLock lock(true);
        ASSERT_FALSE(SameRecords(g_DeviceImage, processor.Memory().Image(preset)));
    }
    sim::SimFault twice{sim::SimFaultKind::Twice};
    twice.type = DATA_DEVICE_INFO;
    twice.channel = INFO_SYSTEM_DATA;
    processor.InjectFault(twice);
    processor.ClearRequests();
    LoadMachinePreset(preset);
    ASSERT_TRUE(PumpUntil([&] {
        return g_bOnline != 0 && g_bTransferBusy == 0 && Sent(frame::kCmdRead, DATA_OUTPUT, 11, preset) == 1;
    })) << TransferEnd();
    const sim::SimMemory memory = processor.Memory();
    CModelLock lock(true);
    EXPECT_TRUE(SameRecords(g_DeviceImage, memory.Image(preset)));
    EXPECT_TRUE(SameRecords(memory.Image(0), memory.Image(preset))) << "the processor recalled it";
}

// The acknowledgement of the 50th record write comes a second time, 5 ms
// later and on its own, and the 53rd record write is lost on the way.  The
// second copy answers nothing the link asked: taken for a later write, every
// write after it would take the answer of the one before, and the lost one
// would pass.  The load ends with the processor holding the file, or fails
// and says so; it never ends quietly with a record missing.
TEST_F(AllPresetsOverTcpThreaded, ADoubledAnswerAndALostWriteNeverEndAsALoadWithARecordMissing) {
    const CString saved = SaveAllPresets();
    processor.UpdateMemory([](sim::SimMemory& m) {
        for (int p = 0; p <= kPresetCount; ++p)
            std::memset(m.Image(p) + kMusicRecordOffset, 0x3C, sim::kImageSize - kMusicRecordOffset);
    });
    const auto recordWrite = [](const sim::SimFrame& f) {
        return f.command == frame::kCmdWrite && (f.type == DATA_MUSIC_INPUT || f.type == DATA_OUTPUT);
    };
    linktest::DoubleThenLose(processor, recordWrite, 50, 53);
    processor.ClearRequests();
    const std::uint64_t staleBefore = g_nStaleBytes;

    linktest::HeldPauses pauses(*clock, server, 5);
    dialogs.Answer(saved);
    ChooseFromPresetMenu(kLoadAllPresetsItem);
    // The held pauses keep the load going until the loop below turns them.
    ASSERT_EQ(g_bTransferBusy, 1) << "the writes were queued";
    const sim::SimMemory loaded = ProgramsPresets();
    // Over once the master is back on, or the link was given up.
    ASSERT_TRUE(PumpUntil(
        [&] {
            pauses.Turn();
            return MasterWrites().size() >= 2 || !boxes->Entries().empty();
        },
        60'000));

    if (boxes->Entries().empty()) {
        EXPECT_TRUE(SameRecords(processor.Memory(), loaded))
            << "every record of the file reached the processor";
        EXPECT_EQ(View()->GetLink().m_bConnected, 1);
    } else {
        EXPECT_EQ(boxes->Entries().front().text, "Connection failure!");
        EXPECT_EQ(View()->GetLink().m_bConnected, 0);
    }
    EXPECT_GT(g_nStaleBytes, staleBefore) << "the second copy was dropped as stale";
}

// The network goes down while Save All's file dialog is open.  The answer
// finds no link and says so; nothing stays busy, no file is written, and once
// the network is back the connect button connects again, and the connect
// writes nothing before it has read the processor.
TEST_F(AllPresetsOverTcpThreaded, SaveAllWhoseNetworkWentWhileTheFileWasChosenEndsAndTheButtonConnects) {
    const CString saved = documents + "/lost.rdda";
    const std::uint16_t port = server.Port();
    dialogs.Answer(saved);
    dialogs.whileOpen = [&] {
        server.Stop();
        EXPECT_TRUE(PumpUntil([&] { return View()->GetLink().m_bConnected == 0; }, 60'000))
            << "the network's end was seen";
    };
    ChooseFromPresetMenu(kSaveAllPresetsItem);
    dialogs.whileOpen = {};
    ASSERT_EQ(View()->GetLink().m_bConnected, 0);
    Pump();
    EXPECT_EQ(g_bTransferBusy, 0);
    EXPECT_FALSE(g_pDisplayDlg->IsWindowVisible());
    EXPECT_TRUE(View()->IsWindowEnabled());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(saved)));
    ASSERT_GE(boxes->Entries().size(), 2u) << "the loss and the answer were both said";
    EXPECT_EQ(boxes->Entries().back().text, "Connection failure!");
    EXPECT_EQ(g_bPresetNamePending, 0);
    EXPECT_EQ(g_bSysBlock5Pending, 0);

    ASSERT_TRUE(server.Start(port));
    processor.ClearRequests();
    ClickAt(*View()->GetDlgItem(1413), {4, 4});
    ASSERT_TRUE(PumpUntil([&] { return View()->GetLink().m_bConnected != 0 && g_bOnline != 0; }))
        << TransferEnd();
    const auto requests = processor.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.front().command, frame::kCmdWrite);
}

} // namespace
