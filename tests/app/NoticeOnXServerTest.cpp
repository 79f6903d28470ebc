// The transfer notice on real X servers under their window managers
// (openbox, jwm, and weston's for its X clients): no manager frames it, yet
// it shows its caption in the program's language, opens where the program
// put it over its owner, and stands above its owner's window.

#include "tests/app/CaptionSight.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

// Its own names: the other tests on an X server, built in one unit with it,
// have theirs.
namespace notice_on_x {

using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

// An X display with its window manager in charge, or why there is none.
class Desktop {
public:
    // Picks the start path by the manager's name: weston brings its own X server through Xwayland,
    // while openbox and jwm each run on a fresh Xvfb display. Any failure leaves its reason in
    // m_missing instead of stopping the test, so the caller can skip just that manager.
    explicit Desktop(const char* manager) {
        if (std::string(manager) == "weston")
            StartWeston();
        else
            StartOnXvfb(manager);
    }
    const QProcessEnvironment& Environment() const { return m_env; }
    // Empty when the desktop is up.
    const std::string& Missing() const { return m_missing; }

private:
    // Each tool is checked before anything starts. xprop and xev are needed later to tell when the
    // manager is in charge, so a missing one is reported like a missing server.
    void StartOnXvfb(const char* manager) {
        for (const char* tool : {"Xvfb", manager, "xprop", "xev"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                m_missing = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
                return;
            }
        // The screen is 1280 by 800 at 24 bits, the same size weston is given below.
        m_server.emplace("1280x800x24");
        if (m_server->Display().isEmpty()) {
            m_missing = "Xvfb did not start: " + m_server->Errors().toStdString();
            return;
        }
        m_env = testsupport::XSessionEnvironment(m_server->Display(), m_home);
        if (!m_manager.Start(m_env, {manager})) {
            m_missing = std::string(manager) + " did not start";
            return;
        }
        // In charge once it names its window on the root.
        const bool up = WaitFor([&] {
            QProcess p;
            p.setProcessEnvironment(m_env);
            p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            // The wait also ends once the manager has exited, so a manager that dies does not hold
            // the test for the whole wait; the check further down then reports it.
            return (p.waitForFinished(30000) && p.readAllStandardOutput().contains("window id")) ||
                   m_manager.process.state() == QProcess::NotRunning;
        });
        // And once it shows a window asked for: one asked for while it was
        // still starting may stay unshown.
        const bool shows = up && WaitFor([&] {
                               // Each try opens a fresh xev window and reads its output for up to
                               // 100 rounds of 50 ms, about five seconds, looking for MapNotify,
                               // which X sends only once the window is really mapped.
                               ChildProcess probe;
                               if (!probe.Start(m_env, {"xev", "-event", "structure"}))
                                   return false;
                               QByteArray said;
                               for (int i = 0; i < 100 && !said.contains("MapNotify"); ++i) {
                                   probe.process.waitForReadyRead(50);
                                   said += probe.process.readAllStandardOutput();
                               }
                               return said.contains("MapNotify");
                           });
        // Also catches a manager that died after the first wait, since `up` can be true from
        // NotRunning alone.
        if (!shows || m_manager.process.state() == QProcess::NotRunning)
            m_missing = std::string(manager) + " did not take the display";
    }
    void StartWeston() {
        for (const char* tool : {"weston", "Xwayland"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                m_missing = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
                return;
            }
        // Wayland wants its runtime folder private to the user.
        QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from the system environment but drops DISPLAY and WAYLAND_DISPLAY, so no outer X
        // display or Wayland session reaches the headless weston.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // weston's error output goes to a log in the private folder, because that log is the only
        // place the X display given to Xwayland is read from.
        m_manager.process.setStandardErrorFile(m_home.filePath("weston.log"));
        if (!m_manager.Start(env,
                             {"weston", "--backend=headless-backend.so", "--xwayland", "--socket=kt-notice",
                              "--width=1280", "--height=800", "--idle-time=0", "--use-pixman"})) {
            m_missing = "weston did not start";
            return;
        }
        // For example, a log line "xserver listening on display :2" yields ":2" as capture 1.
        static const QRegularExpression listening(R"(xserver listening on display (:\d+))");
        QString display;
        // The whole log is reread on each try because the line may appear late. The wait stops
        // early if weston exits, which leaves `display` empty.
        WaitFor([&] {
            QFile log(m_home.filePath("weston.log"));
            if (log.open(QIODevice::ReadOnly))
                display = listening.match(QString::fromLocal8Bit(log.readAll())).captured(1);
            return !display.isEmpty() || m_manager.process.state() == QProcess::NotRunning;
        });
        if (display.isEmpty()) {
            m_missing = "weston offers no X display";
            return;
        }
        m_env = testsupport::XSessionEnvironment(display, m_home);
    }

    // Declared first, so it is destroyed last: the server and manager below are torn down while
    // the folder holding the runtime files and weston's log still exists.
    QTemporaryDir m_home;
    // Stays empty under weston, which serves X itself.
    std::optional<testsupport::Xvfb> m_server;
    ChildProcess m_manager;
    QProcessEnvironment m_env;
    std::string m_missing;
};

// Finds a word such as "owner" in the program's output and reads the next four words as x, y,
// width and height. For example, "notice 10 20 300 100" gives QRect(10, 20, 300, 100). A missing
// word, or fewer than four words after it, gives an empty rect.
QRect RectAt(const QStringList& words, const char* name) {
    const qsizetype i = words.indexOf(name);
    if (i < 0 || i + 4 >= words.size())
        return {};
    return QRect(words[i + 1].toInt(), words[i + 2].toInt(), words[i + 3].toInt(), words[i + 4].toInt());
}

// Prints a rect as "x,y wxh", for example "10,20 300x100", so failed comparisons show readable
// places.
std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(NoticeOnXServer, ShowsItsCaptionInBothLanguagesAboveItsOwnerUnderEachWindowManager) {
#ifndef KT_NOTICE_ON_X
    GTEST_SKIP() << "no notice program built (libxcb1-dev)";
#else
    // Counts the managers that came up. The test is skipped only when none did; otherwise it would
    // pass having checked nothing.
    int shown = 0;
    for (const char* manager : {"openbox", "jwm", "weston"}) {
        SCOPED_TRACE(manager);
        const Desktop desktop(manager);
        if (!desktop.Missing().empty()) {
            std::cout << "[   NOTE   ] " << manager << ": " << desktop.Missing() << "\n";
            continue;
        }
        ++shown;
        for (const auto& [language, caption] :
             {std::pair{"en", "Data transmission"}, std::pair{"zh", "数据传输"}}) {
            SCOPED_TRACE(language);
            // Pictures go one folder above the test binary, one for each manager and language, for
            // example transfer_notice_jwm_zh.png.
            const QString picture =
                QDir(QCoreApplication::applicationDirPath() + "/..")
                    .absoluteFilePath(QString("transfer_notice_%1_%2.png").arg(manager, language));
            // Removed first so that a picture left from an earlier run cannot pass the image
            // checks if the program writes none.
            QFile::remove(picture);
            QProcess notice;
            notice.setProcessEnvironment(desktop.Environment());
            testsupport::EndWithTests(notice);
            notice.start(KT_NOTICE_ON_X, {language, picture});
            ASSERT_TRUE(notice.waitForFinished(180000));
            ASSERT_EQ(notice.exitCode(), 0) << notice.readAllStandardError().toStdString();
            // The program reports named rects in its output as space-separated words, which RectAt
            // picks apart.
            const QStringList words = QString::fromLocal8Bit(notice.readAllStandardOutput()).split(' ');
            const QRect placed = RectAt(words, "notice"), owner = RectAt(words, "owner"),
                        known = RectAt(words, "known"), meant = RectAt(words, "meant"),
                        client = RectAt(words, "client");
            EXPECT_EQ(Text(placed), Text(meant)) << "not where the program put it";
            // The notice must lie wholly inside the owner's rect as the program knows it.
            EXPECT_TRUE(known.contains(placed)) << Text(placed) << " beside its owner at " << Text(known);
            // Where a manager tells the program nothing of the place it gave
            // the owner, the program places by the place it asked for.
            if (owner != known)
                std::cout << "[   NOTE   ] " << manager << " put the owner at " << Text(owner)
                          << ", the program has it at " << Text(known) << "\n";
            // The word after "above" must be "1". trimmed() drops a trailing newline when it is
            // the last word.
            EXPECT_TRUE(words.contains("above") && words[words.indexOf("above") + 1].trimmed() == "1")
                << "below its owner";
            const QImage image(picture);
            ASSERT_FALSE(image.isNull());
            // The picture holds the notice alone, so its size matches the placed rect.
            EXPECT_EQ(image.size(), placed.size());
            // The client rect is moved from screen to picture coordinates by subtracting the
            // notice's top-left. For example, a client at 110,130 with the notice meant at 100,100
            // is looked for at 10,30. An empty string means no fault was found.
            EXPECT_EQ(
                apptest::CaptionFault(image, client.translated(-meant.topLeft()), QString::fromUtf8(caption)),
                "");
        }
    }
    if (shown == 0)
        GTEST_SKIP() << "no window manager came up";
#endif
}

} // namespace notice_on_x
