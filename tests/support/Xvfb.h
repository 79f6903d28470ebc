#pragma once

// An X server of a test's own, on a display number it picks itself, ended
// with the test however the test ends.

#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

namespace testsupport {

class Xvfb {
public:
    // `prefix` runs the server under another command (taskset).
    explicit Xvfb(const QString& screen = "1280x800x24", const QStringList& prefix = {}) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        const QStringList command =
            prefix + QStringList{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen};
        // A number another test's server has just given up may still have
        // that server's sockets, which hang up on a client or, once gone,
        // take ours with them: a server no client reaches is started again,
        // on a number free by then.
        for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
            const QString display = Start(command);
            if (display.isEmpty())
                return;
            if (Answers(display))
                m_display = display;
            else
                Stop();
        }
    }

    // ":N", or empty when the server did not start.
    const QString& Display() const { return m_display; }
    // What the server said on its error stream, for a failure's message.
    QByteArray Errors() { return m_server.process.readAllStandardError(); }
    void Stop() { StopProcess(m_server.process); }

private:
    // The display the server says it takes clients on; empty when it does
    // not start.  Bounded far above any start.
    QString Start(const QStringList& command) {
        if (!m_server.Start(QProcessEnvironment::systemEnvironment(), command))
            return {};
        QByteArray out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!out.contains('\n') && m_server.process.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < end) {
            m_server.process.waitForReadyRead(100);
            out += m_server.process.readAllStandardOutput();
        }
        return out.contains('\n') && !out.trimmed().isEmpty() ? ":" + QString::fromLatin1(out.trimmed())
                                                              : QString();
    }

    // Whether a client on `display` reaches this server, which is up by
    // now: one that is refused for seconds never will be.
    bool Answers(const QString& display) {
        if (QStandardPaths::findExecutable("xprop").isEmpty())
            return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            QProcess client;
            client.start("xprop", {"-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"});
            if (client.waitForFinished(30000) && client.exitStatus() == QProcess::NormalExit &&
                client.exitCode() == 0)
                return true;
        } while (m_server.process.state() == QProcess::Running && std::chrono::steady_clock::now() < end);
        return false;
    }

    ChildProcess m_server;
    QString m_display;
};

// The environment of the program run on `display` as on a desktop's X
// session of its own: its settings and runtime folder in `home`, nothing of
// the user's.
inline QProcessEnvironment XSessionEnvironment(const QString& display, const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    return env;
}

} // namespace testsupport
