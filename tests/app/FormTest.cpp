// The main view as a user meets it: its layout, keys, dragging, the window
// region, and the handlers behind the strips, the source list and the
// mixer button; the language switch and back.

#include "app/DisplayDlg.h"
#include "link/KTVCommand.h"
#include "model/Filter.h"
#include "model/FrameFormat.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/sys/UserMessages.h"
#include "platform/win/Input.h"
#include "platform/win/TopLevel.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ShellFixture.h"
#include "tests/link/FakeFileDialog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using apptest::AppFixture;

// Each test starts with the application already running; the master volume is a global that
// several tests set, so teardown zeroes it before the base fixture shuts down.
class Form : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // An ASSERT in SetUp ends the test at once when the application fails to start, so no test
        // body runs against a missing view.
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        g_nMasterVolume = 0;
        AppFixture::TearDown();
    }
    // Reaches the model record of output i through the view's data, so tests can set and read
    // outputs without touching controls.
    CKTV_OutData* Out(int i) { return View()->m_pData->GetOutput(i); }
    // Converts a view child's screen rectangle into view client coordinates, so layout checks do
    // not depend on where the window sits on the desktop.
    CRect ClientRectOf(UINT id) {
        CRect r;
        View()->GetDlgItem(int(id))->GetWindowRect(&r);
        View()->ScreenToClient(&r);
        return r;
    }
    // Copies the 18 bytes that start 264 bytes into the output's record in the device image; the
    // speaker-type test reads them as mix levels 1 to 18 in the image.
    static std::array<BYTE, 18> ImageLevels(int output) {
        std::array<BYTE, 18> levels{};
        std::memcpy(levels.data(), g_DeviceImage + OutputRecordOffset(output) + 264, levels.size());
        return levels;
    }
};

// Every strip is 140 wide and spans y 499 to 720; starts are 142 or 143 apart, e.g. strip 0 covers
// x 144 to 284 and strip 1 starts at 286.
TEST_F(Form, StripsSitInARowUnderThePageFrame) {
    const int xs[] = {144, 286, 429, 571, 714, 856, 999, 1141, 1284, 1426, 1569, 1711};
    for (int i = 0; i < kOutputCount; ++i) {
        CRect r;
        View()->GetStrip(i).GetWindowRect(&r);
        View()->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(xs[i], 499, xs[i] + 140, 720)) << i;
    }
    // The page frame ends six pixels above the strips; the page fills it
    // under the folded header row, its bypass row and the delay-unit panel
    // inside the frame's edges.
    const CRect frame = ClientRectOf(1368);
    // The frame's bottom at 493 sits six pixels above the strips' top at 499.
    EXPECT_EQ(frame, CRect(0, 33, 1278, 493));
    COutputDlg& page = View()->GetOutputPage();
    auto inView = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        View()->ScreenToClient(&r);
        return r;
    };
    // The frame inset by two pixels on every side, so its drawn edges are excluded.
    const CRect inside(frame.left + 2, frame.top + 2, frame.right - 2, frame.bottom - 2);
    for (CWnd* w : {page.GetDlgItem(5320), page.GetDlgItem(5350), page.GetDlgItem(1976),
                    static_cast<CWnd*>(&page.m_delayPanel)}) {
        const CRect r = inView(*w);
        CRect both;
        // The intersection equals the child's rectangle only when the child lies wholly inside the
        // inset frame.
        both.IntersectRect(r, inside);
        EXPECT_EQ(both, r) << w->GetDlgCtrlID();
    }
    CRect gain;
    View()->GetGainPanel().GetWindowRect(&gain);
    View()->ScreenToClient(&gain);
    // The gain panel shares the strips' top at 499 and ends at x 109, left of strip 0 at 144.
    EXPECT_EQ(gain, CRect(25, 499, 109, 719));
}

TEST_F(Form, EnterAndEscapeOnlyMoveTheFocusToTheView) {
    // Each key is sent from a focused control; afterwards the focus is on the view itself, and the
    // main window still exists and the view is still visible.
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        View()->GetDlgItem(2823)->SetFocus();
        platform::win::KeyInput(key);
        Pump();
        EXPECT_EQ(::GetFocus(), View()->GetSafeHwnd());
        EXPECT_NE(MainWindow(), nullptr);
        EXPECT_TRUE(View()->IsWindowVisible());
    }
}

