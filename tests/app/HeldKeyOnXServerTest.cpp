// A key held on a real X server, which repeats it by itself, while the
// program and the server share one busy core, so the program reads the
// server's events late: a held Space on About's Quit closes About once, at
// the release, and nothing of the key reaches the main window after it.
// And a key held in another X client as a window of the program opens, let
// go there: the program never saw it go down, and its first press here acts;
// so does the next press of a key whose stroke closed a menu.

#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ControlCentre.h"
#include "tests/app/UpdatePlaces.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingTools.h"
#include "tests/support/OneCpu.h"
#include "tests/support/WindowManager.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using apptest::kSystemMenuButton;
using testsupport::ChildProcess;

// The top-level windows the server shows and hides, in the server's order,
// as xev reports them for the root window.  Menus are override-redirect
// windows; dialogs and the main window are not.
class WindowLog {
public:
    struct Event {
        bool mapped = false;
        QString window;
        bool popup = false;
    };

    bool Start(const QProcessEnvironment& env) {
        return m_xev.Start(env, {"xev", "-root", "-event", "substructure"});
    }
    // Takes in what has come, waiting for it a few milliseconds.
    const std::vector<Event>& Read() {
        m_xev.process.waitForReadyRead(5);
        m_text += m_xev.process.readAllStandardOutput();
        // An event is complete at the end of its last field.
        static const QRegularExpression event(
            R"((MapNotify|UnmapNotify) event, serial \d+, synthetic NO, window 0x[0-9a-f]+,\s+)"
            R"(event 0x[0-9a-f]+, window (0x[0-9a-f]+), (?:override (YES|NO)|from_configure \w+)\n)");
        qsizetype done = 0;
        for (auto it = event.globalMatch(QString::fromLatin1(m_text)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            m_events.push_back({m.captured(1) == "MapNotify", m.captured(2), m.captured(3) == "YES"});
            done = m.capturedEnd();
        }
        m_text.remove(0, done);
        return m_events;
    }
    // The first window shown at or after event `from` that is a menu, or not.
    QString FirstShown(std::size_t from, bool popup) {
        const std::vector<Event>& events = Read();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].mapped && events[i].popup == popup)
                return events[i].window;
        return {};
    }
    bool Hidden(const QString& window, std::size_t from) {
        const std::vector<Event>& events = Read();
        for (std::size_t i = from; i < events.size(); ++i)
            if (!events[i].mapped && events[i].window == window)
                return true;
        return false;
    }
    std::size_t Size() { return Read().size(); }
    // What came from event `from` on, for a failure's message.
    std::string Describe(std::size_t from) {
        std::string text;
        const std::vector<Event>& events = Read();
        for (std::size_t i = from; i < events.size(); ++i)
            text += (events[i].mapped ? " shown " : " hidden ") + events[i].window.toStdString() +
                    (events[i].popup ? " (menu)" : "");
        return text;
    }

private:
    ChildProcess m_xev;
    QByteArray m_text;
    std::vector<Event> m_events;
};

// Polls `done`; bounded far above a start under a sanitizer on a busy
// machine.
template <typename Done> bool WaitFor(WindowLog& log, Done done) {
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
        if (done())
            return true;
        log.Read();
    }
    return done();
}

class HeldKeyOnXServer : public apptest::AppFixture {
protected:
    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }

    // About, from the system menu as a user opens it: a click on the menu's
    // button and the item's mnemonic.  Its window, or nothing.
    QString OpenAbout(WindowLog& log) {
        const std::size_t from = log.Size();
        // The pointer leaves the window after the click: nothing shows for
        // its hovering.
        if (!Xdotool({"mousemove", "--window", m_main, QString::number(m_systemButton.x()),
                      QString::number(m_systemButton.y()), "click", "1", "mousemove", "0", "0"}))
            return {};
        if (!WaitFor(log, [&] { return !log.FirstShown(from, true).isEmpty(); }))
            return {};
        if (!Xdotool({"key", "a"}))
            return {};
        QString about;
        WaitFor(log, [&] { return !(about = log.FirstShown(from, false)).isEmpty(); });
        return about;
    }

    bool Viewable(const QString& window) {
        return testsupport::RunToEnd(m_env, {"xwininfo", "-id", window}).contains("Map State: IsViewable");
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_main;
    QPoint m_systemButton;
};

