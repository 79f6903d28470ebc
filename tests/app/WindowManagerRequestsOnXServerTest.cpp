// The desktop's requests to the running program on an X server under its
// window manager, the program online against the simulated processor: a
// close request (Alt+F4, the manager's close) while the transfer notice
// shows closes nothing and the transfer ends whole, and closes as before
// once the notice has gone; the manager's minimise request minimises the
// main window, and the manager brings it back, the notice, an open list and
// the open dialogs away meanwhile; the manager's full screen leaves the main
// window where the user put it, the notice over it.  And what the desktop
// sends besides, as a
// real one does: a list opened while the program was stalled still ends at a
// click or Escape, a key held on after its window went closes no menu, and
// the server's repeats of a key held as a window opens answer nothing in it.

#include "app/ProgramDlg.h"
#include "model/PresetJson.h"
#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/link/DistinctPresets.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
#include "tests/support/MissingTools.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/Settled.h"
#include "tests/support/WindowManager.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Its own names: the other tests on an X server, built in one unit with it,
// have theirs.
namespace window_manager_requests_on_x {

using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

constexpr UINT kLoadMachinePresetPosition = 1;
constexpr UINT kDeleteMachinePresetPosition = 3;
constexpr UINT kLoadAllPresetsPosition = 6;
constexpr UINT kSystemMenuButton = 8802;
constexpr int kAboutPosition = 4;
constexpr int kRestoreFactoryPosition = 5;
// Below the link's limit for an answer: a held transfer crawls on, it does
// not fail.
constexpr int kHeldReplyMs = 400;

std::string Text(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

std::string Text(const QRect& r) {
    return Text(r.topLeft()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// The places a window manager tells a window it gave it, from the watch's
// start on, as they come: its own ConfigureNotify, in the screen's
// coordinates, where the server's may name a place in the manager's frame.
// Read from the events themselves, a place held a moment only shows too.
// (openbox and jwm tell every place; not every manager does.)
class PlacesTold {
public:
    // False when the watch never heard the window.
    bool Start(const QProcessEnvironment& env, const QString& window) {
        if (!m_xev.Start(env, {"xev", "-id", window, "-event", "structure", "-event", "property"}))
            return false;
        // xev hears the window once it reports a change of a property set
        // on it.
        return WaitFor([&] {
            testsupport::RunToEnd(
                env, {"xprop", "-id", window, "-f", "KT_WATCHED", "8s", "-set", "KT_WATCHED", "1"});
            return Read().contains("KT_WATCHED");
        });
    }
    std::vector<QRect> Told() {
        static const QRegularExpression told(R"(ConfigureNotify event, [^\n]*synthetic YES[^\n]*\n[^\n]*)"
                                             R"(\((-?\d+),(-?\d+)\), width (\d+), height (\d+))");
        std::vector<QRect> places;
        for (auto it = told.globalMatch(Read()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            places.emplace_back(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt());
        }
        return places;
    }
    bool Includes(QPoint place) {
        const std::vector<QRect> told = Told();
        return std::any_of(told.begin(), told.end(), [&](const QRect& r) { return r.topLeft() == place; });
    }
    std::string Text() {
        std::string text;
        for (const QRect& r : Told())
            text += (text.empty() ? "" : ", ") + window_manager_requests_on_x::Text(r);
        return text.empty() ? "none" : text;
    }

private:
    const QString& Read() {
        m_xev.process.waitForReadyRead(5);
        m_text += QString::fromLatin1(m_xev.process.readAllStandardOutput());
        return m_text;
    }

    ChildProcess m_xev;
    QString m_text;
};

class WindowManagerRequestsOnXServer : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (const std::string why = testsupport::MissingTools(
                {"Xvfb", "openbox", "jwm", "xdotool", "xprop", "wmctrl", "xev", "xset"});
            !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(m_server.Start(0));
        // The processor answers slowly while the test holds a transfer.
        sim::SimFault slow{sim::SimFaultKind::Delay, kHeldReplyMs};
        slow.count = -1;
        slow.matches = [this](const sim::SimFrame&) { return m_held.load(); };
        m_processor.InjectFault(slow);
    }
    void TearDown() override {
        EndSession();
        m_server.Stop();
        AppFixture::TearDown();
    }

    // Where the preset menu's button is in the main window, and the Load
    // button in the preset dialog, from the same program in this process.
    void FindPlaces() {
        ASSERT_TRUE(Start());
        m_presetButton = Centre(*View()->GetDlgItem(int(apptest::kPresetMenuButton)));
        m_systemButton = Centre(*View()->GetDlgItem(int(kSystemMenuButton)));
        m_sourceButton = Centre(View()->GetSourceList());
        m_slopeButton = Centre(View()->GetOutputPage().m_cbHighSlope);
        // A place of the main window that no control covers.
        const QWidget* view = platform::win::Window::From(View()->GetSafeHwnd())->widget;
        const QWidget* top = view->window();
        for (int y = 4; y < top->height() && m_barePlace.isNull(); y += 6)
            for (int x = 4; x < top->width() && m_barePlace.isNull(); x += 6)
                if (top->childAt(x, y) == view)
                    m_barePlace = QPoint(x, y);
        apptest::WhenOpen<CProgramDlg>([this](CProgramDlg& d) {
            m_loadButton = Centre(d.m_btnAction);
            d.EndDialog(IDCANCEL);
        });
        View()->SendMessage(WM_COMMAND, apptest::kLoadMachinePresetItem, 0);
        Stop();
        ASSERT_FALSE(m_loadButton.isNull());
        ASSERT_FALSE(m_barePlace.isNull());
    }
    static QPoint Centre(CWnd& control) {
        CRect r;
        control.GetClientRect(&r);
        const QWidget* widget = platform::win::Window::From(control.GetSafeHwnd())->widget;
        return widget->mapTo(widget->window(), QPoint(r.Width() / 2, r.Height() / 2));
    }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok).trimmed();
    }
    bool Succeeds(const QStringList& command) { return testsupport::Succeeds(m_env, command); }
    QRect Area(const QString& window) {
        static const QRegularExpression width(R"(Width:\s+(\d+))"), height(R"(Height:\s+(\d+))");
        const QString info = Run({"xwininfo", "-id", window});
        return QRect(testsupport::PlaceOnServer(m_env, window),
                     QSize(width.match(info).captured(1).toInt(), height.match(info).captured(1).toInt()));
    }
    bool Running() const { return m_program && m_program->process.state() != QProcess::NotRunning; }

    enum class Link {
        Online,     // connected, the connect's transfer over
        Connecting, // the connect's transfer may go on
        None,       // pointed at no processor
    };
    // The program on an X server of its own under the window manager `wm`;
    // its main window.
    QString StartSession(const char* wm, Link link = Link::Online) {
        EndSession();
        m_xvfb = std::make_unique<testsupport::Xvfb>("1600x1000x24");
        if (m_xvfb->Display().isEmpty()) {
            ADD_FAILURE() << m_xvfb->Errors().toStdString();
            return {};
        }
        m_home = std::make_unique<QTemporaryDir>();
        m_env = testsupport::XSessionEnvironment(m_xvfb->Display(), *m_home);
        m_manager = std::make_unique<ChildProcess>();
        if (const auto taken = testsupport::StartWindowManager(*m_manager, m_env, wm); !taken) {
            ADD_FAILURE() << taken.message();
            return {};
        }
        m_processor.ClearRequests();
        if (link != Link::None) {
            m_env.insert("KT_DEVICE_IP", "127.0.0.1");
            m_env.insert("KT_DEVICE_PORT", QString::number(m_server.Port()));
        }
        m_keys.AskOf(m_env);
        m_program = std::make_unique<ChildProcess>();
        if (!m_program->Start(m_env, {KT_PROGRAM}))
            return {};
        QString main;
        if (!WaitFor([&] {
                const QStringList shown = Windows().Shown();
                return shown.size() == 1 && !(main = shown[0]).isEmpty();
            })) {
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
            return {};
        }
        // Online once the connect's synchronisation is over and the link
        // polls.
        if (link == Link::Online && !WaitFor([&] {
                for (const sim::SimFrame& f : m_processor.Requests())
                    if (sim::IsStatusPoll(f))
                        return Notice().isEmpty();
                return false;
            })) {
            ADD_FAILURE() << "never online";
            return {};
        }
        if (const auto placed = testsupport::ReadyForClicks(m_env, main); !placed) {
            ADD_FAILURE() << "the main window never settled: " << placed.message();
            return {};
        }
        return main;
    }
    void EndSession() {
        m_program.reset();
        m_manager.reset();
        m_xvfb.reset();
        m_home.reset();
    }
    testsupport::ProgramWindows Windows() const {
        return testsupport::ProgramWindows(m_env, m_program->process.processId());
    }
    QString Notice() { return Windows().Named("Data transmission"); }

    // The program's menus chosen from by keys, and where the keys went.
    testsupport::MenuByKeys Menus() const {
        return testsupport::MenuByKeys(m_env, m_program->process.processId(), &m_keys);
    }
    // Opens the menu of the button at `at` in `window` and chooses its item
    // at `position` (from 1) by keys; the step that failed, if one did.
    ::testing::AssertionResult Choose(const QString& window, QPoint at, int position) {
        return Menus().Choose(window, at, position);
    }
    // Starts Load All Presets from `file` as a user does, through the file
    // dialog; true once the transfer's notice shows.
    ::testing::AssertionResult StartLoadAll(const QString& main, const CString& file) {
        if (auto chosen = Choose(main, m_presetButton, kLoadAllPresetsPosition); !chosen)
            return chosen << " (the preset menu)";
        QString dialog;
        if (!WaitFor([&] {
                const QStringList shown = Windows().Shown();
                return shown.size() == 2 && (dialog = shown[0] == main ? shown[1] : shown[0]).size() > 0 &&
                       Windows().Focus() == dialog;
            }))
            return ::testing::AssertionFailure() << "no file dialog with the keys; " << Menus().Where();
        if (!Succeeds({"xdotool", "type", QString::fromStdString(file)}) ||
            !Succeeds({"xdotool", "key", "Return"}) || !WaitFor([&] { return !Notice().isEmpty(); }))
            return ::testing::AssertionFailure() << "no notice";
        return ::testing::AssertionSuccess();
    }

    // Waits until the window manager has `window` active, the one its close
    // key closes.
    bool Active(const QString& window) {
        return WaitFor([&] { return Run({"xdotool", "getactivewindow"}) == window; });
    }

    // Once it returns, the window manager has carried out what it was asked
    // before, and the program has taken what the manager sent it and done
    // what that made it do.
    ::testing::AssertionResult CaughtUp(const QString& window) {
        for (int round = 0; round < 2; ++round) {
            // The manager handles its requests in turn: a change of state
            // asked now shows once the earlier requests are carried out.
            bool there = false;
            const QString state = Run({"xprop", "-id", window, "_NET_WM_STATE"}, &there);
            if (!there)
                return ::testing::AssertionFailure() << "the window is gone";
            if (!Succeeds({"wmctrl", "-i", "-r", window, "-b", "toggle,above"}) || !WaitFor([&] {
                    return Run({"xprop", "-id", window, "_NET_WM_STATE"}) != state;
                }))
                return ::testing::AssertionFailure() << "the manager never changed the state";
            if (round == 0 && !testsupport::CaughtUp(m_env, window))
                return ::testing::AssertionFailure()
                       << (Running() ? "the program never answered, or its window went"
                                     : "the program ended");
        }
        return ::testing::AssertionSuccess();
    }

    // The requests the processor has had besides the link's idle polls.
    std::size_t Sent() const {
        std::size_t sent = 0;
        for (const sim::SimFrame& f : m_processor.Requests())
            sent += !sim::IsStatusPoll(f);
        return sent;
    }

    // The program's shown windows other than `main`.
    QStringList Others(const QString& main) {
        QStringList others = Windows().Shown();
        others.removeAll(main);
        return others;
    }
    // Whether `window` stands above `main` among the screen's windows, each
    // in the window manager's frame if it has one.
    bool Above(const QString& window, const QString& main) {
        static const QRegularExpression parent(R"(Parent window id: (0x[0-9a-f]+))"),
            root(R"(Root window id: (0x[0-9a-f]+))"),
            child(R"(^\s+(0x[0-9a-f]+))", QRegularExpression::MultilineOption);
        const auto frameOf = [&](const QString& client) {
            QString frame = QString::number(client.toULongLong(), 16).prepend("0x");
            for (int depth = 0; depth < 8; ++depth) {
                const QString tree = Run({"xwininfo", "-tree", "-id", frame});
                const QString up = parent.match(tree).captured(1);
                if (up.isEmpty() || up == root.match(tree).captured(1))
                    break;
                frame = up;
            }
            return frame;
        };
        // Children of the root, top first.
        QStringList stack;
        for (auto it = child.globalMatch(Run({"xwininfo", "-root", "-children"})); it.hasNext();)
            stack << it.next().captured(1);
        const qsizetype at = stack.indexOf(frameOf(window));
        return at >= 0 && at < stack.indexOf(frameOf(main));
    }

    // Asks the window manager to close `window` as `how` says.
    bool RequestClose(const char* how, const QString& window) {
        if (std::string(how) == "wmctrl")
            return Succeeds({"wmctrl", "-i", "-c", window});
        return Active(window) && Succeeds({"xdotool", "key", "alt+F4"});
    }

    // The stored presets as the program holds them once it read `file`
    // over images of `fill`.
    static std::vector<BYTE> ReadAsTheProgram(const CString& file, BYTE fill) {
        {
            CModelLock lock(true);
            std::memset(g_PresetImages, fill, sizeof g_PresetImages);
        }
        EXPECT_TRUE(CPresetJson().ReadAllPresetsFile(file));
        CModelLock lock(true);
        return {&g_PresetImages[0][0], &g_PresetImages[0][0] + sizeof g_PresetImages};
    }
    // Whether the processor's stored presets hold what `file` holds of them,
    // and the master is back on.
    bool HoldsFile(const CString& file) {
        const std::vector<BYTE> over0 = ReadAsTheProgram(file, 0x00), over1 = ReadAsTheProgram(file, 0xFF);
        const sim::SimMemory memory = m_processor.Memory();
        for (std::size_t i = 0; i < over0.size(); ++i)
            if (over0[i] == over1[i] &&
                memory.Image(int(i / kDeviceImageSize) + 1)[i % kDeviceImageSize] != over0[i])
                return false;
        return memory.settings.systemData[6] == 1;
    }

    sim::SimProcessor m_processor;
    sim::SimTcpServer m_server{m_processor};
    std::atomic<bool> m_held = false;
    QPoint m_presetButton;
    QPoint m_systemButton;
    QPoint m_sourceButton;
    QPoint m_slopeButton;
    QPoint m_barePlace;
    QPoint m_loadButton;
    QProcessEnvironment m_env;
    std::unique_ptr<testsupport::Xvfb> m_xvfb;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ChildProcess> m_manager;
    std::unique_ptr<ChildProcess> m_program;
    testsupport::KeyRecord m_keys;
};

// Load All Presets from a file: Alt+F4 or the manager's close while the
// notice shows leaves the program running and the processor holding the
// file; afterwards the same request ends the program.
TEST_F(WindowManagerRequestsOnXServer, ACloseRequestDuringLoadAllClosesNothingAndClosesAfterIt) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    sim::SimMemory distinct = sim::SimMemory::Factory();
    linktest::FillDistinctPresets(distinct, 0, 5);
    const CString file = m_dir.filePath("all.rdda").toStdString();
    apptest::StoredPresetsOf(distinct, file);
    ASSERT_FALSE(HoldsFile(file));

    for (const char* how : {"alt+F4", "wmctrl"}) {
        SCOPED_TRACE(how);
        m_processor.SetMemory(sim::SimMemory::Factory());
        const QString main = StartSession("openbox");
        ASSERT_FALSE(main.isEmpty());
        m_held = true;
        ASSERT_TRUE(StartLoadAll(main, file));

        ASSERT_TRUE(RequestClose(how, main));
        ASSERT_TRUE(CaughtUp(main));
        ASSERT_FALSE(Notice().isEmpty()) << "the transfer was over before the close arrived";
        m_held = false;
        EXPECT_TRUE(WaitFor([&] { return !Running() || (Notice().isEmpty() && HoldsFile(file)); }))
            << "the processor does not hold the file";
        ASSERT_TRUE(Running()) << "the close ended the program during the transfer";

        ASSERT_TRUE(RequestClose(how, main));
        ASSERT_TRUE(m_program->process.waitForFinished(60000))
            << "the close after the transfer closed nothing";
        EXPECT_EQ(m_program->process.exitCode(), 0);
    }
}

// A recall from the preset dialog disables the dialog: a close request to it
// leaves it open; once the recall is over it closes.
TEST_F(WindowManagerRequestsOnXServer, ACloseRequestToThePresetDialogDuringARecallLeavesItOpen) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    const QString main = StartSession("openbox");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(Choose(main, m_presetButton, kLoadMachinePresetPosition)) << "the preset menu";
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Windows().Named("Load Machine Preset", main)).isEmpty(); }))
        << "no preset dialog; " << Menus().Where();
    ASSERT_TRUE(testsupport::ReadyForClicks(m_env, dialog));
    m_held = true;
    ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "--window", dialog, QString::number(m_loadButton.x()),
                          QString::number(m_loadButton.y()), "click", "1"}));
    ASSERT_TRUE(WaitFor([&] { return !Notice().isEmpty(); })) << "no notice";

    for (const char* how : {"alt+F4", "wmctrl"})
        ASSERT_TRUE(RequestClose(how, dialog)) << how;
    ASSERT_TRUE(CaughtUp(dialog));
    ASSERT_FALSE(Notice().isEmpty()) << "the recall was over before the close arrived";
    m_held = false;
    ASSERT_TRUE(WaitFor([&] { return Notice().isEmpty(); }));
    EXPECT_EQ(Windows().Named("Load Machine Preset", main), dialog) << "the disabled dialog closed";

    ASSERT_TRUE(RequestClose("wmctrl", dialog));
    EXPECT_TRUE(WaitFor([&] { return Windows().Named("Load Machine Preset", main).isEmpty(); }));
    EXPECT_TRUE(Running());
}

