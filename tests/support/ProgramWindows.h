#pragma once

// The windows a program shows on an X server, as xdotool finds them: the
// ones shown now, the one bearing a name, the one with the X focus, and all
// of that in words for a failure's message.  Each call asks the server
// anew.

#include "tests/support/ChildProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace testsupport {

class ProgramWindows {
public:
    // The program of process `pid` on the server of `env`.
    ProgramWindows(const QProcessEnvironment& env, qint64 pid) : m_env(env), m_pid(pid) {}

    // Its windows shown now, numbered as the X tools write them.
    QStringList Shown() const {
        return RunToEnd(m_env, {"xdotool", "search", "--onlyvisible", "--pid", QString::number(m_pid)})
            .split('\n', Qt::SkipEmptyParts);
    }
    // Its shown window named `name`, other than `except`; empty when none
    // is.
    QString Named(const QString& name, const QString& except = {}) const {
        for (const QString& w : Shown())
            if (w != except && Name(w) == name)
                return w;
        return {};
    }
    // The window with the X focus, the program's or another client's.
    QString Focus() const { return RunToEnd(m_env, {"xdotool", "getwindowfocus"}).trimmed(); }

    // Where the X focus is and what the program shows, each window with its
    // name, for a failure's message.
    std::string Describe() const {
        QStringList shown;
        for (const QString& w : Shown())
            shown << Labelled(w);
        return "the X focus on " + Labelled(Focus()).toStdString() +
               "; shown: " + shown.join(", ").toStdString();
    }

private:
    QString Name(const QString& window) const {
        return RunToEnd(m_env, {"xdotool", "getwindowname", window}).trimmed();
    }
    QString Labelled(const QString& window) const { return window + " \"" + Name(window) + '"'; }

    QProcessEnvironment m_env;
    qint64 m_pid = 0;
};

} // namespace testsupport
