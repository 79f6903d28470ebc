#pragma once

// Why a test that works the program on an X server cannot run on this
// machine: a tool it starts is not installed, or the tool that asks the
// program whether it has caught up (CaughtUp.h) was not built.  Such a test
// skips, saying what to install.

#include <QStandardPaths>

#include <initializer_list>
#include <string>

namespace testsupport {

// The first of `tools` not installed, or the missing build of the asking
// tool, in words for the skip; empty when the test can run.
inline std::string MissingTools(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return std::string(tool) + " is not installed (scripts/setup.sh installs it)";
#ifdef KT_PING_WINDOW
    return {};
#else
    return "libxcb1-dev is not installed (scripts/setup.sh installs it)";
#endif
}

} // namespace testsupport