TEST_F(Form, TabIntoTheViewFocusesTheFirstBandsFrequencyEdit) {
    // A value of 0 means the view itself holds the focus, any other value is the id of the control
    // focused first; both must land on control 5200 of the output page.
    for (int from : {0, 2823}) {
        SCOPED_TRACE(from);
        if (from)
            View()->GetDlgItem(from)->SetFocus();
        else
            View()->SetFocus();
        platform::win::KeyInput(VK_TAB);
        Pump();
        ASSERT_NE(CWnd::GetFocus(), nullptr);
        EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), 5200);
        EXPECT_EQ(CWnd::GetFocus()->GetParent(), &View()->GetOutputPage());
    }
}

TEST_F(Form, AMinimiseAndRestoreKeepTheWindowsShape) {
    // Window rectangle, region box and view rectangle are bundled in one tuple, so one comparison
    // checks all three after the restore.
    auto shape = [&] {
        RECT window;
        app->m_pMainWnd->GetWindowRect(&window);
        RECT region{};
        platform::win::GetWindowRgnBox(MainWindow(), &region);
        RECT view;
        View()->GetWindowRect(&view);
        return std::make_tuple(CRect(window), CRect(region), CRect(view));
    };
    const auto before = shape();
    const HWND minimise = View()->GetDlgItem(2772)->GetSafeHwnd();
    // A press and release at (3, 3) in the minimise control's own client coordinates.
    platform::win::MouseInput(minimise, WM_LBUTTONDOWN, POINT{3, 3}, MK_LBUTTON);
    platform::win::MouseInput(minimise, WM_LBUTTONUP, POINT{3, 3}, 0);
    Pump();
    const auto topLevels = QApplication::topLevelWidgets();
    // The window is hosted on Qt widgets, so the minimised state is checked on the Qt top-level
    // widgets.
    EXPECT_TRUE(std::any_of(topLevels.begin(), topLevels.end(), [](QWidget* w) { return w->isMinimized(); }));
    app->m_pMainWnd->ShowWindow(SW_RESTORE);
    Pump();
    EXPECT_EQ(shape(), before);
    EXPECT_TRUE(app->m_pMainWnd->IsWindowVisible());
}

// The strip's on/off button through the view: the output and the button's
// picture follow each click.
TEST_F(Form, TheStripsOnOffButtonSwitchesItsOutputAndItsPicture) {
    // The solid pictures are installed before restarting, so the restarted view loads them and a
    // centre colour identifies which picture a control shows.
    apptest::SolidPictures pictures;
    Stop();
    ASSERT_TRUE(Start());
    COutRoute_Dlg& strip = View()->GetStrip(4);
    ASSERT_EQ(Out(4)->GetEnable(), 1);
    for (int expected : {0, 1}) {
        SCOPED_TRACE(expected);
        clock->Advance(600);
        const HWND button = strip.m_btnEnable.GetSafeHwnd();
        platform::win::MouseInput(button, WM_LBUTTONDOWN, POINT{3, 3}, MK_LBUTTON);
        platform::win::MouseInput(button, WM_LBUTTONUP, POINT{3, 3}, 0);
        // The pointer moves off the button onto the view before the button's centre colour is
        // read.
        platform::win::MouseInput(View()->GetSafeHwnd(), WM_MOUSEMOVE, POINT{600, 460}, 0);
        Pump();
        // Output 4 starts enabled, so the first click turns it off and the second back on; the
        // view's flag and the strip's flag must both follow.
        EXPECT_EQ(Out(4)->GetEnable(), expected);
        EXPECT_EQ(strip.m_nEnable, expected);
        // Picture 526 shows for an enabled output and 528 for a disabled one.
        EXPECT_EQ(apptest::CentreOf(*app->m_pMainWnd, strip.m_btnEnable),
                  apptest::SolidPictures::ColorOf(expected ? 526 : 528));
    }
}

