// Notices the link posted that are handled only after the link stopped and a
// new one opened (or after the status list was cleared): each changes nothing.
// The test's thread plays the communication thread: it feeds the reply to
// the parser (or runs the step) that posts the notice, then the link stops
// and opens again before the view handles what is queued.

#include "link/KTVCommand.h"
#include "model/FrameBuilders.h"
#include "tests/link/FirmwareTestFiles.h"
#include "tests/link/SimTestFrames.h"
#include "tests/link/ViewLinkFixture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kHiLevel = 1;

class StaleNotice : public linktest::ViewLink {
protected:
    CKTVCommand& Command() { return view->GetKTVCommand(); }

    // A read of the record or block goes out as the head frame, and its
    // answer with `payload` comes in.
    void Answer(BYTE preset, BYTE type, BYTE channel, BYTE block, Bytes payload) {
        auto request = std::make_unique<CSendData>();
        request->SetData(simtest::Request(frame::kCmdRead, preset, type, channel, block));
        Command().AddCommand(std::move(request));
        Feed(simtest::Request(frame::kReplyData, preset, type, channel, block, std::move(payload)));
    }
    void Feed(const Bytes& bytes) {
        std::memcpy(g_NetRecvBuf, bytes.data(), bytes.size());
        Command().OnNetworkData(int(bytes.size()));
    }
    // The link stops as the update dialog stops it, and opens again.
    void StopAndReopen() {
        view->DisconnectForUpdate();
        OpenWithoutThread();
        Command().ClearCommands();
    }
    // No message box since the row began.
    bool NoBoxes() { return boxes.Entries().size() == m_boxesBefore; }
    std::size_t m_boxesBefore = 0;
};

TEST_F(StaleNotice, ANoticeOfAStoppedLinkOrOfAClearedStatusListChangesNothing) {
    const firmware_test::TempFile file(firmware_test::FirmwareBytes({}, firmware_test::McuImage(100)));
    struct Case {
        const char* notice;
        std::function<void()> post;
        // What happens before the view handles the notice.
        std::function<void()> between;
        std::function<bool()> unchanged;
    };
    auto stopAndReopen = [this] { StopAndReopen(); };
    const Case cases[] = {
        {"status, the list cleared by a firmware file loaded while the link runs",
         [&] { Answer(0, DATA_DEVICE_INFO, INFO_STATUS, 0, Bytes(15, kHiLevel)); },
         [&] {
             g_strHexFile = file.Path();
             ASSERT_EQ(view->LoadFirmwareFile(0), 1);
         },
         [] { return g_DeviceSettings.InputSettings[0] == kHiLevel && g_nInputMode == kHiLevel; }},
        {"status across a stop and a reconnect",
         [&] { Answer(0, DATA_DEVICE_INFO, INFO_STATUS, 0, Bytes(15, 3)); }, stopAndReopen,
         [] { return g_DeviceSettings.InputSettings[0] == kHiLevel && g_nInputMode == kHiLevel; }},
        {"live data", [&] { Answer(0, DATA_OUTPUT, kOutputCount - 1, 0, Bytes(kOutputRecordSize, 5)); },
         stopAndReopen, [] { return g_bOnline == 0; }},
        {"all presets",
         [&] {
             Answer(kPresetCount, DATA_OUTPUT, kOutputCount - 1, frame::kBlockStoredRecord,
                    Bytes(kOutputRecordSize, 5));
         },
         [&] {
             StopAndReopen();
             g_bTransferBusy = 1;
         },
         [] { return g_bTransferBusy == 1; }},
        {"routing",
         [&] {
             Answer(0, DATA_DEVICE_INFO, INFO_SOUND_DELAY, 0, Bytes(sizeof g_DeviceSettings.SoundDelay, 0));
         },
         stopAndReopen, [&] { return Command().GetCommandCount() == 0; }},
        {"version",
         [&] {
             Answer(0, DATA_DEVICE_INFO, INFO_VERSION_LABEL, 0,
                    Bytes{'K', 'W', 'E', 'X', '-', 'D', 'V', '1'});
         },
         stopAndReopen, [&] { return Command().GetCommandCount() == 0 && g_bOnline == 0; }},
        {"empty data reply", [&] { Answer(0, DATA_DEVICE_INFO, INFO_STATUS, 0, {}); }, stopAndReopen,
         [&] { return view->m_bConnected == 1 && NoBoxes(); }},
        {"transfer done",
         [&] {
             auto last = BuildSystemFrame(INFO_LOCK_BLOCK, 0);
             last->SetProgressPos(3);
             last->SetNotifyEnd(1);
             Command().AddCommand(std::move(last));
             Feed(simtest::Request(frame::kReplyAck, 0, 9, 0, 0, {}));
         },
         [&] {
             StopAndReopen();
             g_bTransferBusy = 1;
         },
         [] { return g_bTransferBusy == 1; }},
        {"link lost",
         [&] {
             Command().AddCommand(BuildBandFrame(DATA_STATUS_POLL, 0, 0));
             Command().GetCurrentCommand()->SetRetries(2); // its next write is one too many
             view->UsbWriteStep();
         },
         stopAndReopen, [&] { return view->m_bConnected == 1 && g_nLinkMode == 1 && NoBoxes(); }},
        {"firmware done",
         [&] {
             Command().AddCommand(BuildBandFrame(DATA_STATUS_POLL, 0, 0));
             Command().FinishUpgrade();
         },
         [&] {
             StopAndReopen();
             g_bUpgrading = 1;
         },
         [&] { return view->m_bConnected == 1 && g_bUpgrading == 1 && NoBoxes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        OpenWithoutThread();
        g_bUsbLinkUp = 1;
        g_DeviceSettings.InputSettings[0] = kHiLevel;
        g_nInputMode = kHiLevel;
        g_bOnline = 0;
        g_bTransferBusy = 0;
        m_boxesBefore = boxes.Entries().size();
        c.post();
        c.between();
        view->TakeMessages();
        EXPECT_TRUE(c.unchanged());
        view->StopCommThread(1);
        view->DisconnectUsb();
        Command().ClearCommands();
        linktest::ResetLinkGlobals();
        g_strHexFile.clear();
    }
}

} // namespace