// The manager's minimise request, as a taskbar sends it: the main window
// stays minimised until the manager brings it back.
TEST_F(WindowManagerRequestsOnXServer, TheManagersMinimiseMinimisesTheMainWindowUntilItIsBroughtBack) {
    for (const char* wm : {"openbox", "jwm"}) {
        SCOPED_TRACE(wm);
        const QString main = StartSession(wm);
        ASSERT_FALSE(main.isEmpty());
        const auto state = [&] { return Run({"xprop", "-id", main, "WM_STATE"}); };
        const auto keys = [&] { return Windows().Focus(); };
        ASSERT_TRUE(Succeeds({"wmctrl", "-i", "-a", main}));
        ASSERT_TRUE(WaitFor([&] { return keys() == main; })) << "the keys are on " << keys().toStdString();
        ASSERT_TRUE(Succeeds({"xdotool", "windowminimize", main}));
        ASSERT_TRUE(WaitFor([&] { return state().contains("Iconic"); }))
            << "never minimised, or back at once: " << state().toStdString();
        ASSERT_TRUE(CaughtUp(main));
        EXPECT_TRUE(state().contains("Iconic")) << "the main window came back by itself";

        ASSERT_TRUE(Succeeds({"wmctrl", "-i", "-a", main}));
        EXPECT_TRUE(WaitFor([&] { return state().contains("Normal"); })) << state().toStdString();
        ASSERT_TRUE(CaughtUp(main));
        EXPECT_TRUE(state().contains("Normal")) << state().toStdString();
        EXPECT_TRUE(WaitFor([&] { return keys() == main; }))
            << "the keys did not come back: they are on " << keys().toStdString();
        EXPECT_TRUE(Running());
    }
}

