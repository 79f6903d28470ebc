// The program as an X client of weston's X server (Xwayland).  Weston runs
// nested in an X server of the test's own, whose keyboard and mouse are its
// seat: its Super+drag moves the program's window as a person moves it.
// Weston's window manager moves the window's frame and tells the window
// nothing (no ConfigureNotify); only the X server knows the new place.  A
// list open then closes, and one opened later opens at its button.  Its
// maximise key gives the window the screen's size against the window's
// limits and leaves no state to take back: the window asks for its own
// size again.

#include "tests/app/AppFixture.h"
#include "tests/app/QtInput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Settled.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#ifdef KT_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

using testsupport::ChildProcess;
using testsupport::RunToEnd;
using testsupport::WaitFor;

std::string Text(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

class ListsOnXWayland : public apptest::AppFixture {
protected:
    static const char* MissingTool() {
        for (const char* tool : {"Xvfb", "weston", "Xwayland", "xdotool", "xwininfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return nullptr;
    }

    // The seat's server, weston on it with its X server, and the program
    // there at `factor` device pixels per pixel of Qt's (QT_SCALE_FACTOR),
    // its main window where weston placed it; false with the reason in
    // `why` when it does not come up, `*desktop` telling whether the
    // desktop (the servers, weston) failed rather than the program.
    // Weston's screen holds the main window moved, at any factor.
    bool StartSession(int factor, std::string* why, bool* desktop) {
        *desktop = true;
        m_output = factor == 1 ? QSize(1280, 800) : QSize(2800, 1700);
        m_seat = std::make_unique<testsupport::Xvfb>(
            QString("%1x%2x24").arg(m_output.width() + 120).arg(m_output.height() + 100));
        if (m_seat->Display().isEmpty()) {
            *why = "Xvfb did not start";
            return false;
        }
        // Weston makes its X server's socket where every X server has it.
        if (!QDir("/tmp/.X11-unix").exists() && QDir().mkpath("/tmp/.X11-unix"))
            ::chmod("/tmp/.X11-unix", 01777);
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("DISPLAY", m_seat->Display());
        env.remove("WAYLAND_DISPLAY");
        m_weston.process.setStandardErrorFile(m_runtime.filePath("weston.log"));
        if (!m_weston.Start(env, {"weston", "--backend=x11-backend.so",
                                  "--socket=kt-xwayland-" + QString::number(factor),
                                  "--width=" + QString::number(m_output.width()),
                                  "--height=" + QString::number(m_output.height()), "--idle-time=0",
                                  "--use-pixman", "--xwayland"})) {
            *why = "weston did not start";
            return false;
        }
        static const QRegularExpression listening(R"(xserver listening on display (:\d+))");
        QString display;
        WaitFor([&] {
            QFile log(m_runtime.filePath("weston.log"));
            if (log.open(QIODevice::ReadOnly))
                display = listening.match(QString::fromUtf8(log.readAll())).captured(1);
            return !display.isEmpty() || m_weston.process.state() != QProcess::Running;
        });
        if (display.isEmpty()) {
            QFile log(m_runtime.filePath("weston.log"));
            log.open(QIODevice::ReadOnly);
            *why = "weston's X server did not come up: " + log.readAll().right(600).toStdString();
            return false;
        }
        *desktop = false;
        m_x = testsupport::XSessionEnvironment(display, m_home);
        QProcessEnvironment program = m_x;
        if (factor != 1)
            program.insert("QT_SCALE_FACTOR", QString::number(factor));
        m_seatEnv = QProcessEnvironment::systemEnvironment();
        m_seatEnv.insert("DISPLAY", m_seat->Display());
        if (!m_program.Start(program, {KT_PROGRAM})) {
            *why = "the program did not start";
            return false;
        }
        m_search = {"xdotool", "search", "--onlyvisible", "--pid",
                    QString::number(m_program.process.processId())};
        if (!WaitFor([&] { return Shown().size() == 1; })) {
            *why = "no main window: " + m_program.process.readAllStandardError().toStdString();
            return false;
        }
        m_main = Shown().constFirst();
        // Weston shows the window where the program asked and moves it where
        // its shell puts it a moment later: clicks go by the place it
        // settles at.
        if (const auto placed = testsupport::Placed(m_x, m_main); !placed) {
            *why = "the main window never settled: " + std::string(placed.message());
            return false;
        }
        return true;
    }

    void EndSession() {
        testsupport::StopProcess(m_program.process);
        testsupport::StopProcess(m_weston.process);
        m_seat.reset();
    }

    // The program's windows shown on weston's X server.
    QStringList Shown() { return RunToEnd(m_x, m_search).split('\n', Qt::SkipEmptyParts); }
    QSize Size(const QString& window) {
        static const QRegularExpression w(R"(Width:\s+(\d+))"), h(R"(Height:\s+(\d+))");
        const QString info = RunToEnd(m_x, {"xwininfo", "-id", window});
        return QSize(w.match(info).captured(1).toInt(), h.match(info).captured(1).toInt());
    }
    QPoint Place(const QString& window) { return testsupport::PlaceOnServer(m_x, window); }
    // xdotool on the seat, with points of weston's screen (its window lies
    // at the seat's origin).
    bool Seat(const QStringList& arguments) { return testsupport::Xdotool(m_seatEnv, arguments); }
    static QStringList To(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }
    // A point of the seat's screen beside weston's window.
    QStringList Beside() const { return To(QPoint(m_output.width() + 110, m_output.height() + 90)); }
    // A click at a point of the main window; the pointer enters weston's
    // window anew first, so that weston knows where it is.
    bool ClickInMain(QPoint at) {
        return Seat(Beside() + To(Place(m_main) + at) + QStringList{"click", "1"});
    }
    // The list a click on its button opened; empty when none shows.
    QString OpenList(QPoint button) {
        if (!ClickInMain(button))
            return {};
        QString list;
        WaitFor([&] {
            for (const QString& w : Shown())
                if (w != m_main)
                    list = w;
            return !list.isEmpty();
        });
        // The list takes the keys once the pointer moves over its button.
        if (!list.isEmpty())
            Seat({"mousemove_relative", "--", "1", "0"});
        return list;
    }
    bool Closed(const QString& list) {
        return WaitFor([&] { return !Shown().contains(list); });
    }
    // Weston's Super+drag from a point of the main window by `by`; true once
    // the X server has the window there.
    bool DragByWeston(QPoint from, QPoint by) {
        const QPoint start = Place(m_main);
        QStringList drag = Beside();
        drag << To(start + from) << "keydown"
             << "super"
             << "mousedown"
             << "1";
        for (int i = 1; i <= 4; ++i)
            drag << To(start + from + by * i / 4);
        drag << "mouseup"
             << "1"
             << "keyup"
             << "super";
        return Seat(drag) && WaitFor([&] { return Place(m_main) == start + by; });
    }

    QSize m_output; // weston's screen
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::Xvfb> m_seat;
    ChildProcess m_weston;
    ChildProcess m_program;
    QProcessEnvironment m_x;
    QProcessEnvironment m_seatEnv;
    QStringList m_search;
    QString m_main;
};

TEST_F(ListsOnXWayland, AListOpenAsWestonMovesTheWindowClosesAndTheNextOpensAtItsButton) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    // Where the source list's button sits in the main window and where the
    // list opens, from the same program in this process.
    ASSERT_TRUE(Start());
    CComBoxBtn& source = View()->GetSourceList();
    CRect rc;
    source.GetClientRect(&rc);
    const QWidget* control = platform::win::Window::From(source.GetSafeHwnd())->widget;
    const QPoint button = control->mapTo(control->window(), QPoint(rc.Width() / 2, rc.Height() / 2));
    apptest::ClickAt(source, QPoint(rc.Width() / 2, rc.Height() / 2));
    CRect opened;
    source.GetDropWnd()->GetWindowRect(&opened);
    ASSERT_FALSE(opened.IsRectEmpty());
    // Client areas, as the X server places windows.
    const QPoint opens = platform::win::Window::From(source.GetDropWnd()->GetSafeHwnd())->ScreenOrigin() -
                         platform::win::Window::From(MainWindow())->ScreenOrigin();
    source.GetDropWnd()->ShowWindow(SW_HIDE);
    Stop();

    for (const int factor : {1, 2}) {
        SCOPED_TRACE("QT_SCALE_FACTOR=" + std::to_string(factor));
        std::string why;
        bool desktop = false;
        if (!StartSession(factor, &why, &desktop)) {
            // Only a machine where weston never comes up has no session to
            // test; once one came up, a session that fails is a fault.
            if (desktop && factor == 1)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        // Each opening a click of its own, away from the one before: no
        // double click.
        const QPoint step(8 * factor, 0);
        QString list = OpenList(button * factor - step);
        ASSERT_FALSE(list.isEmpty()) << "no list";
        const QPoint below = Place(list) - Place(m_main);
        // A device pixel off at most, where Qt rounds the window's place.
        const QPoint off = below - opens * factor;
        EXPECT_TRUE(std::abs(off.x()) < factor && std::abs(off.y()) < factor)
            << "the list opens at " << Text(below) << " in the window, in Qt's pixels at " << Text(opens);
        ASSERT_TRUE(Seat({"key", "Escape"}));
        ASSERT_TRUE(Closed(list)) << "the list stays open at Escape";

        list = OpenList(button * factor);
        ASSERT_FALSE(list.isEmpty()) << "no list";
        ASSERT_TRUE(DragByWeston({40, 40}, {120, 90})) << "weston did not move the window";
        // The pointer over the window after the move.
        ASSERT_TRUE(Seat({"mousemove_relative", "--", "2", "1"}));
        EXPECT_TRUE(Closed(list)) << "the list stays where the window was";

        list = OpenList(button * factor + step);
        ASSERT_FALSE(list.isEmpty()) << "no list after the move";
        EXPECT_EQ(Text(Place(list) - Place(m_main)), Text(below)) << "the list opens where the window was";
        EndSession();
    }
}

#ifdef KT_HAVE_XCB
// The sizes the X server gives a window, as they come: a size it held a
// moment only shows here.
class XSizes {
public:
    XSizes(const QString& display, const QString& window)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr)) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window.toUInt(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~XSizes() { xcb_disconnect(m_connection); }
    XSizes(const XSizes&) = delete;
    XSizes& operator=(const XSizes&) = delete;
    // Every size given so far.
    const std::vector<QSize>& Given() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
            if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                m_sizes.emplace_back(n->width, n->height);
            }
            std::free(e);
        }
        return m_sizes;
    }

