#pragma once

// A window's place once its window manager is done placing it.  A manager
// may show a window at one place and move it a moment later: weston's shows
// an X client's window where the client asked and moves it where its shell
// puts it once it has taken the window's surface, a tenth of a second later
// on a busy machine.  A click computed from the place read as the window
// first showed lands beside its mark then.  Nothing the server says tells
// that the manager is done, so the place counts as settled once it has read
// the same for a while.

#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// How long a place holds before it counts as settled: several times what a
// manager's second move takes on a loaded machine.  It holds over as many
// reads too: each starts a tool, as slow as the manager on a busy machine,
// so the wait grows with the load.
inline constexpr std::chrono::milliseconds kPlaceHolds{500};
inline constexpr int kReadsThatAgree = 5;

// Reads `read()` (a place or an area, asked of the server each time) until
// it has given the same for kPlaceHolds and kReadsThatAgree reads in a row
// and `holds()` (what else must be true by then, such as the program having
// taken what it was sent) is true; false when that never came within a
// bound far above what a loaded machine needs.  `*last` is the last read
// either way, for a failure's message.
template <typename Read, typename Holds, typename Value> bool Settled(Read read, Value* last, Holds holds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(60);
    *last = read();
    auto since = Clock::now();
    int agreeing = 1;
    while (Clock::now() < end) {
        // Each read starts a tool: a short pause between them leaves a
        // loaded machine to the manager.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Value now = read();
        const bool held = holds();
        if (now != *last) {
            *last = now;
            since = Clock::now();
            agreeing = 1;
        } else if (++agreeing >= kReadsThatAgree && held && Clock::now() - since >= kPlaceHolds) {
            return true;
        }
    }
    return false;
}

// Where the client area of `window` (a number as the X tools write it)
// stands on the screen of `env`'s server; `ok` tells whether the server
// knew the window.
inline QPoint PlaceOnServer(const QProcessEnvironment& env, const QString& window, bool* ok = nullptr) {
    static const QRegularExpression x(R"(Absolute upper-left X:\s+(-?\d+))"),
        y(R"(Absolute upper-left Y:\s+(-?\d+))");
    const QString info = RunToEnd(env, {"xwininfo", "-id", window}, ok);
    return QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
}

// Whether the place of `window` on `env`'s server has settled, `holds()`
// true by then; where it stood last when it never did.
inline ::testing::AssertionResult Placed(
    const QProcessEnvironment& env, const QString& window,
    const std::function<bool()>& holds = [] { return true; }) {
    bool known = false, held = false;
    QPoint place;
    if (Settled([&] { return PlaceOnServer(env, window, &known); }, &place,
                [&] { return known && (held = holds()); }))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "window " << window.toStdString();
    if (!known)
        return failure << " is gone";
    return failure << " never held one place for " << kPlaceHolds.count() << " ms"
                   << (held ? "" : " with the program answering") << ", last at " << place.x() << ","
                   << place.y();
}

// Whether the manager is done placing `window` and the program has taken
// what it was sent: clicks computed from its place land there.
inline ::testing::AssertionResult ReadyForClicks(const QProcessEnvironment& env, const QString& window) {
    return Placed(env, window, [&] { return CaughtUp(env, window); });
}

} // namespace testsupport