// The windows of the program the manager does not handle, the transfer
// notice and an open drop-down list, hide while the manager has the main
// window minimised and show again above it at its restore; the transfer
// goes on meanwhile.
TEST_F(WindowManagerRequestsOnXServer, TheNoticeAndAnOpenListHideWithTheMinimisedMainWindow) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    for (const char* wm : {"openbox", "jwm"}) {
        SCOPED_TRACE(wm);
        m_held = true;
        const QString main = StartSession(wm, Link::Connecting);
        ASSERT_FALSE(main.isEmpty());
        const auto state = [&] { return Run({"xprop", "-id", main, "WM_STATE"}); };
        // Minimises the main window and brings it back; false when `owned`
        // did not follow it.
        const auto minimiseAndRestore = [&](const QString& owned, const std::function<void()>& meanwhile) {
            if (!Succeeds({"xdotool", "windowminimize", main}) ||
                !WaitFor([&] { return state().contains("Iconic"); })) {
                ADD_FAILURE() << "never minimised";
                return false;
            }
            // Read once the program has taken the minimise: later, a notice
            // gone with the transfer's end would pass too.
            EXPECT_TRUE(CaughtUp(main));
            EXPECT_FALSE(Others(main).contains(owned))
                << "it stays on the desktop over the minimised main window";
            meanwhile();
            EXPECT_TRUE(CaughtUp(main));
            EXPECT_FALSE(Others(main).contains(owned)) << "shown again while the main window is minimised";
            if (!Succeeds({"wmctrl", "-i", "-a", main}) ||
                !WaitFor([&] { return state().contains("Normal"); })) {
                ADD_FAILURE() << "never restored";
                return false;
            }
            EXPECT_TRUE(WaitFor([&] { return Others(main).contains(owned) && Above(owned, main); }))
                << "not back above the main window";
            return !::testing::Test::HasFailure();
        };

        QString notice;
        ASSERT_TRUE(WaitFor([&] { return !(notice = Notice()).isEmpty(); })) << "no notice at the connect";
        ASSERT_TRUE(minimiseAndRestore(notice, [&] {
            const std::size_t asked = m_processor.Requests().size();
            EXPECT_TRUE(WaitFor([&] { return m_processor.Requests().size() > asked + 2; }))
                << "the transfer stopped";
        }));
        ASSERT_FALSE(Notice().isEmpty()) << "the transfer was over before the restore";
        m_held = false;
        ASSERT_TRUE(WaitFor([&] { return Notice().isEmpty(); })) << "the transfer never ends";

        ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "--window", main, QString::number(m_sourceButton.x()),
                              QString::number(m_sourceButton.y()), "click", "1"}));
        QString list;
        ASSERT_TRUE(WaitFor([&] {
            const QStringList others = Others(main);
            return others.size() == 1 && !(list = others[0]).isEmpty();
        })) << "no list";
        ASSERT_TRUE(minimiseAndRestore(list, [] {}));
        EXPECT_TRUE(Running());
    }
}

