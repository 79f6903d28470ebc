// The program on X screens of other sizes and shapes than a test's own: a
// screen smaller than the main window at a scale factor, and two monitors
// side by side on one X screen.  No window manager places anything here:
// each window stands where the program put it, and the place checked is the
// one it showed at: a window that showed elsewhere and moved would be seen
// to jump.

#include "tests/app/AppFixture.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
#include "tests/support/ShownPlace.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using testsupport::WaitFor;
using namespace std::chrono_literals;

// Its helpers are its own: the other tests on an X server, built in one
// unit with it, have theirs.
class ScreensOnXServer : public apptest::AppFixture {
protected:
    static const char* MissingTool() {
#ifndef KT_PING_WINDOW
        return "libxcb1-dev";
#else
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xrandr", "xev", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return nullptr;
#endif
    }
    static std::string Text(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok);
    }
    bool Succeeds(const QStringList& command) {
        bool ok = false;
        Run(command, &ok);
        return ok;
    }
    // A window's place and size on the screen, as the X server has them.
    QRect Geometry(const QString& window) {
        const QString info = Run({"xwininfo", "-id", window});
        const auto field = [&](const char* name) {
            return QRegularExpression(QString(R"(%1:\s+(-?\d+))").arg(name)).match(info).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    }
    // What the server said of the windows it made, moved and showed.
    const QString& Log() {
        m_roots->process.waitForReadyRead(5);
        m_log += QString::fromLatin1(m_roots->process.readAllStandardOutput());
        return m_log;
    }
    // The place `window` showed at, once the program has done all that
    // showing it made it do: by then the window still stands there, or it
    // moved as the user looked.  Only its showing is waited for.
    ::testing::AssertionResult ShownAndStaying(const QString& window, QRect* place) {
        std::optional<testsupport::ShownPlace> shown;
        if (!WaitFor([&] { return (shown = testsupport::PlaceShownAt(Log(), window)).has_value(); }))
            return ::testing::AssertionFailure() << "the server never showed " << window.toStdString();
        if (!testsupport::CaughtUp(m_env, window))
            return ::testing::AssertionFailure() << "the program never answered";
        *place = shown->place;
        const QRect now = Geometry(shown->top);
        if (now != shown->place)
            return ::testing::AssertionFailure()
                   << "shown at " << Text(shown->place) << ", then moved to " << Text(now);
        return ::testing::AssertionSuccess();
    }
    // The program's visible windows.
    QStringList Windows() {
        return Run({"xdotool", "search", "--onlyvisible", "--pid",
                    QString::number(m_program->process.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }

    // An X server with a screen of `size` (split into `monitors`, each
    // "WxH+X+Y", the first the primary one), the program on it with `env`
    // added; its main window.
    QString StartProgram(const QString& size, const QStringList& monitors = {},
                         const QList<std::pair<QString, QString>>& env = {}) {
        m_program.reset();
        m_roots.reset();
        m_log.clear();
        m_server = std::make_unique<testsupport::Xvfb>(size + "x24");
        if (m_server->Display().isEmpty()) {
            ADD_FAILURE() << m_server->Errors().toStdString();
            return {};
        }
        m_env = testsupport::XSessionEnvironment(m_server->Display(), m_home);
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            // The screen's one output goes with the first monitor: the
            // server's own whole-screen monitor gives way to it.
            const QStringList wh = monitors[i].split(QRegularExpression("[x+]"));
            const QString geometry = QString("%1/300x%2/200+%3+%4").arg(wh[0], wh[1], wh[2], wh[3]);
            if (!Succeeds({"xrandr", "--setmonitor", (i == 0 ? "*M" : "M") + QString::number(i), geometry,
                           i == 0 ? "screen" : "none"})) {
                ADD_FAILURE() << "xrandr did not add monitor " << monitors[i].toStdString();
                return {};
            }
        }
        for (const auto& [name, value] : env)
            m_env.insert(name, value);
        // Watching before the program makes its first window: xev hears the
        // root once it reports a change of a property set on it.
        m_roots = std::make_unique<testsupport::ChildProcess>();
        if (!m_roots->Start(m_env, {"xev", "-root", "-event", "substructure", "-event", "property"}) ||
            !WaitFor([&] {
                Run({"xprop", "-root", "-f", "KT_WATCHED", "8s", "-set", "KT_WATCHED", "1"});
                return Log().contains("KT_WATCHED");
            })) {
            ADD_FAILURE() << "xev never heard the root";
            return {};
        }
        m_keys.AskOf(m_env);
        m_program = std::make_unique<testsupport::ChildProcess>();
        if (!m_program->Start(m_env, {KT_PROGRAM}))
            return {};
        QStringList shown;
        if (!WaitFor([&] { return (shown = Windows()).size() == 1; })) {
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
            return {};
        }
        return shown[0];
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<testsupport::Xvfb> m_server;
    std::unique_ptr<testsupport::ChildProcess> m_roots;
    QString m_log;
    std::unique_ptr<testsupport::ChildProcess> m_program;
    testsupport::KeyRecord m_keys;
};

// At twice the scale the main window takes more room than a small screen
// has: it opens at the screen's top-left corner, its title strip (the
// program's own menus, minimise and close) in reach; on a screen with room
// for it, in the middle.
TEST_F(ScreensOnXServer, TheMainWindowKeepsItsTitleStripOnAScreenSmallerThanIt) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    struct Case {
        const char* screen;
        bool fits;
    };
    for (const Case& c : {Case{"1920x1080", false}, Case{"3840x2160", true}}) {
        SCOPED_TRACE(c.screen);
        const QString main = StartProgram(c.screen, {}, {{"QT_SCALE_FACTOR", "2"}});
        ASSERT_FALSE(main.isEmpty());
        const QRect screen(QPoint(0, 0), QSize(QString(c.screen).section('x', 0, 0).toInt(),
                                               QString(c.screen).section('x', 1, 1).toInt()));
        QRect window;
        ASSERT_TRUE(ShownAndStaying(main, &window));
        ASSERT_EQ(window.width() > screen.width(), !c.fits) << Text(window);
        if (c.fits) {
            // Within a logical pixel of the middle: two device pixels.
            EXPECT_LE(std::abs(window.center().x() - screen.center().x()), 2) << Text(window);
            EXPECT_LE(std::abs(window.center().y() - screen.center().y()), 2) << Text(window);
        } else {
            EXPECT_EQ(Text(window), Text(QRect(QPoint(0, 0), window.size())));
        }
    }
}

// Two monitors side by side, the main window moved onto the right one with
// most of it beyond the screen's edge: the about box opens on the right
// monitor, over what shows of the main window, not on the primary one.
TEST_F(ScreensOnXServer, ADialogOpensOnTheMonitorThatShowsTheMostOfItsOwner) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the system menu's button sits, from the same program in this
    // process.
    ASSERT_TRUE(Start());
    const QPoint systemButton = [&] {
        CWnd& button = *View()->GetDlgItem(8802);
        CRect r;
        button.GetClientRect(&r);
        const QWidget* widget = platform::win::Window::From(button.GetSafeHwnd())->widget;
        return widget->mapTo(widget->window(), QPoint(r.Width() / 2, r.Height() / 2));
    }();
    Stop();

    const QRect left(0, 0, 1600, 1000), right(1600, 0, 1600, 1000);
    const QString main = StartProgram("3200x1000", {"1600x1000+0+0", "1600x1000+1600+0"});
    ASSERT_FALSE(main.isEmpty());
    // The program sees two screens: it opens on the primary.
    QRect opened;
    ASSERT_TRUE(ShownAndStaying(main, &opened));
    ASSERT_TRUE(left.contains(opened)) << Text(opened);

    // 500 pixels of it left on the right monitor.
    ASSERT_TRUE(Succeeds({"xdotool", "windowmove", main, "2700", QString::number(opened.y())}));
    ASSERT_TRUE(WaitFor([&] { return Geometry(main).x() == 2700; }));
    // The about box, 4th in the system menu.
    testsupport::MenuByKeys menus(m_env, m_program->process.processId(), &m_keys);
    ASSERT_TRUE(menus.Choose(main, systemButton, 4));
    QString about;
    ASSERT_TRUE(WaitFor([&] {
        for (const QString& w : Windows())
            if (w != main && Run({"xwininfo", "-id", w}).contains("\"About\""))
                about = w;
        return !about.isEmpty();
    })) << "step failed: the about box: none showed; "
        << menus.Where();
    QRect dialog;
    ASSERT_TRUE(ShownAndStaying(about, &dialog));
    EXPECT_TRUE(right.contains(dialog)) << Text(dialog);
    EXPECT_TRUE(dialog.intersects(Geometry(main))) << Text(dialog);
}

} // namespace
