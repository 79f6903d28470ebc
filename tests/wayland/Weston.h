#pragma once

// The compositor the tests of this folder run on.

#include <QString>

namespace waylandtest {

struct Weston {
    QString runtimeDir; // XDG_RUNTIME_DIR of its socket
    QString socket;     // WAYLAND_DISPLAY
    bool Up() const { return !socket.isEmpty(); }
};

const Weston& Compositor();

} // namespace waylandtest

// Skips a test when there is no compositor to run it on.
#define KT_NEED_WESTON()                                                                                     \
    do {                                                                                                     \
        if (!::waylandtest::Compositor().Up())                                                               \
            GTEST_SKIP() << "weston did not start (package weston)";                                         \
    } while (false)