// The manager's minimise of the main window while a modal window is up (the
// preset dialog, or a question over it): the whole program goes, and stays
// away until the manager brings the main window back, the modal window on
// top with the keys.
TEST_F(WindowManagerRequestsOnXServer, TheManagersMinimiseTakesTheOpenDialogsAlongAndBringsThemBack) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    const struct {
        const char* what;
        bool question;
    } cases[] = {{"the preset dialog", false}, {"a question over the preset dialog", true}};
    for (const char* wm : {"openbox", "jwm"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(wm) + ", " + c.what);
            const QString main = StartSession(wm);
            ASSERT_FALSE(main.isEmpty());
            const auto keys = [&] { return Windows().Focus(); };
            ASSERT_TRUE(Choose(main, m_presetButton, kDeleteMachinePresetPosition)) << "the preset menu";
            QString dialog;
            ASSERT_TRUE(WaitFor([&] {
                return !(dialog = Windows().Named("Delete Machine Preset", main)).isEmpty();
            })) << Windows().Describe();
            QString modal = dialog;
            if (c.question) {
                ASSERT_TRUE(testsupport::ReadyForClicks(m_env, dialog));
                ASSERT_TRUE(
                    Succeeds({"xdotool", "mousemove", "--window", dialog, QString::number(m_loadButton.x()),
                              QString::number(m_loadButton.y()), "click", "1"}));
                ASSERT_TRUE(WaitFor([&] {
                    const QStringList others = Others(main);
                    return others.size() == 2 &&
                           !(modal = others[0] == dialog ? others[1] : others[0]).isEmpty();
                })) << "no question";
            }
            ASSERT_TRUE(WaitFor([&] { return keys() == modal; }))
                << "the keys are on " << keys().toStdString();
            // The user minimises a modal window seen drawn: by then the
            // program has asked the manager for its activation, which
            // taken after the minimise would bring the family back.
            ASSERT_TRUE(CaughtUp(main));

            ASSERT_TRUE(Succeeds({"xdotool", "windowminimize", main}));
            ASSERT_TRUE(WaitFor([&] { return Windows().Shown().isEmpty(); }))
                << "shown still: " << Windows().Describe();
            ASSERT_TRUE(CaughtUp(main));
            EXPECT_TRUE(Windows().Shown().isEmpty()) << "back by themselves: " << Windows().Describe();

            ASSERT_TRUE(Succeeds({"wmctrl", "-i", "-a", main}));
            EXPECT_TRUE(WaitFor([&] {
                const QStringList others = Others(main);
                return others.contains(dialog) && others.contains(modal) && keys() == modal &&
                       Above(modal, main);
            })) << "not all back with the modal window on top holding the keys: "
                << Windows().Describe();
            ASSERT_TRUE(CaughtUp(main));
            EXPECT_EQ(keys(), modal);
            // The program hands the question the keys too: Escape answers
            // it.  (The preset dialog takes Escape for nothing.)
            if (c.question) {
                ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}));
                EXPECT_TRUE(WaitFor([&] { return !Others(main).contains(modal); }))
                    << "Escape did not reach it";
            }
            EXPECT_TRUE(Running());
        }
    }
}

