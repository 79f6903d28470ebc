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
        // Without -noreset the server starts over each time its last client
        // leaves (a short-lived tool), and drops a client connecting
        // meanwhile.
        const QStringList command = prefix + QStringList{"Xvfb", "-displayfd", "1", "-noreset", "-nolisten",
                                                         "tcp",  "-screen",    "0", screen};
        if (!m_server.Start(QProcessEnvironment::systemEnvironment(), command))
            return;
        // The server writes its display's number once it takes clients;
        // bounded far above any start.
        QByteArray out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!out.contains('\n') && m_server.process.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < end) {
            m_server.process.waitForReadyRead(100);
            out += m_server.process.readAllStandardOutput();
        }
        if (out.contains('\n') && !out.trimmed().isEmpty())
            m_display = ":" + QString::fromLatin1(out.trimmed());
    }

    // ":N", or empty when the server did not start.
    const QString& Display() const { return m_display; }
    // What the server said on its error stream, for a failure's message.
    QByteArray Errors() { return m_server.process.readAllStandardError(); }
    void Stop() { StopProcess(m_server.process); }

private:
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

// `env` for a program that is typed into: the keys xdotool types reach it
// as the server sends them, in a locale that holds every character, with
// no input method of the desktop's between them and the program.
inline QProcessEnvironment TypingEnvironment(QProcessEnvironment env) {
    env.insert("LANG", "C.UTF-8");
    env.remove("QT_IM_MODULE");
    return env;
}

// Tries `done` until it holds, each try asking the server or running a
// tool; bounded far above what a loaded machine needs, and tried once more
// at the end.
template <typename Done> bool WaitFor(Done done) {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < end;)
        if (done())
            return true;
    return done();
}

// xdotool with `args` on the session of `env`; true when it succeeded.
inline bool Xdotool(const QProcessEnvironment& env, const QStringList& args) {
    return Succeeds(env, QStringList{"xdotool"} + args);
}

} // namespace testsupport
