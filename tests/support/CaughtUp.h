#pragma once

// Whether the program that holds an X window has taken every event the
// server sent it so far, and done what they made it do.

#include "tests/support/ChildProcess.h"

#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// Asks the program twice through `window` (tests/support/PingWindow.cpp):
// it answers in turn with the other events of its window, and what the
// first answer's events posted has run by the second.  False when it never
// answered, the window went, or the asking tool was not built (the tests
// that ask skip then).
inline bool CaughtUp([[maybe_unused]] const QProcessEnvironment& env,
                     [[maybe_unused]] const QString& window) {
#ifdef KT_PING_WINDOW
    for (int ping = 0; ping < 2; ++ping) {
        bool answered = false;
        RunToEnd(env, {KT_PING_WINDOW, window}, &answered);
        if (!answered)
            return false;
    }
    return true;
#else
    return false;
#endif
}

} // namespace testsupport