// The manager's full screen of the main window, asked as a desktop's key
// asks it, the window moved away from the screen's corner where the manager
// shows a full screen: the window, which has one size, leaves the state at
// once and stays where the user put it, at its size, however the state is
// asked, added, removed or toggled; the transfer notice of a Load All stays
// over it.
TEST_F(WindowManagerRequestsOnXServer, TheManagersFullScreenLeavesTheMainWindowWhereTheUserPutIt) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    sim::SimMemory distinct = sim::SimMemory::Factory();
    linktest::FillDistinctPresets(distinct, 0, 5);
    const CString file = m_dir.filePath("all.rdda").toStdString();
    apptest::StoredPresetsOf(distinct, file);
    const struct {
        const char* what;
        const char* change;
        bool given; // the manager gives the state
    } steps[] = {
        {"added", "add,fullscreen", true},
        {"removed", "remove,fullscreen", false},
        {"toggled", "toggle,fullscreen", true},
        {"toggled again", "toggle,fullscreen", true},
    };
    for (const char* wm : {"openbox", "jwm"}) {
        SCOPED_TRACE(wm);
        m_processor.SetMemory(sim::SimMemory::Factory());
        const QString main = StartSession(wm);
        ASSERT_FALSE(main.isEmpty());
        for (const bool transfer : {false, true}) {
            SCOPED_TRACE(transfer ? "during a Load All" : "idle");
            // Where the user put the window, as the manager carries out a
            // move.
            const QPoint away(300, 200);
            ASSERT_TRUE(Succeeds(
                {"xdotool", "windowmove", main, QString::number(away.x()), QString::number(away.y())}));
            ASSERT_TRUE(WaitFor([&] { return Area(main).topLeft() == away; }))
                << "the manager did not move the window: it is at " << Text(Area(main));
            ASSERT_TRUE(testsupport::ReadyForClicks(m_env, main));
            const QRect before = Area(main);
            QString notice;
            QPoint noticeOff;
            if (transfer) {
                m_held = true;
                ASSERT_TRUE(StartLoadAll(main, file));
                ASSERT_TRUE(CaughtUp(main));
                ASSERT_FALSE((notice = Notice()).isEmpty()) << "the transfer was over before the full screen";
                noticeOff = testsupport::PlaceOnServer(m_env, notice) - before.topLeft();
            }
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                PlacesTold told;
                ASSERT_TRUE(told.Start(m_env, main)) << "no watch on the main window";
                ASSERT_TRUE(Succeeds({"wmctrl", "-i", "-r", main, "-b", step.change}));
                // The manager shows a full screen in the screen's corner.
                if (step.given) {
                    EXPECT_TRUE(WaitFor([&] {
                        return told.Includes({0, 0});
                    })) << "the manager never showed the window full screen; it told it "
                        << told.Text();
                }
                ASSERT_TRUE(CaughtUp(main));
                ASSERT_TRUE(testsupport::ReadyForClicks(m_env, main));
                const QRect after = Area(main);
                EXPECT_EQ(Text(after), Text(before))
                    << "the window went elsewhere; the places the manager told it: " << told.Text();
                EXPECT_FALSE(Run({"xprop", "-id", main, "_NET_WM_STATE"}).contains("FULLSCREEN"))
                    << "the window stays in the state";
                if (transfer) {
                    ASSERT_EQ(Notice().toStdString(), notice.toStdString())
                        << "the transfer was over before the full screen was";
                    EXPECT_EQ(Text(testsupport::PlaceOnServer(m_env, notice) - after.topLeft()),
                              Text(noticeOff))
                        << "the notice left its owner";
                }
            }
            if (transfer) {
                m_held = false;
                ASSERT_TRUE(WaitFor([&] { return Notice().isEmpty(); })) << "the transfer never ends";
            }
        }
        EXPECT_TRUE(Running());
    }
}