TEST_F(HeldKeyOnXServer, AHeldSpaceOnAboutsQuitClosesItOnceAtTheRelease) {
    for (const char* tool : {"Xvfb", "xset", "xdotool", "xev", "xwininfo", "taskset"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the system menu's button sits in the main window, from the same
    // program in this process.
    ASSERT_TRUE(Start());
    m_systemButton = apptest::CentreInWindow(View()->GetDlgItem(int(kSystemMenuButton)));
    Stop();
    ASSERT_FALSE(m_systemButton.isNull()) << "no system menu button";

    const QString cpu = testsupport::OneCpu();
    testsupport::Xvfb server("1280x1024x24", {"taskset", "-c", cpu});
    ASSERT_FALSE(server.Display().isEmpty()) << server.Errors().toStdString();
    QTemporaryDir home;
    m_env = testsupport::XSessionEnvironment(server.Display(), home);

    // The server repeats a held key after 100 ms, 40 times a second.
    ASSERT_TRUE(testsupport::Succeeds(m_env, {"xset", "r", "rate", "100", "40"}));
    WindowLog log;
    ASSERT_TRUE(log.Start(m_env));
    ChildProcess program;
    ASSERT_TRUE(program.Start(m_env, {"taskset", "-c", cpu, KT_PROGRAM}));
    // The main window is the first window the program shows.
    ASSERT_TRUE(WaitFor(log, [&] { return !(m_main = log.FirstShown(0, false)).isEmpty(); }))
        << program.process.readAllStandardError().toStdString();
    const QString about = OpenAbout(log);
    ASSERT_FALSE(about.isEmpty()) << log.Describe(0);

    const std::size_t mark = log.Size();
    ChildProcess busy;
    ASSERT_TRUE(busy.Start(m_env, {"taskset", "-c", cpu, "sh", "-c", "while :; do :; done"}));
    ASSERT_TRUE(Xdotool({"keydown", "space"}));
    // The hold is a length of time by nature: some fifty repeats.
    bool quiet = true;
    for (const auto end = Clock::now() + 1500ms; quiet && Clock::now() < end;)
        quiet = log.Read().size() == mark;
    const bool open = Viewable(about);
    ASSERT_TRUE(Xdotool({"keyup", "space"}));
    EXPECT_TRUE(quiet) << "during the hold:" << log.Describe(mark);
    EXPECT_TRUE(open) << "About closed before the release";
    EXPECT_TRUE(WaitFor(log, [&] { return log.Hidden(about, mark); })) << "About stays after the release";
    busy.process.kill();

    // The program takes the clicks and keys that follow only after what the
    // held key did: when About shows again, anything the key opened in the
    // main window has shown before it.
    const QString again = OpenAbout(log);
    ASSERT_FALSE(again.isEmpty()) << log.Describe(mark);
    const std::vector<WindowLog::Event>& events = log.Read();
    int shown = 0;
    for (std::size_t i = mark; i < events.size(); ++i)
        shown += events[i].mapped;
    EXPECT_EQ(shown, 2) << "since the hold (the menu and About again expected):" << log.Describe(mark);
}

// The program on an X server of its own, by default without a window
// manager, and the tools that work it.
class KeysOnXServer : public apptest::AppFixture {
protected:
    static std::string MissingTool() {
        return testsupport::MissingTools({"Xvfb", "xdotool", "xev", "xclip"});
    }

    // Where the controls sit, from the same program in this process.
    void FindPlaces() {
        ASSERT_TRUE(Start());
        m_gainEdit = apptest::CentreInWindow(&View()->GetStrip(0).m_editGain);
        m_menuButton = apptest::CentreInWindow(View()->GetDlgItem(int(kSystemMenuButton)));
        Stop();
        ASSERT_FALSE(m_gainEdit.isNull() || m_menuButton.isNull()) << "no gain edit or no system menu button";
    }
    // A server of its own, ended with whatever ran on it before.
    void StartServer() {
        m_program.reset();
        m_server = std::make_unique<testsupport::Xvfb>();
        ASSERT_FALSE(m_server->Display().isEmpty()) << m_server->Errors().toStdString();
        m_home = std::make_unique<QTemporaryDir>();
        m_env =
            testsupport::TypingEnvironment(testsupport::XSessionEnvironment(m_server->Display(), *m_home));
    }
    // The program on the server; its main window once shown.
    QString StartProgram() {
        m_program = std::make_unique<ChildProcess>();
        QString main;
        if (!m_program->Start(m_env, {KT_PROGRAM}) ||
            !testsupport::WaitFor([&] { return !(main = Visible("^KAVRO-TUNE$")).isEmpty(); }))
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
        return main;
    }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok).trimmed();
    }
    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }
    QString Visible(const QString& name) {
        return Run({"xdotool", "search", "--onlyvisible", "--name", name})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    }
    QStringList Windows() {
        return Run({"xdotool", "search", "--onlyvisible", ""}).split('\n', Qt::SkipEmptyParts);
    }
    // Clicks at `at` in `window`, the pointer gone from it after.
    bool Click(const QString& window, QPoint at) {
        return Xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()),
                        "click", "1", "mousemove", "0", "0"});
    }
    // Whether Escape closes `window`.
    ::testing::AssertionResult Closes(const QString& main, const QString& window) {
        if (!Xdotool({"key", "Escape"}) || !testsupport::CaughtUp(m_env, main))
            return ::testing::AssertionFailure() << "no key";
        if (Windows().contains(window))
            return ::testing::AssertionFailure() << "Escape left it open";
        return ::testing::AssertionSuccess();
    }
    // The text of the edit with the keys in `window`, selected and copied.
    QString Copied(const QString& window) {
        if (!Xdotool({"key", "ctrl+a", "ctrl+c"}) || !testsupport::CaughtUp(m_env, window))
            return "(not copied)";
        return Run({"xclip", "-o", "-selection", "clipboard"});
    }

    QProcessEnvironment m_env;
    QPoint m_gainEdit;
    QPoint m_menuButton;
    std::unique_ptr<testsupport::Xvfb> m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ChildProcess> m_program;
    sim::SimProcessor m_processor;
    sim::SimTcpServer m_simulator{m_processor};
};

