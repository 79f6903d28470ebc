#pragma once

// The compositor the tests of this folder run on.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace waylandtest {

struct Weston {
    QString runtimeDir; // XDG_RUNTIME_DIR of its socket
    QString socket;     // WAYLAND_DISPLAY
    QString xDisplay;   // the X server weston takes its seat from; empty when headless
    int scale = 1;      // device pixels per pixel of its screen
    bool pixman = true; // its software renderer, else its default one (GL)
    qint64 pid = 0;     // its process
    bool Up() const { return !socket.isEmpty(); }
};

const Weston& Compositor();

// Keys and clicks as the X server under weston gets them, so that they reach
// the compositor as a person's would; false without that server.
bool SeatInput(const QStringList& xdotoolArguments);
// Takes the pointer out of the compositor's window and back in, so that the
// compositor knows where it is; false without the seat's server.
bool EnterSeat();

} // namespace waylandtest

// Skips a test when there is no compositor to run it on.
#define KT_NEED_WESTON()                                                                                     \
    do {                                                                                                     \
        if (!::waylandtest::Compositor().Up())                                                               \
            GTEST_SKIP() << "weston did not start (package weston)";                                         \
    } while (false)

// Skips a test that needs the compositor's seat.
#define KT_NEED_SEAT()                                                                                       \
    do {                                                                                                     \
        if (::waylandtest::Compositor().xDisplay.isEmpty())                                                  \
            GTEST_SKIP() << "no seat: run the seat suite by itself, with xvfb and xdotool installed";        \
    } while (false)
