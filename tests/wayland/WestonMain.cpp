// The program's windows on a real Wayland compositor: weston's headless
// backend, started here for the tests and ended after them, with the test
// process as a native Wayland client of it.  Without weston (not installed,
// or it does not come up) the tests say so and skip.

#include "platform/sys/MessageQueue.h"
#include "tests/wayland/Weston.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace waylandtest {

namespace {

Weston s_weston;

} // namespace

const Weston& Compositor() {
    return s_weston;
}

} // namespace waylandtest

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    auto& weston = waylandtest::s_weston;
    QTemporaryDir runtime;
    QProcess server;
    if (!listing && runtime.isValid() && !QStandardPaths::findExecutable("weston").isEmpty()) {
        // Wayland wants its runtime folder private to the user.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        server.setProcessEnvironment(env);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(runtime.filePath("weston.log"));
        const QString socket = "kt-wayland-test";
        server.start("weston", {"--backend=headless-backend.so", "--socket=" + socket, "--width=1280",
                                "--height=800", "--idle-time=0"});
        server.waitForStarted();
        // Up once its socket is there; bounded far above any start.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < end &&
               !QFile::exists(runtime.filePath(socket)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (server.state() == QProcess::Running && QFile::exists(runtime.filePath(socket))) {
            weston.runtimeDir = runtime.path();
            weston.socket = socket;
        }
    }
    if (weston.Up()) {
        qputenv("XDG_RUNTIME_DIR", weston.runtimeDir.toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", weston.socket.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qunsetenv("DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        platform::AttachQueueToEventLoop();
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(30000))
            server.kill();
        server.waitForFinished();
    }
    return code;
}
