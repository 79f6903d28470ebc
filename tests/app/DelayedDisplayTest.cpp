// The program on an X display reached over a slow link (ssh -X, a remote
// desktop), made here by a proxy that holds every byte for a second each
// way: keys typed into an edit are handled as they come, without an answer
// from the server for each.  A program that waits for one round trip per key
// is still busy long after several times what the keys took here.

#include "tests/app/AppFixture.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

namespace {

using testsupport::ChildProcess;
using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class DelayedDisplay : public apptest::AppFixture {
protected:
    static constexpr UINT kSystemMenuButton = 8802;

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok);
    }
    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }
    QString Visible(const QString& name) {
        return Run({"xdotool", "search", "--onlyvisible", "--name", name})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    }
    void Delay(std::chrono::milliseconds each) {
        m_proxy.process.write("delay " + QByteArray::number(qint64(each.count())) + "\n");
        m_proxy.process.waitForBytesWritten(30000);
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    ChildProcess m_proxy;
};

TEST_F(DelayedDisplay, ABurstOfKeysIsHandledWithoutARoundTripEach) {
#if !defined(KT_DELAY_PROXY) || !defined(KT_PING_WINDOW)
    GTEST_SKIP() << "no proxy or ping tool built (libxcb1-dev)";
#else
    for (const char* tool : {"Xvfb", "xdotool", "xclip"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    // Where the system menu's button sits, from the same program in this
    // process.
    ASSERT_TRUE(Start());
    const auto* button =
        platform::win::Window::From(View()->GetDlgItem(int(kSystemMenuButton))->GetSafeHwnd());
    ASSERT_TRUE(button && button->widget);
    const QPoint menuButton =
        button->widget->mapTo(button->widget->window(), button->widget->rect().center());
    Stop();

    testsupport::Xvfb server;
    ASSERT_FALSE(server.Display().isEmpty()) << server.Errors().toStdString();
    const QString socket = "/tmp/.X11-unix/X" + server.Display().mid(1);
    if (!QFileInfo::exists(socket))
        GTEST_SKIP() << "the X server has no socket file to reach it by (" << socket.toStdString() << ")";
    QTemporaryDir home;
    // The test's tools reach the server directly; the program through the
    // proxy, as a remote client without the shared memory of a local one.
    m_env = testsupport::XSessionEnvironment(server.Display(), home);
    ASSERT_TRUE(m_proxy.Start(m_env, {KT_DELAY_PROXY, socket}));
    QByteArray said;
    ASSERT_TRUE(WaitFor([&] {
        m_proxy.process.waitForReadyRead(5);
        said += m_proxy.process.readAllStandardOutput();
        return said.contains('\n') || m_proxy.process.state() != QProcess::Running;
    }));
    ASSERT_TRUE(said.contains('\n')) << "the proxy did not start";
    QProcessEnvironment remote =
        testsupport::XSessionEnvironment("127.0.0.1:" + QString::fromLatin1(said.trimmed()), home);
    remote.insert("QT_XCB_NO_MITSHM", "1");
    remote.insert("LANG", "C.UTF-8");
    remote.remove("QT_IM_MODULE");
    ChildProcess program;
    ASSERT_TRUE(program.Start(remote, {KT_PROGRAM}));

    // The firmware update open, its path edit with the keys and its text
    // selected, all while the link is fast.
    QString main;
    ASSERT_TRUE(WaitFor([&] { return !(main = Visible("^KAVRO-TUNE$")).isEmpty(); }))
        << program.process.readAllStandardError().toStdString();
    ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", main, QString::number(menuButton.x()),
                         QString::number(menuButton.y()), "click", "1", "mousemove", "0", "0"}));
    ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
    ASSERT_TRUE(Xdotool({"key", "Down", "Down", "Return"}));
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Visible("^Device Firmware Update$")).isEmpty(); }));
    ASSERT_TRUE(WaitFor([&] {
        return Run({"xdotool", "getwindowfocus"}).trimmed() == dialog;
    })) << "the dialog never had the X focus";
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(testsupport::CaughtUp(m_env, dialog));

    // Each byte a second on its way, each way: a round trip takes two.
    constexpr auto kEachWay = 1000ms;
    constexpr auto kRoundTrip = 2 * kEachWay;
    const QString typed = "abcdefghijklmnop";
    Delay(kEachWay);
    const auto start = Clock::now();
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", typed}));
    // Handled once the program has answered two pings sent after the keys,
    // in turn with them; it is far behind if it has not by the time one
    // round trip per key could have been made.
    const auto end = start + typed.size() * kRoundTrip;
    bool answered = true;
    for (int ping = 0; ping < 2 && answered; ++ping) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        testsupport::EndWithTests(p);
        p.start(KT_PING_WINDOW, {dialog});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        answered = p.waitForFinished(int(std::max(left, 1ms).count())) && p.exitCode() == 0;
        if (!answered)
            testsupport::StopProcess(p);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << "[   NOTE   ] " << typed.size() << " keys over a link of " << kEachWay.count()
              << " ms each way handled in " << took.count() << " ms\n";
    EXPECT_TRUE(answered) << "the keys were not handled by " << (end - start) / 1ms
                          << " ms, one round trip per key";

    // They all reached the edit, once each, in their order.
    Delay(0ms);
    QString text;
    WaitFor([&] {
        return Xdotool({"key", "ctrl+a", "ctrl+c"}) &&
               (text = Run({"xclip", "-o", "-selection", "clipboard"})) == typed;
    });
    EXPECT_EQ(text.toStdString(), typed.toStdString());
#endif
}

} // namespace