TEST_F(Form, DraggingTheBackgroundMovesTheWindowAPressOnAControlDoesNot) {
    auto origin = [&] {
        RECT r;
        app->m_pMainWnd->GetWindowRect(&r);
        return CPoint(r.left, r.top);
    };
    const CPoint before = origin();
    const HWND view = View()->GetSafeHwnd();
    // A press on the background at (600, 460) and a move of (50, 20) must shift the window's
    // origin by exactly that offset.
    platform::win::MouseInput(view, WM_LBUTTONDOWN, POINT{600, 460}, MK_LBUTTON);
    platform::win::MouseInput(view, WM_MOUSEMOVE, POINT{650, 480}, MK_LBUTTON);
    platform::win::MouseInput(view, WM_LBUTTONUP, POINT{650, 480}, 0);
    Pump();
    EXPECT_EQ(origin(), CPoint(before.x + 50, before.y + 20));

    const CPoint moved = origin();
    const HWND button = View()->GetDlgItem(2823)->GetSafeHwnd();
    // The same press-drag-release on control 2823 leaves the origin where the first drag left it.
    platform::win::MouseInput(button, WM_LBUTTONDOWN, POINT{5, 5}, MK_LBUTTON);
    platform::win::MouseInput(button, WM_MOUSEMOVE, POINT{40, 30}, MK_LBUTTON);
    platform::win::MouseInput(button, WM_LBUTTONUP, POINT{40, 30}, 0);
    Pump();
    EXPECT_EQ(origin(), moved);
}

// The transfer notice disables the view under a drag: the button comes up
// while the view takes no input, and the pointer coming back with it up
// drags nothing.  The events go to the main window as the desktop sends
// them, to the widget under the pointer.
TEST_F(Form, ADragTheTransferNoticeInterruptsEndsThere) {
    CFStatic& graph = View()->GetOutputPage().m_graph;
    // Band 10 of whichever output the graph currently shows; the drag starts at the centre of its
    // handle.
    CFilter& band = *Out(graph.GetCurOutput())->GetBand(10);
    const CPoint handle = band.GetHandleRect().CenterPoint();
    // Each case names the window the events land on, the start point and step in its coordinates,
    // and a probe whose pair changes under a successful drag.
    struct Case {
        const char* what;
        CWnd& wnd;
        QPoint from;
        QPoint step;
        std::function<std::pair<int, int>()> state;
    } cases[] = {
        {"band point", graph, QPoint(handle.x, handle.y), QPoint(30, -40),
         [&] { return std::pair(band.GetFrequency(), band.GetGainIndex()); }},
        {"window by its top bar", *View(), QPoint(600, 15), QPoint(50, 5),
         [&] {
             RECT r;
             app->m_pMainWnd->GetWindowRect(&r);
             return std::pair(int(r.left), int(r.top));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The HWND is resolved to its Qt widget; QTest sends to the top-level QWindow, so each
        // point is mapped from the widget into the top-level's coordinates.
        QWidget* w = platform::win::Window::From(c.wnd.GetSafeHwnd())->widget;
        QWindow* top = w->window()->windowHandle();
        const auto at = [&](QPoint p) { return w->mapTo(w->window(), p); };
        // Hovering first and reading the state before the press gives the baseline the drag is
        // compared against.
        QTest::mouseMove(top, at(c.from));
        const auto before = c.state();
        QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at(c.from));
        QTest::mouseMove(top, at(c.from + c.step));
        Pump();
        const auto dragged = c.state();
        // The drag must have taken effect before it is interrupted, else the final check would
        // prove nothing.
        ASSERT_NE(dragged, before);

        // The release happens while the notice is shown; after it closes, a further step with no
        // button held must leave the state where the drag ended.
        g_pDisplayDlg->Show(0);
        QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at(c.from + c.step));
        g_pDisplayDlg->Close();
        QTest::mouseMove(top, at(c.from + 2 * c.step));
        // Advancing the clock and pumping lets any deferred handling run before the state is read.
        clock->Advance(1000);
        Pump();
        EXPECT_EQ(c.state(), dragged);
    }
}

