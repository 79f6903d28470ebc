// The program natively on sway, a tiling compositor, nested in an X server of
// the test's own: sway floats a window whose smallest and largest sizes are
// one, as it floats a plain Qt window of fixed size, and tiles any other.
// The main window and a dialog float at their own size.  Sway refuses to
// run as root: a test run as root runs it as the system's unprivileged user.

#include "tests/app/AppFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

using testsupport::ChildProcess;
using testsupport::RunToEnd;
using testsupport::WaitFor;

// A window of the program as sway holds it.
struct SwayWindow {
    bool floating = false;
    QSize size; // the window's own picture, as it told sway
};

std::string Text(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

class NativeWaylandOnSway : public apptest::AppFixture {
protected:
    static const char* MissingTool() {
        for (const char* tool : {"sway", "swaymsg", "Xvfb", "xdotool", "setpriv"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return nullptr;
    }

    // The seat's server and sway on it; false with the reason in `why`.
    bool StartSway(std::string* why) {
        m_seat = std::make_unique<testsupport::Xvfb>("1700x1100x24");
        if (m_seat->Display().isEmpty()) {
            *why = "Xvfb did not start";
            return false;
        }
        QFile config(m_runtime.filePath("config"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // Room for the main window floating whole.
        config.write("output * mode --custom 1600x1000\n");
        config.close();
        const QString run = m_runtime.filePath("run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(config.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QStringList command = {"sway", "-c", config.fileName()};
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(QFile::encodeName(run).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                *why = "no unprivileged user to run sway as";
                return false;
            }
            command = QStringList{"setpriv", "--reuid=" + QString::number(nobody->pw_uid),
                                  "--regid=" + QString::number(nobody->pw_gid), "--clear-groups"} +
                      command;
        }
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", m_runtime.path());
        env.insert("XDG_RUNTIME_DIR", run);
        env.insert("DISPLAY", m_seat->Display());
        env.insert("WLR_BACKENDS", "x11");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        m_sway.process.setStandardOutputFile(QProcess::nullDevice());
        m_sway.process.setStandardErrorFile(m_runtime.filePath("sway.log"));
        if (!m_sway.Start(env, command)) {
            *why = "sway did not start";
            return false;
        }
        // Up once its sockets are there: the compositor's and the one for
        // swaymsg.
        WaitFor([&] {
            const QStringList ipc = QDir(run).entryList({"sway-ipc.*.sock"}, QDir::System);
            if (!ipc.isEmpty())
                m_ipc = QDir(run).filePath(ipc.constFirst());
            const QStringList sockets = QDir(run).entryList({"wayland-*"}, QDir::System);
            for (const QString& s : sockets)
                if (!s.endsWith(".lock"))
                    m_socket = s;
            return (!m_ipc.isEmpty() && !m_socket.isEmpty()) || m_sway.process.state() != QProcess::Running;
        });
        if (m_ipc.isEmpty() || m_socket.isEmpty()) {
            QFile log(m_runtime.filePath("sway.log"));
            log.open(QIODevice::ReadOnly);
            *why = "sway did not come up: " + log.readAll().right(600).toStdString();
            return false;
        }
        m_program.insert("XDG_RUNTIME_DIR", run);
        m_program.insert("WAYLAND_DISPLAY", m_socket);
        m_program.insert("QT_QPA_PLATFORM", "wayland");
        m_program.insert("HOME", m_home.path());
        m_program.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_program.remove("DISPLAY");
        m_seatEnv.insert("DISPLAY", m_seat->Display());
        return true;
    }

    // The program's windows as sway holds them, and where each lies on its
    // screen, which lies at the seat's origin.
    std::vector<std::pair<SwayWindow, QPoint>> Windows() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString tree = RunToEnd(env, {"swaymsg", "-s", m_ipc, "-r", "-t", "get_tree"});
        std::vector<std::pair<SwayWindow, QPoint>> found;
        const qint64 pid = m_running.process.processId();
        const auto walk = [&](const auto& self, const QJsonObject& node, bool floating) -> void {
            if (node.value("pid").toInteger() == pid) {
                const QJsonObject geometry = node.value("geometry").toObject();
                const QJsonObject rect = node.value("rect").toObject();
                found.push_back({SwayWindow{floating, QSize(geometry.value("width").toInt(),
                                                            geometry.value("height").toInt())},
                                 QPoint(rect.value("x").toInt(), rect.value("y").toInt())});
            }
            for (const QJsonValue child : node.value("nodes").toArray())
                self(self, child.toObject(), floating);
            for (const QJsonValue child : node.value("floating_nodes").toArray())
                self(self, child.toObject(), true);
        };
        walk(walk, QJsonDocument::fromJson(tree.toUtf8()).object(), false);
        return found;
    }
    static std::string Describe(const std::vector<std::pair<SwayWindow, QPoint>>& windows) {
        std::string text;
        for (const auto& [w, at] : windows)
            text += (w.floating ? " floating " : " tiled ") + Text(w.size);
        return text.empty() ? " none" : text;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::Xvfb> m_seat;
    ChildProcess m_sway;
    ChildProcess m_running;
    QProcessEnvironment m_program = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment m_seatEnv = QProcessEnvironment::systemEnvironment();
    QString m_ipc;
    QString m_socket;
};

TEST_F(NativeWaylandOnSway, TheMainWindowAndADialogFloatAtTheirSize) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    // The sizes, and where SYSTEM's button sits in the main window, from the
    // same program in this process.
    ASSERT_TRUE(Start());
    QWidget* main = platform::win::Window::From(MainWindow())->widget;
    const QSize own = main->size();
    CWnd* system = View()->GetDlgItem(8802);
    ASSERT_NE(system, nullptr);
    CRect rc;
    system->GetClientRect(&rc);
    const QWidget* button = platform::win::Window::From(system->GetSafeHwnd())->widget;
    const QPoint systemAt = button->mapTo(main, QPoint(rc.Width() / 2, rc.Height() / 2));
    QSize about;
    apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
        about = platform::win::Window::From(dialog.GetSafeHwnd())->widget->size();
        dialog.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, 731, 0);
    ASSERT_FALSE(about.isEmpty());
    Stop();

    std::string why;
    if (!StartSway(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(m_running.Start(m_program, {KT_PROGRAM})) << "the program did not start";
    ASSERT_TRUE(WaitFor([&] { return !Windows().empty(); })) << "the main window never showed";
    std::vector<std::pair<SwayWindow, QPoint>> shown;
    EXPECT_TRUE(WaitFor([&] {
        shown = Windows();
        return shown.size() == 1 && shown[0].first.floating && shown[0].first.size == own;
    })) << "the main window of "
        << Text(own) << " is" << Describe(shown);
    ASSERT_EQ(shown.size(), 1u);
    // SYSTEM's menu, and its About item by its key; both again until the
    // box shows: the key may come before the menu opened.
    const QPoint at = shown[0].second + systemAt;
    EXPECT_TRUE(WaitFor([&] {
        shown = Windows();
        if (shown.size() < 2)
            testsupport::Xdotool(m_seatEnv, {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                             "click", "1", "sleep", "0.5", "key", "a"});
        // sway lists the two in the order it stacks them.
        return shown.size() == 2 && shown[0].first.floating && shown[1].first.floating &&
               ((shown[0].first.size == own && shown[1].first.size == about) ||
                (shown[0].first.size == about && shown[1].first.size == own));
    })) << "with the main window of "
        << Text(own) << " and the About box of " << Text(about) << ", the program's windows are"
        << Describe(shown);
    EXPECT_EQ(m_running.process.state(), QProcess::Running);
}

} // namespace
