#pragma once

// A process a test starts for itself (a server, a tool watching one, a busy
// loop): it ends when the test's object goes, and also when the test process
// ends any other way (a crash, ctest's kill at its time limit), since the
// kernel ends it with its parent.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>

#include <sys/prctl.h>

namespace testsupport {

// Makes `process` end when the test process does; before its start.
inline void EndWithTests(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Ends `process` politely, then by force.
inline void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
    }
}

// Runs `command` to its end; its standard output, or nothing where it did
// not end normally with status 0 (`ok` tells which).
inline QString RunToEnd(const QProcessEnvironment& env, const QStringList& command, bool* ok = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    EndWithTests(p);
    p.start(command[0], command.mid(1));
    const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Whether `command` ran to its end and ended normally with status 0.
inline bool Succeeds(const QProcessEnvironment& env, const QStringList& command) {
    bool ok = false;
    RunToEnd(env, command, &ok);
    return ok;
}

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { StopProcess(process); }

    bool Start(const QProcessEnvironment& env, const QStringList& command) {
        process.setProcessEnvironment(env);
        EndWithTests(process);
        process.start(command[0], command.mid(1));
        return process.waitForStarted(30000);
    }

    QProcess process;
};

} // namespace testsupport