// A drop-down list opened while the program is stalled, the pointer gone
// from its button before the program reads its moves (they merge into the
// last): its button never sees the pointer over it with the list open, and
// the list never takes the keys.  It ends all the same at a click beside it,
// at Escape, and at a click on another list's button, whose list opens.
TEST_F(WindowManagerRequestsOnXServer, AListThatNeverTookTheKeysEndsAtAClickOutsideAndAtEscape) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    const QString main = StartSession("openbox", Link::None);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(Succeeds({"wmctrl", "-i", "-a", main}));
    ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == main; }));
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    const struct {
        const char* what;
        QStringList input;
        int listsAfter;
    } ends[] = {
        {"a click on a bare place",
         QStringList{"mousemove", "--window", main} + at(m_barePlace) << "click"
                                                                      << "1",
         0},
        {"Escape", {"key", "Escape"}, 0},
        {"a click on another list's button",
         QStringList{"mousemove", "--window", main} + at(m_slopeButton) << "click"
                                                                        << "1",
         1},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.what);
        // A click elsewhere first: the button's click is not the second
        // of a double click.
        ASSERT_TRUE(Succeeds(QStringList{"xdotool", "mousemove", "--window", main} + at(m_barePlace)
                             << "click"
                             << "1"));
        {
            // The program's loop held while the pointer clicks the button,
            // moves over it and leaves it.
            const pid_t pid = pid_t(m_program->process.processId());
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            struct Resume {
                pid_t pid;
                ~Resume() { ::kill(pid, SIGCONT); }
            } const resume{pid};
            ASSERT_TRUE(Succeeds(QStringList{"xdotool", "mousemove", "--window", main} + at(m_sourceButton)
                                 << "click"
                                 << "1"));
            ASSERT_TRUE(Succeeds({"xdotool", "mousemove_relative", "1", "0"}));
            ASSERT_TRUE(Succeeds(QStringList{"xdotool", "mousemove", "--window", main} + at(m_barePlace)));
        }
        ASSERT_TRUE(CaughtUp(main));
        ASSERT_EQ(Others(main).size(), 1) << "no list opened";
        const QString list = Others(main)[0];

        ASSERT_TRUE(Succeeds(QStringList{"xdotool"} + end.input));
        ASSERT_TRUE(CaughtUp(main));
        const QStringList after = Others(main);
        EXPECT_FALSE(after.contains(list)) << "the list stays open";
        EXPECT_EQ(after.size(), end.listsAfter);
        // The other list, opened with the keys, ends at Escape as before.
        if (!after.isEmpty()) {
            ASSERT_TRUE(Succeeds({"xdotool", "mousemove_relative", "1", "0"}));
            ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}));
            EXPECT_TRUE(WaitFor([&] { return Others(main).isEmpty(); }));
        }
    }
    EXPECT_TRUE(Running());
}

