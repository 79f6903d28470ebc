#pragma once

// A window manager started on a test's X server, and known to have taken the
// display before the test goes on: until then the program's windows would
// show unmanaged, where the manager would not put them.

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// Starts `manager` in `process` on the server of `env`, under `prefix`
// (taskset) if one is given, and waits until the root window names the
// manager's check window, which it sets once it manages the display.
inline ::testing::AssertionResult StartWindowManager(ChildProcess& process, const QProcessEnvironment& env,
                                                     const QString& manager, const QStringList& prefix = {}) {
    if (!process.Start(env, prefix + QStringList{manager}))
        return ::testing::AssertionFailure()
               << manager.toStdString() << " did not take the display: it never started";
    if (!WaitFor([&] {
            return RunToEnd(env, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        }))
        return ::testing::AssertionFailure()
               << manager.toStdString()
               << " did not take the display: the root window never named its check window; "
               << process.process.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
