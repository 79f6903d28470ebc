// The program on an X display reached over a slow link (ssh -X, a remote
// desktop), made here by a proxy that holds every byte for a second each
// way: keys typed into an edit are handled as they come, without an answer
// from the server for each.  A program that waits for one round trip per key
// is still busy long after several times what the keys took here.  And what
// opens over a window asks the server one question, where the window is.

#include "tests/app/AppFixture.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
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

#ifdef KT_DELAY_PROXY
    // The server, the proxy in front of it and the program through the
    // proxy, its main window shown: `main`.
    void StartThroughProxy(QString& main) {
        for (const char* tool : {"Xvfb", "xdotool", "xclip"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        // Where the system menu's button sits, from the same program in this
        // process.
        ASSERT_TRUE(Start());
        const auto* button =
            platform::win::Window::From(View()->GetDlgItem(int(kSystemMenuButton))->GetSafeHwnd());
        ASSERT_TRUE(button && button->widget);
        m_menuButton = button->widget->mapTo(button->widget->window(), button->widget->rect().center());
        Stop();

        m_server = std::make_unique<testsupport::Xvfb>();
        ASSERT_FALSE(m_server->Display().isEmpty()) << m_server->Errors().toStdString();
        const QString socket = "/tmp/.X11-unix/X" + m_server->Display().mid(1);
        if (!QFileInfo::exists(socket))
            GTEST_SKIP() << "the X server has no socket file to reach it by (" << socket.toStdString() << ")";
        // The test's tools reach the server directly; the program through the
        // proxy, as a remote client without the shared memory of a local one.
        m_env = testsupport::XSessionEnvironment(m_server->Display(), m_home);
        ASSERT_TRUE(m_proxy.Start(m_env, {KT_DELAY_PROXY, socket}));
        ASSERT_TRUE(WaitFor([&] {
            m_proxy.process.waitForReadyRead(5);
            m_said += m_proxy.process.readAllStandardOutput();
            return m_said.contains('\n') || m_proxy.process.state() != QProcess::Running;
        }));
        ASSERT_TRUE(m_said.contains('\n')) << "the proxy did not start";
        const QByteArray display = m_said.left(m_said.indexOf('\n'));
        m_said.remove(0, display.size() + 1);
        QProcessEnvironment remote =
            testsupport::XSessionEnvironment("127.0.0.1:" + QString::fromLatin1(display), m_home);
        remote.insert("QT_XCB_NO_MITSHM", "1");
        remote.insert("LANG", "C.UTF-8");
        remote.remove("QT_IM_MODULE");
        m_keys.AskOf(remote);
        ASSERT_TRUE(m_program.Start(remote, {KT_PROGRAM}));
        ASSERT_TRUE(WaitFor([&] { return !(main = Visible("^KAVRO-TUNE$")).isEmpty(); }))
            << m_program.process.readAllStandardError().toStdString();
    }
#endif

    // The questions the program asked the server since the last call: how
    // many times it asked where `window` is, or which keys are down.
    int QuestionsSince(const QString& window) {
        while (m_proxy.process.waitForReadyRead(50))
            m_said += m_proxy.process.readAllStandardOutput();
        m_said += m_proxy.process.readAllStandardOutput();
        const QByteArray where = "40 0x" + QByteArray::number(window.toULongLong(), 16);
        int asked = 0;
        for (const QByteArray& line : m_said.split('\n'))
            asked += line == where || line.startsWith("44 ");
        m_said.clear();
        return asked;
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    ChildProcess m_proxy;
    QByteArray m_said;
    QPoint m_menuButton;
    std::unique_ptr<testsupport::Xvfb> m_server;
    QTemporaryDir m_home;
    ChildProcess m_program;
    testsupport::KeyRecord m_keys;
};

TEST_F(DelayedDisplay, ABurstOfKeysIsHandledWithoutARoundTripEach) {
#if !defined(KT_DELAY_PROXY) || !defined(KT_PING_WINDOW)
    GTEST_SKIP() << "no proxy or ping tool built (libxcb1-dev)";
#else
    QString main;
    ASSERT_NO_FATAL_FAILURE(StartThroughProxy(main));
    if (IsSkipped())
        return;

    // The firmware update open, its path edit with the keys and its text
    // selected, all while the link is fast.
    ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
    testsupport::MenuByKeys menus(m_env, m_program.process.processId(), &m_keys);
    ASSERT_TRUE(menus.Choose(main, m_menuButton, 2));
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Visible("^Device Firmware Update$")).isEmpty(); }))
        << "step failed: the dialog: none showed; " << menus.Where();
    ASSERT_TRUE(WaitFor([&] {
        return Run({"xdotool", "getwindowfocus"}).trimmed() == dialog;
    })) << "step failed: the dialog never had the X focus; "
        << menus.Where();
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

// A menu or a dialog opening over the main window asks the server one
// question, where the window is, and waits for its answer once: over a slow
// link each further question is another wait as long.  The requests the
// program sends through the proxy are read: where a window is
// (TranslateCoordinates) and which keys are down (QueryKeymap).
TEST_F(DelayedDisplay, AMenuOrADialogOpeningAsksTheServerOneQuestion) {
#if !defined(KT_DELAY_PROXY) || !defined(KT_PING_WINDOW)
    GTEST_SKIP() << "no proxy or ping tool built (libxcb1-dev)";
#else
    QString main;
    ASSERT_NO_FATAL_FAILURE(StartThroughProxy(main));
    if (IsSkipped())
        return;
    for (const char* opcode : {"40", "44"})
        m_proxy.process.write(QByteArray("report ") + opcode + "\n");
    ASSERT_TRUE(m_proxy.process.waitForBytesWritten(30000));
    ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
    QuestionsSince(main);

    const auto shown = [&] { return Run({"xdotool", "search", "--onlyvisible", ""}).split('\n').size(); };
    const auto before = shown();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", main, QString::number(m_menuButton.x()),
                         QString::number(m_menuButton.y()), "click", "1", "mousemove", "0", "0"}));
    ASSERT_TRUE(WaitFor([&] { return shown() > before; })) << "no menu";
    ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
    EXPECT_EQ(QuestionsSince(main), 1) << "as the menu opened";

    // About, the menu's item of that letter.
    ASSERT_TRUE(Xdotool({"key", "a"}));
    QString about;
    ASSERT_TRUE(WaitFor([&] { return !(about = Visible("^About$")).isEmpty(); }));
    ASSERT_TRUE(testsupport::CaughtUp(m_env, about));
    EXPECT_EQ(QuestionsSince(main), 1) << "as the dialog opened";
#endif
}

} // namespace
