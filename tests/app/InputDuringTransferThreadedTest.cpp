// The program online against the simulated processor on the in-process USB
// device, loading an all-presets file that differs from what the processor
// holds: while the transfer notice shows, the user's clicks and keys on the
// main window change nothing, and the processor ends up holding the file.
// The communication thread's pauses are held so the transfer is still
// running whatever the load of the machine.

#include "app/DisplayDlg.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutputDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"
#include "tests/link/DistinctPresets.h"
#include "tests/link/FakeFileDialog.h"

#include <QTest>

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

using namespace apptest;

// Counts the popup menus shown; the first chooses `choose`, the rest nothing.
class CountedMenus final : public platform::win::PopupMenuTracker {
public:
    explicit CountedMenus(UINT first) : m_choose(first) {
        m_previous = platform::win::InstallPopupMenuTracker(this);
    }
    ~CountedMenus() override { platform::win::InstallPopupMenuTracker(m_previous); }
    CountedMenus(const CountedMenus&) = delete;
    CountedMenus& operator=(const CountedMenus&) = delete;
    UINT Track(const platform::win::MenuData&, POINT, UINT, HWND) override {
        ++shown;
        return std::exchange(m_choose, 0);
    }

    int shown = 0;

private:
    UINT m_choose;
    platform::win::PopupMenuTracker* m_previous = nullptr;
};

class InputDuringTransferThreaded : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        processor.UpdateMemory([](sim::SimMemory& m) { linktest::FillDistinctPresets(m, 0); });
        ping.Answer(true);
        backend->Bus().Plug();
    }
    void TearDown() override {
        if (m_commThread)
            clock->LetGoOf(*m_commThread);
        AppFixture::TearDown();
    }
    // From now on the communication thread waits at its next pause until
    // the time moves on or it is let go of.  It is the thread that writes
    // to the processor.
    void HoldTheLink() {
        sim::SimFault spy;
        spy.matches = [this](const sim::SimFrame&) {
            std::lock_guard lock(m_spyMutex);
            m_writer = std::this_thread::get_id();
            return false;
        };
        processor.InjectFault(spy);
        ASSERT_TRUE(PumpUntil([&] {
            std::lock_guard lock(m_spyMutex);
            return m_writer != std::thread::id();
        }));
        std::lock_guard lock(m_spyMutex);
        m_commThread = m_writer;
        clock->HoldSleepsOf(*m_commThread);
    }
    void LetTheLinkGo() {
        clock->LetGoOf(*m_commThread);
        m_commThread.reset();
    }
    // A key as the desktop gives it to the active window, the main one.
    void Key(Qt::Key key, const char* text) {
        QTest::sendKeyEvent(QTest::Click, platform::win::Window::From(MainWindow())->widget, key, text,
                            Qt::NoModifier);
        Pump();
    }

private:
    std::mutex m_spyMutex;
    std::thread::id m_writer;
    std::optional<std::thread::id> m_commThread;
};

TEST_F(InputDuringTransferThreaded, ClicksAndKeysOnTheMainWindowChangeNothingWhileALoadAllRuns) {
    // The file: every stored preset different from the processor's.
    const CString file = documents + "/other.rdda";
    sim::SimMemory other;
    linktest::FillDistinctPresets(other, 0, 99);
    const std::vector<BYTE> wanted = StoredPresetsOf(other, file);
    ASSERT_TRUE(StoredPresetsOf(processor.Memory(), documents + "/before.rdda") != wanted);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] {
        return g_bOnline && !g_pDisplayDlg->IsWindowVisible() && View()->GetStrip(11).IsWindowVisible();
    }));
    COutputDlg& page = View()->GetOutputPage();
    CDelayDlg& units = page.m_delayPanel;
    const int cmBefore = units.GetUnitState(CDelayDlg::kCm);
    CWnd& band = *page.GetDlgItem(5200);

    // Load All from the PRESET menu, the link held.
    HoldTheLink();
    CountedMenus menus(kLoadAllPresetsItem);
    linktest::FakeFileDialog dialogs;
    dialogs.Answer(file);
    CWnd& presetButton = *View()->GetDlgItem(int(kPresetMenuButton));
    ClickAt(presetButton, {3, 3});
    ASSERT_TRUE(PumpUntil([&] { return g_bTransferBusy && g_pDisplayDlg->IsWindowVisible(); }));
    ASSERT_EQ(menus.shown, 1);
    const CString bandBefore = band.GetWindowText();

    // PRESET, which the click gave the keys, opens no menu.
    Key(Qt::Key_Space, " ");
    Key(Qt::Key_Down, "");
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(menus.shown, 1) << "a key opened the preset menu";
    ClickAt(*units.GetDlgItem(2820), {4, 4});
    Pump();
    EXPECT_EQ(units.GetUnitState(CDelayDlg::kCm), cmBefore);
    ClickAt(band, {4, 4});
    Key(Qt::Key_7, "7");
    EXPECT_EQ(band.GetWindowText(), bandBefore);
    ClickAt(*View()->GetDlgItem(1413), {4, 4});
    Pump();
    EXPECT_TRUE(g_bTransferBusy && View()->GetLink().m_bConnected) << "the connect button acted";
    EXPECT_TRUE(boxes->Entries().empty());

    // The transfer goes on to its end; the keys are where they were.
    LetTheLinkGo();
    ASSERT_TRUE(PumpUntil([&] { return !g_bTransferBusy && !g_pDisplayDlg->IsWindowVisible(); }, 60'000));
    EXPECT_EQ(TransferEnd(), "done");
    EXPECT_EQ(::GetFocus(), presetButton.GetSafeHwnd());
    EXPECT_TRUE(StoredPresetsOf(processor.Memory(), documents + "/after.rdda") == wanted)
        << "the processor holds the file";
}

} // namespace