// Escape sent to the about box's window, as automation tools send keys: the
// press goes to the window that has the keys through the server, which then
// holds the key, and the release to the box, gone by then.  The key repeats
// on, yet the menu button's menu stays open for the keys typed next, and
// does so again once the key is released and the same happens anew.
TEST_F(WindowManagerRequestsOnXServer, TheMenuButtonsMenuStaysOpenAfterAboutClosedByAWindowsKeyEvent) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    const QString main = StartSession("openbox");
    ASSERT_FALSE(main.isEmpty());
    const auto shown = [&] { return Windows().Shown().size(); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Choose(main, m_systemButton, kAboutPosition)) << "the system menu";
        QString about;
        ASSERT_TRUE(WaitFor([&] {
            return !(about = Windows().Named("About", main)).isEmpty() && Windows().Focus() == about;
        })) << "no About with the keys; "
            << Menus().Where();
        ChildProcess keys;
        ASSERT_TRUE(keys.Start(m_env, {"xev", "-id", main, "-event", "keyboard"}));
        // The press goes through the server, the window having the keys;
        // the release, sent once the box is gone, fails with it.
        ASSERT_TRUE(Succeeds({"xdotool", "keydown", "--window", about, "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return Windows().Named("About", main).isEmpty(); })) << "About stays";
        Run({"xdotool", "keyup", "--window", about, "Escape"});
        // The server repeats the key it holds to the main window.
        QByteArray heard;
        ASSERT_TRUE(WaitFor([&] {
            keys.process.waitForReadyRead(50);
            heard += keys.process.readAllStandardOutput();
            return heard.count("KeyPress") >= 2;
        })) << "the key is not held";

        ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "--window", main, QString::number(m_systemButton.x()),
                              QString::number(m_systemButton.y()), "click", "1"}));
        ASSERT_TRUE(WaitFor([&] { return shown() == 2; })) << "no menu";
        ASSERT_TRUE(CaughtUp(main));
        EXPECT_EQ(shown(), 2) << "the menu closed by itself";
        ASSERT_TRUE(Succeeds({"xdotool", "keyup", "Escape"}));
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return shown() == 1; })) << "Escape leaves the menu open";
    }
    EXPECT_TRUE(Running());
}

