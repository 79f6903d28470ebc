// The main window moved by the window manager on a real X server, through a
// move request of another client that the manager carries out: what the
// program opens under its controls afterwards (a menu, a drop-down list, an
// edit's menu) keeps its place beside them, and a dialog opening leaves the
// window where the manager put it.  A move made inside the program would not
// show this: the program knows of its own moves.

#include "tests/app/AppFixture.h"
#include "tests/app/PresetMenu.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

constexpr UINT kSystemMenuButton = 8802;

// What a command wrote, or nothing when it failed.
QString Output(const QProcessEnvironment& env, const QStringList& command) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command[0], command.mid(1));
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLatin1(p.readAllStandardOutput()) + " ";
}

std::string Text(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

// Polls `done`; bounded far above a start under a sanitizer on a busy
// machine.
template <typename Done> bool WaitFor(Done done) {
    for (const auto end = Clock::now() + 60s; Clock::now() < end;)
        if (done())
            return true;
    return done();
}

// What xev reports, kept as it comes.
class Xev {
public:
    bool Start(const QProcessEnvironment& env, const QStringList& args) {
        return m_xev.Start(env, QStringList{"xev"} + args);
    }
    // Everything so far; waits a few milliseconds for more.
    const QString& Text() {
        m_xev.process.waitForReadyRead(5);
        m_text += QString::fromLatin1(m_xev.process.readAllStandardOutput());
        return m_text;
    }
    // The first capture of `pattern` found at or after `from`.
    QString Find(const QRegularExpression& pattern, qsizetype from) {
        return pattern.match(Text(), from).captured(1);
    }

private:
    ChildProcess m_xev;
    QString m_text;
};

class MovedByWindowManager : public apptest::AppFixture {
protected:
    QString Run(const QStringList& command) { return Output(m_env, command); }

    QPoint Place(const QString& window) {
        static const QRegularExpression x(R"(Absolute upper-left X:\s+(-?\d+))"),
            y(R"(Absolute upper-left Y:\s+(-?\d+))");
        const QString info = Run({"xwininfo", "-id", window});
        return QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
    }

    // Where the window that a click with `button` at `at` in the main window
    // shows stands, relative to the main window's client area; a menu is a
    // window of its own on the screen, a list's frame one the manager holds.
    // Closed again as a user closes it: a menu with Escape, a list with
    // another click on its button, away from the first (no double click).
    QPoint Opened(QPoint at, int button, bool menu, std::string* failure) {
        const qsizetype from = m_roots.Text().size();
        // The pointer leaves after the click: nothing shows for its hovering.
        Run({"xdotool", "mousemove", "--window", m_main, QString::number(at.x()), QString::number(at.y()),
             "click", QString::number(button), "mousemove", "0", "0"});
        const QRegularExpression shown(QString(R"(MapNotify event, [^\n]*\n\s+event 0x[0-9a-f]+, window )"
                                               R"((0x[0-9a-f]+), override %1)")
                                           .arg(menu ? "YES" : "NO"));
        QString window;
        if (!WaitFor([&] { return !(window = m_roots.Find(shown, from)).isEmpty(); })) {
            *failure = "nothing shown";
            return {};
        }
        const QPoint place = Place(window) - Place(m_main);
        if (menu)
            Run({"xdotool", "key", "Escape"});
        else
            Run({"xdotool", "mousemove", "--window", m_main, QString::number(at.x() + 8),
                 QString::number(at.y()), "click", "1", "mousemove", "0", "0"});
        const QRegularExpression hidden("UnmapNotify event, [^\n]*\n\\s+event 0x[0-9a-f]+, window (" +
                                        window + ")");
        if (!WaitFor([&] { return !m_roots.Find(hidden, from).isEmpty(); }))
            *failure = "stays open: " + m_roots.Text().mid(from).toStdString();
        return place;
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    Xev m_roots;
    QString m_main;
};

TEST_F(MovedByWindowManager, PopupsOpenBesideTheirControlsAndADialogLeavesTheWindowThere) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xev", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the controls sit in the main window, from the same program in
    // this process.
    ASSERT_TRUE(Start());
    const auto inMain = [](CWnd& control, QPoint at) {
        const QWidget* widget = platform::win::Window::From(control.GetSafeHwnd())->widget;
        return widget->mapTo(widget->window(), at);
    };
    const auto centre = [&](CWnd& control) {
        CRect r;
        control.GetClientRect(&r);
        return inMain(control, QPoint(r.Width() / 2, r.Height() / 2));
    };
    struct Probe {
        const char* what;
        QPoint at;
        int button;
        bool menu;
    };
    const Probe probes[] = {
        {"the preset menu", centre(*View()->GetDlgItem(int(apptest::kPresetMenuButton))), 1, true},
        {"the source list", centre(View()->GetSourceList()), 1, false},
        {"an edit's menu", inMain(View()->GetOutputPage().m_editFreq[4], {3, 5}), 3, true},
    };
    const QPoint systemButton = centre(*View()->GetDlgItem(int(kSystemMenuButton)));
    Stop();

    testsupport::Xvfb server("1920x1200x24");
    ASSERT_FALSE(server.Display().isEmpty()) << server.Errors().toStdString();
    QTemporaryDir home;
    m_env.insert("DISPLAY", server.Display());
    m_env.remove("WAYLAND_DISPLAY");
    m_env.insert("QT_QPA_PLATFORM", "xcb");
    m_env.insert("HOME", home.path());
    m_env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    ChildProcess manager;
    ASSERT_TRUE(manager.Start(m_env, {"openbox"}));
    // The manager is in charge once it names its window on the root.
    ASSERT_TRUE(WaitFor([&] {
        return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    })) << manager.process.readAllStandardError().toStdString();
    ASSERT_TRUE(m_roots.Start(m_env, {"-root", "-event", "substructure"}));
    ChildProcess program;
    ASSERT_TRUE(program.Start(m_env, {KT_PROGRAM}));
    ASSERT_TRUE(WaitFor([&] {
        m_main =
            Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(program.process.processId())})
                .trimmed();
        return !m_main.isEmpty() && !m_main.contains('\n');
    })) << program.process.readAllStandardError().toStdString();

    std::vector<QPoint> before;
    for (const Probe& p : probes) {
        std::string failure;
        before.push_back(Opened(p.at, p.button, p.menu, &failure));
        ASSERT_EQ(failure, "") << p.what << " before the move";
    }

    Xev main;
    ASSERT_TRUE(main.Start(m_env, {"-id", m_main, "-event", "structure", "-event", "property"}));
    // xev hears the window once it reports a change of a property set on it.
    ASSERT_TRUE(WaitFor([&] {
        Run({"xprop", "-id", m_main, "-f", "KT_WATCHED", "8s", "-set", "KT_WATCHED", "1"});
        return main.Text().contains("KT_WATCHED");
    }));
    const QPoint moved = Place(m_main) + QPoint(200, 150);
    ASSERT_FALSE(
        Run({"xdotool", "windowmove", m_main, QString::number(moved.x()), QString::number(moved.y())})
            .isEmpty());
    // The manager tells the program the place it gave: from then on the
    // program hears of the move before any click that follows.
    const QRegularExpression told(
        QString(R"(ConfigureNotify event, [^\n]*\n[^\n]*\((%1,%2)\))").arg(moved.x()).arg(moved.y()));
    ASSERT_TRUE(WaitFor([&] { return !main.Find(told, 0).isEmpty(); })) << main.Text().toStdString();

    for (std::size_t i = 0; i < std::size(probes); ++i) {
        std::string failure;
        EXPECT_EQ(Text(Opened(probes[i].at, probes[i].button, probes[i].menu, &failure)), Text(before[i]))
            << probes[i].what << " opens where the window was";
        ASSERT_EQ(failure, "") << probes[i].what << " after the move";
    }

    // About, from the system menu as a user opens it.
    const qsizetype from = m_roots.Text().size();
    Run({"xdotool", "mousemove", "--window", m_main, QString::number(systemButton.x()),
         QString::number(systemButton.y()), "click", "1", "mousemove", "0", "0"});
    static const QRegularExpression menu(
        R"(MapNotify event, [^\n]*\n[^\n]*window (0x[0-9a-f]+), override YES)"),
        window(R"(MapNotify event, [^\n]*\n[^\n]*window (0x[0-9a-f]+), override NO)");
    ASSERT_TRUE(WaitFor([&] { return !m_roots.Find(menu, from).isEmpty(); }));
    Run({"xdotool", "key", "a"});
    // The owner is disabled before the dialog shows: any move of it is done
    // by then.
    ASSERT_TRUE(WaitFor([&] { return !m_roots.Find(window, from).isEmpty(); }))
        << m_roots.Text().toStdString();
    EXPECT_EQ(Text(Place(m_main)), Text(moved)) << "the main window went back";
}

} // namespace