TEST_F(Form, TheRegionClipsTheEdgesAtBothSizesAndADisplayChangeResizes) {
    RECT box;
    ASSERT_TRUE(platform::win::GetWindowRgnBox(MainWindow(), &box));
    // The region box runs from x 2 to 1280 and y -2 to 730 at the starting size.
    EXPECT_EQ(CRect(box), CRect(2, -2, 1280, 730));

    // The title is changed before the display-change message (32 as its wParam) is posted; the
    // window then becomes 1254 by 706 and the region box shrinks to end two pixels short of that
    // width and height.
    app->m_pMainWnd->SetWindowText("changed");
    ::PostMessage(MainWindow(), WM_DISPLAYCHANGE, 32, 0);
    Pump();
    RECT r;
    app->m_pMainWnd->GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 0, 1254, 706));
    ASSERT_TRUE(platform::win::GetWindowRgnBox(MainWindow(), &box));
    EXPECT_EQ(CRect(box), CRect(2, -2, 1252, 704));

    // The title is changed again and a work-area settings change is sent synchronously; the
    // handler puts the application's own title back.
    app->m_pMainWnd->SetWindowText("changed");
    ::SendMessage(MainWindow(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(app->m_pMainWnd->GetWindowText(), "KAVRO-TUNE");
}

// A preset file read from the computer replaces the whole live preset, so the
// page's band controls and the strips must show it, not only the graph.
TEST_F(Form, ALoadedPresetFileShowsOnThePageAndTheStrips) {
    // The temporary directory and the preset file inside it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString path = dir.filePath("Stage.rdds").toStdString();
    linktest::FakeFileDialog dialogs;
    Out(0)->GetBand(0)->SetGainIndex(260); // +6 dB
    Out(0)->SetGain(300);
    dialogs.Answer(path);
    // The fake dialog answers the save with the path, so the file holds gain index 260 and output
    // gain 300.
    ASSERT_EQ(View()->GetLink().SavePresetFile(), 1);

    // After the save the model and controls are moved to other values; the slider check shows the
    // controls follow the model before the load.
    Out(0)->GetBand(0)->SetGainIndex(200);
    Out(0)->SetGain(500);
    View()->UpdateOutputControls();
    ASSERT_EQ(View()->GetOutputPage().m_sliderBand[0].GetPos(), 200);
    dialogs.Answer(path);
    ASSERT_EQ(View()->GetLink().LoadPresetFile(), 1);

    // After the load the band's model value, the page's slider, the bypass button and the strip's
    // gain slider all show the saved preset.
    EXPECT_EQ(Out(0)->GetBand(0)->GetGainIndex(), 260);
    EXPECT_EQ(View()->GetOutputPage().m_sliderBand[0].GetPos(), 260);
    EXPECT_EQ(View()->GetOutputPage().m_btnBypass[0].GetCheck(), 0);
    EXPECT_EQ(View()->GetStrip(0).m_sliderGain.GetPos(), 300);
}

TEST_F(Form, AMasterVolumeAbove66IsShownAndKeptAs60) {
    // A value above 66 is replaced by 60 in the global and on the fader alike, e.g. 67 becomes 60.
    g_nMasterVolume = 67;
    View()->UpdateOutputControls();
    EXPECT_EQ(g_nMasterVolume, 60);
    EXPECT_EQ(View()->GetGainPanel().GetFaderPos(), 60);
}

TEST_F(Form, AGainChangeMovesTheOtherOutputsOfItsGroupByTheSameStep) {
    struct Case {
        int gain;
        int expected0;
        int expected1;
    };
    // Outputs 0 and 1 in group 3, output 1 switched off.
    g_OutLinkTable[1] = 3;
    g_OutLinkTable[2] = 3;
    Out(0)->SetGain(300);
    Out(1)->SetGain(590);
    Out(1)->SetEnable(0);
    View()->UpdateOutputControls();
    // The step is the change of output 0's gain: 300 to 320 moves output 1 up by 20, yet the
    // expected 600 rather than 610 shows it held there; a repeated 320 moves nothing; 300 moves it
    // down 20 to 580.
    const Case cases[] = {{320, 320, 600}, {320, 320, 600}, {300, 300, 580}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        // Output 1 is switched off again before every message, so each case checks that the gain
        // message switches it back on.
        Out(1)->SetEnable(0);
        View()->GetStrip(1).SetEnable(0);
        // wParam names the output whose gain changed and lParam carries its new gain.
        View()->SendMessage(UM_STRIP_GAIN_CHANGED, 0, c.gain);
        EXPECT_EQ(Out(0)->GetGain(), c.expected0);
        EXPECT_EQ(Out(1)->GetGain(), c.expected1);
        EXPECT_EQ(Out(0)->GetEnable(), 1);
        EXPECT_EQ(Out(1)->GetEnable(), 1); // also when the gain repeats
        EXPECT_EQ(View()->GetStrip(1).GetShownGain(), c.expected1);
    }
    // The link table is global, so the groups are cleared for later tests.
    g_OutLinkTable[1] = g_OutLinkTable[2] = 0;
}

TEST_F(Form, ASpeakerTypeSetsMixLevels1To16AndKeepsTheModels17And18InImageAndModel) {
    using Levels = std::array<BYTE, 18>;
    // Levels 17 and 18 are the model's, whatever the type.
    const std::pair<int, Levels> cases[] = {
        {0, Levels{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 60}},
        {1, Levels{100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 0, 100, 0, 100, 60}},
        {23, Levels{0, 100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 0, 100, 100, 60}},
        {14, Levels{0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 60}},
        {17, Levels{0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 100, 60}},
        {19, Levels{50, 50, 0, 0, 0, 0, 50, 50, 50, 50, 0, 0, 0, 0, 50, 50, 100, 60}},
        {24, Levels{0, 0, 50, 50, 0, 0, 50, 50, 0, 0, 50, 50, 0, 0, 50, 50, 100, 60}},
    };
    // The model's levels 17 and 18 are set to 100 and 60, the values every case expects there.
    Out(5)->SetMixLevel(17, 100);
    Out(5)->SetMixLevel(18, 60);
    // A stray level in the image gives way to the model's.
    g_DeviceImage[OutputRecordOffset(5) + 264 + 16] = 77;
    for (const auto& [type, levels] : cases) {
        SCOPED_TRACE(type);
        View()->SendMessage(UM_SPEAKER_TYPE_SELECTED, 5, type);
        // After each type message the image bytes, every model level from 1 to 18, and both stored
        // type tables must agree with the case.
        EXPECT_EQ(ImageLevels(5), levels);
        for (int n = 1; n <= 18; ++n)
            EXPECT_EQ(Out(5)->GetMixLevel(n), levels[std::size_t(n - 1)]) << n;
        EXPECT_EQ(g_SpkTypeState[kSpkTypeOutputBase + 5], type);
        EXPECT_EQ(g_DeviceSettings.SpeakerTypes[5], type);
        // Image and model agree: a pack changes none of the levels.
        View()->m_pData->PackToImage();
        EXPECT_EQ(ImageLevels(5), levels);
    }
}

TEST_F(Form, ANewSpeakerTypesMixGoesOutWhileTheMasterIsMutedWithItsCrossover) {
    // Marking the link connected makes the view queue frames for the type change.
    View()->GetLink().m_bConnected = 1;
    View()->SendMessage(UM_SPEAKER_TYPE_SELECTED, 3, 1);
    std::vector<std::vector<BYTE>> frames;
    {
        // The queue is drained under the send lock, copying every frame's bytes before popping it.
        std::lock_guard lock(g_csSend);
        CKTVCommand& queue = View()->GetLink().GetKTVCommand();
        while (CSendData* head = queue.GetCurrentCommand()) {
            frames.emplace_back(head->GetData(), head->GetData() + head->GetLength());
            queue.PopCommand();
        }
    }
    // The connected flag is cleared again once the queue is empty.
    View()->GetLink().m_bConnected = 0;
    ASSERT_GE(frames.size(), 4u);
    // A mute frame is a device-info frame on the system-data channel; the queued frames must start
    // and end with one.
    auto isMute = [](const std::vector<BYTE>& f) {
        return f[frame::kOffType] == DATA_DEVICE_INFO && f[frame::kOffChannel] == INFO_SYSTEM_DATA;
    };
    EXPECT_TRUE(isMute(frames.front()));
    EXPECT_TRUE(isMute(frames.back()));
    int mixA = -1;
    // Keeps the index of the last output-3 frame for block 33, the mix frame, which must fall
    // strictly between the first and last frames.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        if (f[frame::kOffType] == DATA_OUTPUT && f[frame::kOffChannel] == 3 && f[frame::kOffBlock] == 33)
            mixA = int(i);
    }
    ASSERT_GT(mixA, 0);
    EXPECT_LT(mixA, int(frames.size()) - 1);
    // Type 1 (front left): level 1 at 100 in the frame that plays it.
    EXPECT_EQ(frames[std::size_t(mixA)][frame::kOffPayload], 100);
}