private:
    xcb_connection_t* m_connection;
    std::vector<QSize> m_sizes;
};

class WestonKeysOnXWayland : public ListsOnXWayland {};

// Weston's maximise key on the main window, which holds the keys: weston's
// window manager gives it the screen's size, and the window asks for its own
// again, at any factor.  The program lives on, its window the size it was.
TEST_F(WestonKeysOnXWayland, TheMaximiseKeyLeavesTheMainWindowItsSize) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    for (const int factor : {1, 2}) {
        SCOPED_TRACE("QT_SCALE_FACTOR=" + std::to_string(factor));
        std::string why;
        bool desktop = false;
        if (!StartSession(factor, &why, &desktop)) {
            if (desktop && factor == 1)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        const QSize own = Size(m_main);
        XSizes sizes(m_x.value("DISPLAY"), m_main);
        // A click on weston's caption of the window gives it the keys.
        ASSERT_TRUE(
            Seat(Beside() + To(Place(m_main) + QPoint(own.width() / 2, -10)) + QStringList{"click", "1"}));
        ASSERT_TRUE(Seat({"key", "super+shift+m"}));
        const auto resized = [&] {
            for (const QSize s : sizes.Given())
                if (s != own)
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitFor(resized)) << "weston did not maximise the window";
        EXPECT_TRUE(WaitFor([&] { return sizes.Given().back() == own && Size(m_main) == own; }))
            << "the window stays " << sizes.Given().back().width() << "x" << sizes.Given().back().height();
        EXPECT_EQ(m_program.process.state(), QProcess::Running);
        EndSession();
    }
}
#endif

} // namespace
