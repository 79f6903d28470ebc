// The drop-down lists and the transfer notice on a real X server whose
// window manager places every window it manages itself, at a corner,
// whatever place the window asked for (as a Wayland desktop's X server
// does): they open where the program puts them, the lists under their
// buttons, the notice over the main window, and an open list still takes
// the keys once the pointer is over its button and lets a click on another
// control reach it.

#include "app/DisplayDlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/win/WorkArea.h"
#include "tests/app/AppFixture.h"
#include "tests/app/QtInput.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Settled.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace {

using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

// Its helpers are its own: the other tests on an X server, built in one
// unit with it, have theirs.
class DropDownsOnXServer : public apptest::AppFixture {
protected:
    // A list, as the test finds it in the program run in its own process.
    struct List {
        const char* what;
        QPoint button; // its button's centre in the main window
        QPoint opens;  // the list's place relative to the main window
    };

    static std::string Text(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok);
    }
    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }
    QPoint Place(const QString& window) { return testsupport::PlaceOnServer(m_env, window); }
    // Once true, the manager is done placing the main window and the
    // program has taken what it was sent: clicks computed from its place
    // land there.
    ::testing::AssertionResult MainPlaced() {
        return testsupport::Placed(m_env, m_main, [&] { return testsupport::CaughtUp(m_env, m_main); });
    }
    // The root's log of windows shown and hidden, as xev writes it.
    const QString& Log() {
        m_roots.process.waitForReadyRead(5);
        m_log += QString::fromLatin1(m_roots.process.readAllStandardOutput());
        return m_log;
    }
    // The first window other than `besides` shown or hidden at or after
    // `from` in the log.
    QString Next(const char* event, qsizetype from, const QString& besides = {}) {
        const QRegularExpression pattern(
            QString(R"(%1 event, [^\n]*\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+))").arg(event));
        QString found;
        WaitFor([&] {
            for (auto it = pattern.globalMatch(Log(), from); it.hasNext();) {
                const QString w = it.next().captured(1);
                if (w != besides) {
                    found = w;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    bool Hidden(const QString& window, qsizetype from) {
        return WaitFor([&] {
            return Log().indexOf(
                       QRegularExpression("UnmapNotify event, [^\n]*\n\\s+event 0x[0-9a-f]+, window " +
                                          window + "\\b"),
                       from) >= 0;
        });
    }
    bool ClickIn(QPoint at) {
        return Xdotool({"mousemove", "--window", m_main, QString::number(at.x()), QString::number(at.y()),
                        "click", "1"});
    }
    // Opens `list` with a click on its button; the list's window, or
    // nothing.
    QString Open(const List& list) {
        const qsizetype from = Log().size();
        if (!ClickIn(list.button))
            return {};
        return Next("MapNotify", from);
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    ChildProcess m_roots;
    QString m_log;
    QString m_main;
};

TEST_F(DropDownsOnXServer, ListsAndTheNoticeOpenWhereTheProgramPutsThemAndAListKeepsItsKeyboard) {
#ifndef KT_CORNER_WM
    GTEST_SKIP() << "no stand-in window manager built (libxcb1-dev)";
#else
    for (const char* tool : {"Xvfb", "xdotool", "xev", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the buttons are and where the lists and the notice open, from
    // the same program in this process, on a screen the size of the X
    // server's: on a smaller one, the notice would be kept on it.
    struct ScreenAsOnTheServer {
        ScreenAsOnTheServer() { platform::win::SetWorkAreaForTesting(RECT{0, 0, 1920, 1200}); }
        ~ScreenAsOnTheServer() { platform::win::SetWorkAreaForTesting(std::nullopt); }
    } const screen;
    ASSERT_TRUE(Start());
    const platform::win::Window* main = platform::win::Window::From(MainWindow());
    ASSERT_NE(main, nullptr);
    // Client areas, as the X server places windows.
    const auto relative = [&](CWnd& wnd) {
        return platform::win::Window::From(wnd.GetSafeHwnd())->ScreenOrigin() - main->ScreenOrigin();
    };
    std::vector<List> lists;
    for (auto [what, button] :
         {std::pair<const char*, CComBoxBtn*>{"the source list", &View()->GetSourceList()},
          {"the high-pass slope list", &View()->GetOutputPage().m_cbHighSlope}}) {
        CRect r;
        button->GetClientRect(&r);
        const QPoint centre(r.Width() / 2, r.Height() / 2);
        clock->Advance(1000);
        apptest::ClickAt(*button, centre);
        CRect opened;
        button->GetDropWnd()->GetWindowRect(&opened);
        ASSERT_FALSE(opened.IsRectEmpty()) << what;
        lists.push_back({what, relative(*button) + centre, relative(*button->GetDropWnd())});
        button->GetDropWnd()->ShowWindow(SW_HIDE);
    }
    CDisplayDlg::ShowTransferPopup(0);
    ASSERT_NE(g_pDisplayDlg, nullptr);
    // Its X window holds the frame the program draws around its client area.
    CRect noticeRect;
    g_pDisplayDlg->GetWindowRect(&noticeRect);
    const QPoint notice = QPoint(noticeRect.left, noticeRect.top) - main->ScreenOrigin();
    CDisplayDlg::CloseTransferPopup();
    Stop();

    testsupport::Xvfb server("1920x1200x24");
    ASSERT_FALSE(server.Display().isEmpty()) << server.Errors().toStdString();
    QTemporaryDir home;
    m_env = testsupport::XSessionEnvironment(server.Display(), home);
    ChildProcess manager;
    ASSERT_TRUE(manager.Start(m_env, {KT_CORNER_WM}));
    ASSERT_TRUE(WaitFor([&] {
        manager.process.waitForReadyRead(5);
        return manager.process.canReadLine();
    })) << manager.process.readAllStandardError().toStdString();
    ASSERT_TRUE(m_roots.Start(m_env, {"xev", "-root", "-event", "substructure"}));

    // Online against the simulated processor: the connect shows the
    // transfer notice.
    ChildProcess simulator;
    ASSERT_TRUE(simulator.Start(m_env, {KT_SIMULATOR, "--port", "0"}));
    static const QRegularExpression listening(R"(listening on 127\.0\.0\.1:(\d+))");
    QString port;
    QByteArray said;
    ASSERT_TRUE(WaitFor([&] {
        simulator.process.waitForReadyRead(5);
        said += simulator.process.readAllStandardOutput();
        port = listening.match(QString::fromLatin1(said)).captured(1);
        return !port.isEmpty();
    })) << said.toStdString();
    QProcessEnvironment online = m_env;
    online.insert("KT_DEVICE_IP", "127.0.0.1");
    online.insert("KT_DEVICE_PORT", port);
    ChildProcess program;
    ASSERT_TRUE(program.Start(online, {KT_PROGRAM}));

    m_main = Next("MapNotify", 0);
    ASSERT_FALSE(m_main.isEmpty()) << program.process.readAllStandardError().toStdString();
    ASSERT_TRUE(MainPlaced());
    const QPoint origin = Place(m_main);
    ASSERT_EQ(Text(origin), "32,32") << "the manager's corner";

    // The program connects only to an address that answers a ping: where
    // this machine answers none (a container without the ping's
    // capability), there is no notice to see, and only the lists are
    // checked.
    bool pinged = false;
    Run({"ping", "-c", "1", "-W", "3", "127.0.0.1"}, &pinged);
    if (!pinged) {
        std::cout << "[   NOTE   ] ping 127.0.0.1 fails here: the transfer notice is not checked\n";
    } else {
        SCOPED_TRACE("the transfer notice");
        const QString shown = Next("MapNotify", 0, m_main);
        ASSERT_FALSE(shown.isEmpty()) << "no notice at the connect";
        EXPECT_EQ(Text(Place(shown) - origin), Text(notice));
        ASSERT_TRUE(Hidden(shown, 0)) << "the notice stays";
    }

    for (const List& list : lists) {
        SCOPED_TRACE(list.what);
        const qsizetype from = Log().size();
        const QString opened = Open(list);
        ASSERT_FALSE(opened.isEmpty()) << "nothing shown";
        EXPECT_EQ(Text(Place(opened) - origin), Text(list.opens));
        // The pointer over its button gives the list the keys: Escape
        // there closes it.
        ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "0"}));
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        EXPECT_TRUE(Hidden(opened, from)) << "the list did not take the key";
    }

    // A click on another control while a list is open, the pointer having
    // been over the list's button, reaches it: the other list opens as the
    // first closes.  The click waits until the program has taken the move
    // over the button: two moves waiting together are taken as one, and the
    // pointer would never have been over the button.
    const qsizetype from = Log().size();
    const QString first = Open(lists[0]);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "0"}));
    ASSERT_TRUE(testsupport::CaughtUp(m_env, m_main))
        << "the program never took the move over the list's button";
    ASSERT_TRUE(ClickIn(lists[1].button));
    const QString second = Next("MapNotify", from, first);
    EXPECT_FALSE(second.isEmpty()) << "the click on the other button was lost";
    EXPECT_TRUE(Hidden(first, from));
    if (!second.isEmpty()) {
        EXPECT_EQ(Text(Place(second) - origin), Text(lists[1].opens));
    }
#endif
}

// A manager that neither carries out nor reports a move the program asks
// for (weston's leaves its X clients' requests so): the program drags its
// window by the form, the window stays where it was, and a list opened
// afterwards opens at its button there, however soon.
TEST_F(DropDownsOnXServer, AListOpensAtItsButtonWhereAMoveAskedForWasNeverMade) {
#ifndef KT_CORNER_WM
    GTEST_SKIP() << "no stand-in window manager built (libxcb1-dev)";
#else
    for (const char* tool : {"Xvfb", "xdotool", "xev", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // The source list and a bare point of the form, from the same program
    // in this process.
    ASSERT_TRUE(Start());
    const platform::win::Window* form = platform::win::Window::From(View()->GetSafeHwnd());
    const platform::win::Window* main = platform::win::Window::From(MainWindow());
    ASSERT_TRUE(form && main);
    CComBoxBtn& source = View()->GetSourceList();
    CRect r;
    source.GetClientRect(&r);
    const QPoint centre(r.Width() / 2, r.Height() / 2);
    apptest::ClickAt(source, centre);
    const auto origin = [&](CWnd& wnd) {
        return platform::win::Window::From(wnd.GetSafeHwnd())->ScreenOrigin();
    };
    const List list{"the source list", origin(source) - main->ScreenOrigin() + centre,
                    origin(*source.GetDropWnd()) - main->ScreenOrigin()};
    source.GetDropWnd()->ShowWindow(SW_HIDE);
    QPoint background;
    for (int y = 5; y < form->rect.height() && background.isNull(); y += 10)
        for (int x = 200; x < form->rect.width() - 200 && background.isNull(); x += 10)
            if (std::none_of(
                    form->children.begin(), form->children.end(),
                    [&](const platform::win::Window* c) { return c->Visible() && c->rect.contains(x, y); }))
                background = form->ScreenOrigin() - main->ScreenOrigin() + QPoint(x, y);
    ASSERT_FALSE(background.isNull()) << "no bare place on the form";
    Stop();

    testsupport::Xvfb server("1920x1200x24");
    ASSERT_FALSE(server.Display().isEmpty()) << server.Errors().toStdString();
    QTemporaryDir home;
    m_env = testsupport::XSessionEnvironment(server.Display(), home);
    ChildProcess manager;
    ASSERT_TRUE(manager.Start(m_env, {KT_CORNER_WM, "--silent"}));
    QByteArray said;
    const auto managerSaid = [&](const char* what) {
        return WaitFor([&] {
            manager.process.waitForReadyRead(5);
            said += manager.process.readAllStandardOutput();
            return said.contains(what);
        });
    };
    ASSERT_TRUE(managerSaid("ready")) << manager.process.readAllStandardError().toStdString();
    ASSERT_TRUE(m_roots.Start(m_env, {"xev", "-root", "-event", "substructure"}));
    ChildProcess program;
    ASSERT_TRUE(program.Start(m_env, {KT_PROGRAM}));
    m_main = Next("MapNotify", 0);
    ASSERT_FALSE(m_main.isEmpty()) << program.process.readAllStandardError().toStdString();
    ASSERT_TRUE(MainPlaced());
    const QPoint corner = Place(m_main);
    ASSERT_EQ(Text(corner), "32,32") << "the manager's corner";

    // The drag: the program asks for a place the manager never gives.
    said.clear();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m_main, QString::number(background.x()),
                         QString::number(background.y()), "mousedown", "1", "mousemove_relative", "--", "40",
                         "30", "mouseup", "1"}));
    ASSERT_TRUE(managerSaid("asked")) << "the program asked for no move";
    ASSERT_EQ(Text(Place(m_main)), Text(corner));

    const qsizetype from = Log().size();
    const QString opened = Open(list);
    ASSERT_FALSE(opened.isEmpty()) << "nothing shown";
    EXPECT_EQ(Text(Place(opened) - corner), Text(list.opens))
        << "the program asked for " << said.trimmed().toStdString();
    ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "0"}));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(Hidden(opened, from));
#endif
}

} // namespace