TEST_F(Form, SelectingAnOutputLatchesItsWholeGroupOrItAlone) {
    // Entries 3 and 6 put outputs 2 and 5 in group 4.
    g_OutLinkTable[3] = 4;
    g_OutLinkTable[6] = 4;
    auto latched = [&] {
        std::string flags;
        for (int i = 0; i < kOutputCount; ++i)
            flags += View()->IsSelectLatched(i) ? '1' : '0';
        return flags;
    };
    // Selecting output 5 latches both members of its group, giving "001001000000"; output 7 is in
    // no group and is latched alone, clearing the rest.
    View()->SendMessage(UM_SELECT_OUTPUT, 5, 0);
    EXPECT_EQ(g_nCurOutChannel, 5);
    EXPECT_EQ(latched(), "001001000000");
    View()->SendMessage(UM_SELECT_OUTPUT, 7, 0);
    EXPECT_EQ(latched(), "000000010000");
    g_OutLinkTable[3] = g_OutLinkTable[6] = 0;
}

TEST_F(Form, TheMasterFaderSetsTheVolumeUnmutesAndAsksForTheSystemBlock) {
    // Both link states are run; the mute is shown selected and the master off before each fader
    // message.
    for (int connected : {0, 1}) {
        SCOPED_TRACE(connected);
        View()->GetLink().m_bConnected = connected;
        g_bSysBlock5Pending = 0;
        g_bMasterOn = 0;
        View()->GetGainPanel().m_btnMute.SetSelected(TRUE);
        // The fader position differs per pass (40, then 41), so the volume read back proves it
        // came from this pass.
        View()->GetGainPanel().SetFaderPos(40 + connected);
        View()->SendMessage(UM_MASTER_GAIN_CHANGED, 737, 0);
        EXPECT_EQ(g_nMasterVolume, 40 + connected);
        EXPECT_EQ(g_bMasterOn, 1);
        EXPECT_FALSE(View()->GetGainPanel().m_btnMute.GetSelected());
        // The system block is asked for only while connected.
        EXPECT_EQ(g_bSysBlock5Pending.load(), connected);
    }
    View()->GetLink().m_bConnected = 0;
    g_bSysBlock5Pending = 0;
}