// Return held on the system menu's factory restore item, the server
// repeating it: the question the press opened stays up and nothing reaches
// the processor while the key is down, nor at its release; Return pressed
// anew answers the question and the restore goes out.
TEST_F(WindowManagerRequestsOnXServer, AReturnHeldAsTheFactoryQuestionOpensAnswersNothing) {
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    const QString main = StartSession("openbox");
    ASSERT_FALSE(main.isEmpty());
    // A held key repeats after 300 ms, 30 times a second.
    ASSERT_TRUE(Succeeds({"xset", "r", "rate", "300", "30"}));
    const std::size_t before = Sent();
    testsupport::MenuByKeys menus = Menus();
    QString menu;
    ASSERT_TRUE(menus.Open(main, m_systemButton, &menu));
    ASSERT_TRUE(menus.Down(menu, kRestoreFactoryPosition));
    ASSERT_TRUE(Succeeds({"xdotool", "keydown", "Return"}));
    QString question;
    ASSERT_TRUE(WaitFor([&] {
        return !(question = Windows().Named("Restore factory settings", main)).isEmpty() || Sent() > before;
    }));
    ASSERT_FALSE(question.isEmpty()) << "the held key answered the question at once; " << menus.Where();
    ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == question || Sent() > before; }))
        << "the question never took the keys; " << menus.Where();

    // Past the repeat delay: the server's repeats reach the question.
    ChildProcess keys;
    ASSERT_TRUE(keys.Start(m_env, {"xev", "-id", question, "-event", "keyboard"}));
    QByteArray heard;
    ASSERT_TRUE(WaitFor([&] {
        keys.process.waitForReadyRead(50);
        heard += keys.process.readAllStandardOutput();
        return heard.count("KeyPress") >= 3 || Windows().Named("Restore factory settings", main).isEmpty();
    })) << "the key does not repeat";
    ASSERT_TRUE(CaughtUp(main));
    EXPECT_EQ(Windows().Named("Restore factory settings", main), question)
        << "a repeat answered the question; " << menus.Where();
    ASSERT_TRUE(Succeeds({"xdotool", "keyup", "Return"}));
    ASSERT_TRUE(CaughtUp(main));
    EXPECT_EQ(Windows().Named("Restore factory settings", main), question)
        << "the release answered the question; " << menus.Where();
    EXPECT_EQ(Sent(), before) << "the factory presets went out";

    ASSERT_TRUE(Succeeds({"xdotool", "key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return Windows().Named("Restore factory settings", main).isEmpty(); }))
        << "Return pressed anew leaves the question up; " << menus.Where();
    EXPECT_TRUE(WaitFor([&] { return Sent() > before; })) << "no restore after the confirmation";
    EXPECT_TRUE(Running());
}

} // namespace window_manager_requests_on_x