// A key held in another client, which has the keys, from before the program
// starts until a window of it has opened by itself, the main window or a
// box, and let go there: the program never saw it go down.  Then that window
// takes the keys, and the key's first press acts there: '1' types into
// output 1's gain edit, Escape closes the box.
TEST_F(KeysOnXServer, AKeyHeldInAnotherClientAsAWindowOpensActsThereAtItsFirstPress) {
    if (const std::string why = MissingTool(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(m_simulator.Start(0));
    ASSERT_NO_FATAL_FAILURE(FindPlaces());

    // What opens while the key is held, from the main window; the window.
    using Open = std::function<QString(const QString& main)>;
    // Acts in the window that opened with the key pressed anew; whether the
    // press acted.
    using Act = std::function<::testing::AssertionResult(const QString& main, const QString& opened)>;
    const auto typed = [&](const QString& window) -> ::testing::AssertionResult {
        if (!Xdotool({"type", "123"}))
            return ::testing::AssertionFailure() << "not typed";
        const QString text = Copied(window);
        if (text == "123")
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"123\" typed reads \"" << text.toStdString() << "\"";
    };
    const struct {
        const char* what;
        const char* key;
        bool online;
        Open open;
        Act act;
    } cases[] = {
        {"the main window", "1", false, [](const QString& main) { return main; },
         [&](const QString& main, const QString&) {
             if (!Click(main, m_gainEdit))
                 return ::testing::AssertionFailure() << "no click";
             return typed(main);
         }},
        // The processor's version is not the program's: the program says
        // so in a box as its connect reads it.
        {"the version warning", "Escape", true,
         [&](const QString&) {
             QString warning;
             testsupport::WaitFor([&] { return !(warning = Visible("^Warning$")).isEmpty(); });
             return warning;
         },
         [&](const QString& main, const QString& warning) { return Closes(main, warning); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        if (c.online) {
            sim::SimMemory memory = sim::SimMemory::Factory();
            std::memcpy(memory.settings.versionLabel.data(), "KWEX-DV2.00",
                        memory.settings.versionLabel.size());
            m_processor.SetMemory(memory);
            m_env.insert("KT_DEVICE_IP", "127.0.0.1");
            m_env.insert("KT_DEVICE_PORT", QString::number(m_simulator.Port()));
        }
        ChildProcess other;
        ASSERT_TRUE(other.Start(m_env, {"xev"}));
        QString elsewhere;
        ASSERT_TRUE(testsupport::WaitFor([&] { return !(elsewhere = Visible("^Event Tester$")).isEmpty(); }));
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", elsewhere}));
        ASSERT_TRUE(Xdotool({"keydown", c.key}));

        const QString main = StartProgram();
        ASSERT_FALSE(main.isEmpty());
        ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
        const QString opened = c.open(main);
        ASSERT_FALSE(opened.isEmpty()) << "nothing opened";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, opened));
        // The release goes where the press went.
        ASSERT_EQ(Run({"xdotool", "getwindowfocus"}), elsewhere) << "the program took the keys by itself";
        ASSERT_TRUE(Xdotool({"keyup", c.key}));

        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", opened}));
        ASSERT_TRUE(testsupport::CaughtUp(m_env, opened));
        EXPECT_TRUE(c.act(main, opened));
    }
}

// A key stroke that closes a menu at its press, as quick as a tool's: the
// menu's grab of the keyboard sends the release to the menu, often gone by
// the time the program reads it.  The key is up all the same, and its next
// press closes the next menu; rounds enough for the release to come late in
// some of them.
TEST_F(KeysOnXServer, AKeyThatClosedAMenuAtItsPressActsInTheNextMenu) {
    if (const std::string why = MissingTool(); !why.empty())
        GTEST_SKIP() << why;
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // Under a window manager, which gives the main window the keys.
    ChildProcess manager;
    ASSERT_TRUE(testsupport::StartWindowManager(manager, m_env, "openbox"));
    const QString main = StartProgram();
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(testsupport::WaitFor([&] { return Run({"xdotool", "getwindowfocus"}) == main; }));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
        const QStringList before = Windows();
        ASSERT_TRUE(Click(main, m_menuButton));
        QString menu;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (const QString& w : Windows())
                if (!before.contains(w))
                    menu = w;
            return !menu.isEmpty();
        })) << "no menu";
        EXPECT_TRUE(Closes(main, menu));
    }
}

} // namespace