TEST_F(Form, ANewLinkGroupTakesTheFirstFreeSlotAndNoneWhenAllAreUsed) {
    // With every slot used the search returns -1; freeing slots 7 and 3 gives the lower one, 3;
    // with all free it returns 0.
    std::fill(std::begin(g_bLinkGroupUsed), std::end(g_bLinkGroupUsed), 1);
    EXPECT_EQ(View()->FindFreeSlot(), -1);
    g_bLinkGroupUsed[7] = 0;
    g_bLinkGroupUsed[3] = 0;
    EXPECT_EQ(View()->FindFreeSlot(), 3);
    std::fill(std::begin(g_bLinkGroupUsed), std::end(g_bLinkGroupUsed), 0);
    EXPECT_EQ(View()->FindFreeSlot(), 0);
}

TEST_F(Form, MessagesNamingNoOutputOrNoTypeChangeNothing) {
    // The whole device image and the current output are snapshotted before any message is sent.
    const std::vector<BYTE> image(g_DeviceImage, g_DeviceImage + kDeviceImageSize);
    const int current = g_nCurOutChannel;
    // Output 12 and wParam -1 name no output, as indices run from 0 to kOutputCount minus 1; types
    // 25 and -1 name no type; 40 names no strip.
    const std::tuple<UINT, WPARAM, LPARAM> cases[] = {
        {UM_SPEAKER_TYPE_SELECTED, 12, 3},       {UM_SPEAKER_TYPE_SELECTED, 0, 25},
        {UM_SPEAKER_TYPE_SELECTED, 0, -1},       {UM_STRIP_GAIN_CHANGED, 12, 100},
        {UM_STRIP_DELAY_CHANGED, WPARAM(-1), 5}, {UM_SELECT_OUTPUT, 12, 0},
        {UM_STRIP_ENABLE_TOGGLED, 40, 0},
    };
    for (const auto& [message, wParam, lParam] : cases)
        View()->SendMessage(message, wParam, lParam);
    // Every byte of the image and the current output must be as before.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), g_DeviceImage));
    EXPECT_EQ(g_nCurOutChannel, current);
}

TEST_F(Form, TheMixerRefusesWhileALockedPresetIsLoaded) {
    // With a locked preset loaded, one press of the mixer button in each language must show
    // exactly one message box, English first, then Chinese.
    g_bPresetLocked = 1;
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        View()->OnMixerButton();
    }
    const auto shown = boxes->Entries();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Machine has been encrypted ");
    EXPECT_EQ(shown[1].text, "机器已加密");
    for (const auto& box : shown) {
        // Both boxes are plain OK boxes with help id 2000.
        EXPECT_EQ(box.type, MB_OK);
        EXPECT_EQ(box.helpId, 2000);
    }
}

