// The program's windows on a real Wayland compositor, started here for the
// tests and ended after them, with the test process as a native Wayland
// client of it.  Weston runs headless, without a seat: a popup opened by
// input made inside the process (Qt's test events) takes no grab the
// compositor would refuse.  The tests of the seat suite, run on their own,
// get weston inside an X server of its own (Xvfb), whose keyboard and mouse
// it takes as its seat, so that xdotool gives the compositor real input.
// The suites of the compositor's own key bindings get it so too, with its
// default renderer (the one a desktop runs), at one or two device pixels per
// pixel.
// Without weston (not installed, or it does not come up) the tests say so
// and skip.

#include "platform/sys/MessageQueue.h"
#include "tests/support/LayerResetBetweenTests.h"
#include "tests/support/Xvfb.h"
#include "tests/wayland/Weston.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace waylandtest {

namespace {

Weston s_weston;

constexpr QSize kOutput(1280, 800);

// The suites that run on weston's default renderer, at the scale each names.
struct DesktopSuite {
    const char* name;
    int scale;
};
constexpr DesktopSuite kDesktopSuites[] = {{"NativeWaylandDesktopKeys.", 1},
                                           {"NativeWaylandDesktopKeysAtScaleTwo.", 2},
                                           {"NativeWaylandDesktopEscape.", 1},
                                           {"NativeWaylandResizeBinding.", 1},
                                           {"NativeWaylandResizeBindingAtScaleTwo.", 2}};

// Whether a server takes connections on the socket at `path`.  Its file is
// there a moment before: a client that connects then is refused.
bool Listening(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

bool StartWeston(QProcess& server, const QTemporaryDir& runtime, const QString& xDisplay, int scale,
                 bool pixman) {
    // Wayland wants its runtime folder private to the user.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (!xDisplay.isEmpty())
        env.insert("DISPLAY", xDisplay);
    server.setProcessEnvironment(env);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(runtime.filePath("weston.log"));
    const QString socket = "kt-wayland-test";
    const QString backend = xDisplay.isEmpty() ? "headless-backend.so" : "x11-backend.so";
    testsupport::EndWithTests(server);
    // The screen the same in the compositor's pixels at any scale: the
    // size is given in those, its window on the seat's server scaled.
    QStringList arguments = {"--backend=" + backend, "--socket=" + socket,
                             "--width=" + QString::number(kOutput.width()),
                             "--height=" + QString::number(kOutput.height()), "--idle-time=0"};
    if (scale != 1)
        arguments << "--scale=" + QString::number(scale);
    if (pixman)
        arguments << "--use-pixman";
    server.start("weston", arguments);
    server.waitForStarted();
    // Up once it takes a connection; bounded far above any start.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.state() == QProcess::Running && std::chrono::steady_clock::now() < end &&
           !Listening(runtime.filePath(socket)))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (server.state() != QProcess::Running || !Listening(runtime.filePath(socket)))
        return false;
    s_weston.runtimeDir = runtime.path();
    s_weston.socket = socket;
    s_weston.xDisplay = xDisplay;
    s_weston.scale = scale;
    s_weston.pixman = pixman;
    s_weston.pid = server.processId();
    return true;
}

} // namespace

const Weston& Compositor() {
    return s_weston;
}

bool EnterSeat() {
    // The compositor's X window follows the pointer by its moves from where
    // the pointer last entered it; one that was inside as the window came up
    // never entered, and every point then lies off by where it was.  Leaving
    // and entering again gives the compositor the pointer's true place.
    const QSize seat = kOutput * s_weston.scale;
    return SeatInput({"mousemove", QString::number(seat.width() + 110), QString::number(seat.height() + 90),
                      "mousemove", QString::number(seat.width() / 2), QString::number(seat.height() / 2)});
}

bool SeatInput(const QStringList& xdotoolArguments) {
    if (s_weston.xDisplay.isEmpty())
        return false;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", s_weston.xDisplay);
    p.setProcessEnvironment(env);
    p.start("xdotool", xdotoolArguments);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace waylandtest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    const std::string filter = ::testing::GTEST_FLAG(filter);
    bool seat = filter.rfind("NativeWaylandSeat.", 0) == 0;
    int scale = 1;
    bool pixman = true;
    for (const auto& suite : waylandtest::kDesktopSuites)
        if (filter.rfind(suite.name, 0) == 0) {
            seat = true;
            scale = suite.scale;
            pixman = false;
        }
    const auto& weston = waylandtest::Compositor();
    QTemporaryDir runtime;
    QProcess server;
    std::optional<testsupport::Xvfb> x;
    if (!listing && runtime.isValid() && !QStandardPaths::findExecutable("weston").isEmpty()) {
        // The seat's input comes through xdotool.  The X screen is larger
        // than the compositor's window, so that the pointer can leave it.
        const QSize screen = waylandtest::kOutput * scale + QSize(120, 100);
        if (seat && !QStandardPaths::findExecutable("xdotool").isEmpty())
            x.emplace(QString("%1x%2x24").arg(screen.width()).arg(screen.height()));
        const QString xDisplay = x ? x->Display() : QString();
        if (!waylandtest::StartWeston(server, runtime, xDisplay, scale, pixman) && !xDisplay.isEmpty()) {
            // Nested it did not come up: headless, without a seat.
            testsupport::StopProcess(server);
            waylandtest::StartWeston(server, runtime, {}, 1, true);
        }
    }
    if (weston.Up()) {
        qputenv("XDG_RUNTIME_DIR", weston.runtimeDir.toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", weston.socket.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "wayland");
        // The windows paint into shared memory; no EGL is set up.  Mesa's
        // software driver, loaded for it, keeps a block it leaves behind as
        // it is unloaded at exit, where the leak checker finds it with no
        // module left to name.
        qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("DISPLAY");
    int code = 0;
    {
        QApplication app(argc, argv);
        platform::AttachQueueToEventLoop();
        testsupport::LayerResetBetweenTests::Install();
        code = RUN_ALL_TESTS();
    }
    testsupport::StopProcess(server);
    return code;
}
