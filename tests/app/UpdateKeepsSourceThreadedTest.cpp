// A firmware update started from the update dialog of the running program
// while it is online: a status reply the link took just before the update
// stopped it must not reach the model once the update's link runs, whatever
// the update left of the status list.  The source shown and the one a preset
// file stores stay what the processor holds.

#include "app/UpgradeDlg.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "model/PresetJson.h"
#include "platform/sys/MessageQueue.h"
#include "platform/win/Input.h"
#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/link/FakeFileDialog.h"
#include "tests/link/FirmwareTestFiles.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace apptest;

constexpr int kStatusInputMode = 14;
constexpr BYTE kHiLevel = 1;
constexpr UINT kSavePresetItem = 725;

enum class Link { Tcp, Usb };

class UpdateKeepsSourceThreaded : public AppFixture, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        processor.UpdateMemory([](sim::SimMemory& m) { m.settings.inputSettings[0] = kHiLevel; });
        if (GetParam() == Link::Tcp) {
            ASSERT_TRUE(server.Start(0));
            g_nDevicePort = server.Port();
            ping.Answer(true);
        } else {
            backend->Bus().SetRestart(1500, true, 50);
            backend->Bus().Plug();
        }
        ASSERT_TRUE(Start());
        clock->Advance(500); // the first ping tick finds the processor
        ASSERT_TRUE(PumpUntil([&] { return View()->GetLink().m_bConnected != 0 && g_bOnline != 0; }));
        ASSERT_TRUE(PumpUntil([&] { return View()->GetStrip(11).IsWindowVisible() != FALSE; }));
    }
    void TearDown() override {
        if (dialog) {
            dialog->DestroyWindow();
            dialog.reset();
        }
        AppFixture::TearDown();
        server.Stop();
        g_nDevicePort = 8899;
        g_strHexFile.clear();
        // Left by the update: a new process starts without them.  The next
        // program's first ping would wait for the restart to settle, and its
        // USB connect would try the path the processor restarted at.
        g_bFirmwareRebooting = 0;
        g_strUsbDevicePath.clear();
        g_saHidPaths.clear();
    }

    CString Source() const { return View()->GetSourceList().GetWindowText(); }

    // Lets the link take one more status reply and post its notice, which
    // nothing handles until the test pumps again.
    static bool StatusNoticeWaiting() {
        {
            CModelLock lock(true);
            g_DeviceStatus[kStatusInputMode] = 0xEE;
        }
        return platform::WaitHandlingSentMessages(
            [] {
                CModelLock lock(true);
                return g_DeviceStatus[kStatusInputMode] == kHiLevel;
            },
            20'000);
    }

    // The update button pressed and released without handling what was
    // posted before: the notice is handled once the update's link runs.
    void PressUpdate() {
        const HWND button = dialog->GetDlgItem(int(CUpgradeDlg::kUpdateButton))->GetSafeHwnd();
        platform::win::MouseInput(button, WM_LBUTTONDOWN, {4, 4});
        platform::win::MouseInput(button, WM_LBUTTONUP, {4, 4});
        platform::win::MouseLeftWindows();
    }

    bool UpdateDone() const {
        const auto entries = boxes->Entries();
        return processor.Firmware().complete && g_nLinkMode == 0 &&
               std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.text == "Update successfully"; });
    }

    // Save Preset from the preset menu's command; the input source the file holds.
    int SavedSource() {
        const CString path = m_dir.filePath("after-update.rdds").toStdString();
        {
            linktest::FakeFileDialog dialogs;
            dialogs.Answer(path);
            View()->SendMessage(WM_COMMAND, MAKEWPARAM(kSavePresetItem, 0), 0);
            Pump();
        }
        DeviceSettingsArea settings{};
        std::vector<BYTE> image(kDeviceImageSize, 0);
        if (!CPresetJson().ReadPresetFile(settings, image.data(), path))
            return -1;
        return settings.InputSettings[0];
    }

    sim::SimTcpServer server{processor};
    firmware_test::TempFile file{firmware_test::FirmwareBytes({}, firmware_test::McuImage(500))};
    std::unique_ptr<CUpgradeDlg> dialog;
};

TEST_P(UpdateKeepsSourceThreaded, TheSourceShownAndSavedStaysTheProcessorsAcrossAnUpdate) {
    ASSERT_EQ(Source(), "Hi.Level");
    g_strHexFile = file.Path();
    dialog = std::make_unique<CUpgradeDlg>(View()->GetLink());
    ASSERT_TRUE(dialog->Create(CUpgradeDlg::IDD));
    dialog->ShowWindow(SW_SHOW);

    ASSERT_TRUE(StatusNoticeWaiting());
    PressUpdate();
    ASSERT_EQ(dialog->IsConnectedAtStart(), 1);
    Pump();
    EXPECT_EQ(Source(), "Hi.Level") << "while the update runs";

    ASSERT_TRUE(PumpUntil([&] { return UpdateDone(); }, 60'000));
    EXPECT_EQ(Source(), "Hi.Level");
    EXPECT_EQ(SavedSource(), kHiLevel);
    EXPECT_EQ(processor.Memory().settings.inputSettings[0], kHiLevel);
}

INSTANTIATE_TEST_SUITE_P(Links, UpdateKeepsSourceThreaded, ::testing::Values(Link::Tcp, Link::Usb),
                         [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "Usb"; });

} // namespace