TEST_F(Form, TwoLanguageSwitchesRestoreEveryTextAndPictureAndStoreEachTime) {
    apptest::SolidPictures pictures;
    Stop();
    ASSERT_TRUE(Start());
    // Gathers the centre colours of five controls, the strings of the first submenu of both menus,
    // the source list's text and three rendered pixels, so one comparison covers the whole look.
    auto look = [&] {
        std::vector<COLORREF> colours;
        for (UINT id : {8801u, 8802u, 2823u, 1415u, 1413u})
            colours.push_back(apptest::CentreOf(*app->m_pMainWnd, *View()->GetDlgItem(int(id))));
        CString texts;
        for (CMenu* menu : {View()->GetPresetMenu().GetSubMenu(0), View()->GetSystemMenu().GetSubMenu(0)}) {
            for (int pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
                CString text;
                menu->GetMenuString(UINT(pos), text, MF_BYPOSITION);
                texts += text + "|";
            }
        }
        texts += View()->GetSourceList().GetWindowText();
        // The view's background, strip 0's background and phase button.
        const QImage image = platform::win::RenderWindow(MainWindow());
        // Converts a point in a child's client area into the main window's client area, where the
        // rendered image's pixels are indexed.
        auto at = [&](CWnd& w, int x, int y) {
            CPoint p(x, y);
            w.ClientToScreen(&p);
            app->m_pMainWnd->ScreenToClient(&p);
            return apptest::PixelAt(image, p.x, p.y);
        };
        colours.push_back(at(*View(), 10, 600));
        colours.push_back(at(View()->GetStrip(0), 60, 190));
        colours.push_back(apptest::CentreOf(*app->m_pMainWnd, View()->GetStrip(0).m_btnPhase));
        return std::make_pair(colours, texts);
    };
    // Output 0's gain is set to 0 so its strip shows the text for its lowest value, which the
    // language switch is expected to change.
    Out(0)->SetGain(0);
    View()->UpdateOutputControls();
    const auto english = look();
    const CString offEnglish = View()->GetStrip(0).m_editGain.GetWindowText();

    // Command 729 toggles the language; the new choice is also stored in the settings under the
    // "DspMcu" section.
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(729, 0), 0);
    Pump();
    EXPECT_EQ(g_bChinese, 1);
    EXPECT_EQ(Value("DspMcu", "Language"), "Chinese");
    const auto chinese = look();
    // Indices 0 to 4 are the five listed controls, 5 the view's background, 6 strip 0's background
    // and 7 its phase button.
    EXPECT_EQ(chinese.first[0], apptest::SolidPictures::ColorOf(8701));
    EXPECT_EQ(chinese.first[2], apptest::SolidPictures::ColorOf(1011));
    EXPECT_EQ(chinese.first[3], apptest::SolidPictures::ColorOf(1125));
    EXPECT_EQ(chinese.first[4], apptest::SolidPictures::ColorOf(8751));
    EXPECT_EQ(chinese.first[5], apptest::SolidPictures::ColorOf(285));
    EXPECT_EQ(chinese.first[6], apptest::SolidPictures::ColorOf(1151));
    EXPECT_EQ(chinese.first[7], apptest::SolidPictures::ColorOf(1180));
    EXPECT_EQ(english.first[5], apptest::SolidPictures::ColorOf(284));
    EXPECT_EQ(english.first[6], apptest::SolidPictures::ColorOf(1152));
    EXPECT_EQ(english.first[7], apptest::SolidPictures::ColorOf(1186));
    EXPECT_NE(chinese.second, english.second);
    // The strips' numbers follow the language too.
    EXPECT_NE(View()->GetStrip(0).m_editGain.GetWindowText(), offEnglish);

    // The second switch must give back every colour, menu string and text exactly as in English.
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(729, 0), 0);
    Pump();
    EXPECT_EQ(g_bChinese, 0);
    EXPECT_EQ(Value("DspMcu", "Language"), "English");
    EXPECT_EQ(look(), english);
    EXPECT_EQ(View()->GetStrip(0).m_editGain.GetWindowText(), offEnglish);
}

} // namespace
