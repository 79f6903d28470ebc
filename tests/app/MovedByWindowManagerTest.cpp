// Windows moved by the window manager on a real X server, through a move
// request of another client that the manager carries out: what the program
// opens under its controls afterwards (a menu, a drop-down list, an edit's
// menu) keeps its place beside them, in the main window and in a dialog, and
// a dialog opens over the main window and leaves it where the manager put
// it.  A move made inside the program would not show this: the program knows
// of its own moves.

#include "app/UpgradeDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
#include "tests/support/Settled.h"
#include "tests/support/ShownPlace.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

// What a command wrote; `ok` tells whether it succeeded.
QString Output(const QProcessEnvironment& env, const QStringList& command, bool* ok = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command[0], command.mid(1));
    const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromLatin1(p.readAllStandardOutput()) : QString();
}

std::string Text(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

std::string Text(const QRect& r) {
    return Text(r.topLeft()) + " (" + std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// A click (or another action) that opens something at a control, in a
// window's client coordinates.
struct Probe {
    const char* what;
    QPoint at;
    int button;
    bool menu; // a menu, closed with Escape; else a list, closed at its button
};

// How the program scales to the screen: by Qt's own factor, or by the X
// resources' DPI, which Qt follows.  Places on the X server are device
// pixels, `factor` of Qt's.
struct Scale {
    const char* what;
    int factor;
    const char* environment; // NAME=VALUE for the program, or nothing
    const char* resources;   // for xrdb, or nothing
};

constexpr Scale kUnscaled{"scale 1", 1, nullptr, nullptr};

// Where the probes go, found in the program run in the test process.
struct Places {
    std::vector<Probe> inMain;
    QPoint systemButton;
    std::vector<Probe> inDialog;
};

// What xev reports, kept as it comes.
class Xev {
public:
    bool Start(const QProcessEnvironment& env, const QStringList& args) {
        return m_xev.Start(env, QStringList{"xev"} + args);
    }
    // Everything so far; waits a few milliseconds for more.
    const QString& Text() {
        m_xev.process.waitForReadyRead(5);
        m_text += QString::fromLatin1(m_xev.process.readAllStandardOutput());
        return m_text;
    }
    // The first capture of `pattern` found at or after `from`.
    QString Find(const QRegularExpression& pattern, qsizetype from) {
        return pattern.match(Text(), from).captured(1);
    }

private:
    ChildProcess m_xev;
    QString m_text;
};

class MovedByWindowManager : public apptest::AppFixture {
protected:
    static constexpr UINT kSystemMenuButton = 8802;
    static constexpr UINT kFirmwareUpdate = 727;

    static const char* MissingTool() {
#ifndef KT_PING_WINDOW
        return "libxcb1-dev";
#else
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xev", "xwininfo", "xprop", "xrdb"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return nullptr;
#endif
    }
    // A point of a control in its top-level window.
    static QPoint InWindow(CWnd& control, QPoint at) {
        const QWidget* widget = platform::win::Window::From(control.GetSafeHwnd())->widget;
        return widget->mapTo(widget->window(), at);
    }
    static QPoint Centre(CWnd& control) {
        CRect r;
        control.GetClientRect(&r);
        return InWindow(control, QPoint(r.Width() / 2, r.Height() / 2));
    }
    QString Run(const QStringList& command) {
        return Output(m_env, command);
    }
    bool Succeeds(const QStringList& command) {
        bool ok = false;
        Output(m_env, command, &ok);
        return ok;
    }
    // A click at a point of the window in Qt's pixels.
    bool Click(const QString& window, QPoint at, int button = 1) {
        at *= m_factor;
        // The pointer leaves after the click: nothing shows for its hovering.
        return Succeeds({"xdotool", "mousemove", "--window", window, QString::number(at.x()),
                         QString::number(at.y()), "click", QString::number(button), "mousemove", "0", "0"});
    }

    // The window's client area on the screen.
    QRect Area(const QString& window) {
        static const QRegularExpression x(R"(Absolute upper-left X:\s+(-?\d+))"),
            y(R"(Absolute upper-left Y:\s+(-?\d+))"), width(R"(Width:\s+(\d+))"),
            height(R"(Height:\s+(\d+))");
        const QString info = Run({"xwininfo", "-id", window});
        const auto number = [&](const QRegularExpression& e) { return e.match(info).captured(1).toInt(); };
        return QRect(number(x), number(y), number(width), number(height));
    }
    QPoint Place(const QString& window) {
        return Area(window).topLeft();
    }

    // A dialog opens over the window it belongs to: their middles meet, but
    // for the manager's frame around the dialog (its caption above), which
    // the frameless main window does not have.  Checked where the dialog
    // showed, once the manager showed it and the program has done all that
    // showing it made it do: by then it still stands there, or it moved as
    // the user looked.
    void ExpectOver(const QString& dialog, const QString& owner) {
        std::optional<testsupport::ShownPlace> shown;
        ASSERT_TRUE(WaitFor([&] {
            return (shown = testsupport::PlaceShownAt(m_roots->Text(), dialog)).has_value();
        })) << "the manager never showed the dialog";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, dialog)) << "the program never answered";
        const QRect frame = Area(shown->top);
        EXPECT_EQ(Text(frame), Text(shown->place)) << "the dialog moved after it showed";
        const QRect d = Area(dialog), o = Area(owner);
        const QPoint off = d.center() - o.center();
        EXPECT_TRUE(std::abs(off.x()) <= 40 && std::abs(off.y()) <= 40)
            << "the dialog opened at " << Text(d) << ", its owner is at " << Text(o);
    }

    // The next top-level window shown after `from` in the root's log.
    QString Shown(qsizetype from, bool popup) {
        const QRegularExpression shown(QString(R"(MapNotify event, [^\n]*\n\s+event 0x[0-9a-f]+, window )"
                                               R"((0x[0-9a-f]+), override %1)")
                                           .arg(popup ? "YES" : "NO"));
        QString window;
        WaitFor([&] { return !(window = m_roots->Find(shown, from)).isEmpty(); });
        return window;
    }

    // Where what `probe` opens in `window` stands relative to that window's
    // client area.  Closed again as a user closes it: a menu with Escape, a
    // list with another click on its button, away from the first (no double
    // click).
    QPoint Opened(const QString& window, const Probe& probe, std::string* failure) {
        const qsizetype from = m_roots->Text().size();
        Click(window, probe.at, probe.button);
        // Menus and lists alike are windows no manager holds.
        const QString opened = Shown(from, true);
        if (opened.isEmpty()) {
            *failure = "nothing shown";
            return {};
        }
        const QPoint place = Place(opened) - Place(window);
        if (probe.menu)
            Run({"xdotool", "key", "Escape"});
        else
            Click(window, probe.at + QPoint(8, 0));
        const QRegularExpression hidden("UnmapNotify event, [^\n]*\n\\s+event 0x[0-9a-f]+, window (" +
                                        opened + ")");
        if (!WaitFor([&] { return !m_roots->Find(hidden, from).isEmpty(); }))
            *failure = "stays open: " + m_roots->Text().mid(from).toStdString();
        return place;
    }

    // Moves `window` by `by` as another program asks the manager to; where
    // it went.  Done once the manager has told the window so: from then on
    // the program hears of the move before any click that follows.
    QPoint MoveByManager(const QString& window, QPoint by) {
        Xev watch;
        if (!watch.Start(m_env, {"-id", window, "-event", "structure", "-event", "property"}))
            return {};
        // xev hears the window once it reports a change of a property set on
        // it.
        if (!WaitFor([&] {
                Run({"xprop", "-id", window, "-f", "KT_WATCHED", "8s", "-set", "KT_WATCHED", "1"});
                return watch.Text().contains("KT_WATCHED");
            }))
            return {};
        const QPoint to = Place(window) + by;
        if (!Succeeds({"xdotool", "windowmove", window, QString::number(to.x()), QString::number(to.y())}))
            return {};
        const QRegularExpression told(
            QString(R"(ConfigureNotify event, [^\n]*\n[^\n]*\((%1,%2)\))").arg(to.x()).arg(to.y()));
        if (!WaitFor([&] { return !watch.Find(told, 0).isEmpty(); }))
            return {};
        return to;
    }

    // Each probe's place in `window` before and after the manager moved the
    // window by `by`.  Unscaled, the places before are kept in `unscaled`;
    // scaled, they are those, scaled: a device pixel off at most, where Qt
    // rounds the window's place in its own pixels.
    void ExpectSamePlacesAfterMove(const QString& window, const std::vector<Probe>& probes, QPoint by,
                                   std::vector<QPoint>& unscaled) {
        std::vector<QPoint> before;
        for (std::size_t i = 0; i < probes.size(); ++i) {
            std::string failure;
            before.push_back(Opened(window, probes[i], &failure));
            ASSERT_EQ(failure, "") << probes[i].what << " before the move";
            if (m_factor == 1) {
                unscaled.push_back(before.back());
            } else if (i < unscaled.size()) {
                const QPoint off = before.back() - unscaled[i] * m_factor;
                EXPECT_TRUE(std::abs(off.x()) < m_factor && std::abs(off.y()) < m_factor)
                    << probes[i].what << " opens at " << Text(before.back()) << " in the window, unscaled at "
                    << Text(unscaled[i]);
            }
        }
        ASSERT_FALSE(MoveByManager(window, by).isNull()) << "the manager did not move the window";
        for (std::size_t i = 0; i < probes.size(); ++i) {
            std::string failure;
            EXPECT_EQ(Text(Opened(window, probes[i], &failure)), Text(before[i]))
                << probes[i].what << " opens where the window was";
            ASSERT_EQ(failure, "") << probes[i].what << " after the move";
        }
    }

    // The program on an X server of its own under the window manager `wm`,
    // at `scale`; its main window.  Skips the round when the manager never
    // takes the display.
    void StartSession(const char* wm, QString* main, const Scale& scale = kUnscaled) {
        EndSession();
        m_factor = scale.factor;
        m_server = std::make_unique<testsupport::Xvfb>(scale.factor == 1 ? "1920x1200x24" : "3200x2000x24");
        ASSERT_FALSE(m_server->Display().isEmpty()) << m_server->Errors().toStdString();
        m_home = std::make_unique<QTemporaryDir>();
        m_env = testsupport::XSessionEnvironment(m_server->Display(), *m_home);
        m_manager = std::make_unique<ChildProcess>();
        ChildProcess& manager = *m_manager;
        ASSERT_TRUE(manager.Start(m_env, {wm}));
        // The manager is in charge once it names its window on the root.
        // One that never does is the machine's fault, not the program's: the
        // round is left out, saying why.
        bool ok = false;
        QString root;
        if (!WaitFor([&] {
                root = Output(m_env, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &ok);
                return root.contains("window id") || manager.process.waitForFinished(0) ||
                       manager.process.state() == QProcess::NotRunning;
            }) ||
            !root.contains("window id")) {
            const bool running = manager.process.state() != QProcess::NotRunning;
            GTEST_SKIP() << wm << " did not take the display (" << m_server->Display().toStdString() << "): "
                         << (running ? "running" : "ended with " + std::to_string(manager.process.exitCode()))
                         << ", xprop " << (ok ? "answered: " + root.toStdString() : std::string("failed"))
                         << ", manager said: " << manager.process.readAllStandardError().toStdString();
        }
        m_roots = std::make_unique<Xev>();
        ASSERT_TRUE(m_roots->Start(m_env, {"-root", "-event", "substructure"}));
        QProcessEnvironment program = m_env;
        if (scale.environment) {
            const QStringList setting = QString(scale.environment).split('=');
            program.insert(setting[0], setting[1]);
        }
        if (scale.resources) {
            QProcess xrdb;
            xrdb.setProcessEnvironment(m_env);
            xrdb.start("xrdb", {"-merge"});
            xrdb.write(scale.resources);
            xrdb.closeWriteChannel();
            ASSERT_TRUE(xrdb.waitForFinished(30000) && xrdb.exitCode() == 0) << "xrdb failed";
        }
        m_keys.AskOf(program);
        m_program = std::make_unique<ChildProcess>();
        ASSERT_TRUE(m_program->Start(program, {KT_PROGRAM}));
        m_search = {"xdotool", "search", "--onlyvisible", "--pid",
                    QString::number(m_program->process.processId())};
        ASSERT_TRUE(WaitFor([&] {
            return !(*main = Run(m_search).trimmed()).isEmpty() && !main->contains('\n');
        })) << m_program->process.readAllStandardError().toStdString();
        // A manager may show the window elsewhere first and take the
        // program's place for it only then: clicks go by the place it
        // settles at, the program having taken all it was sent.
        ASSERT_TRUE(testsupport::Placed(m_env, *main, [&] { return testsupport::CaughtUp(m_env, *main); }))
            << "the main window never settled";
    }
    // Ends the session, the program first.
    void EndSession() {
        m_program.reset();
        m_roots.reset();
        m_manager.reset();
        m_server.reset();
        m_home.reset();
    }

    // Runs `round` with the main window's X window in a session of each
    // manager installed; a fatal failure ends the test there.
    template <typename Round> void UnderEachManager(Round round) {
        for (const char* wm : {"openbox", "jwm"}) {
            SCOPED_TRACE(wm);
            if (QStandardPaths::findExecutable(wm).isEmpty())
                continue;
            QString main;
            StartSession(wm, &main);
            if (HasFatalFailure())
                return;
            if (IsSkipped())
                continue;
            round(main);
            if (HasFatalFailure())
                return;
            EndSession();
        }
    }

    // Opens the system menu's item at `position` (from 1) and waits for the
    // dialog it opens; its window, titled `caption`.
    QString OpenFromSystemMenu(const QString& main, QPoint systemButton, int position,
                               const QString& caption) {
        const qsizetype from = m_roots->Text().size();
        testsupport::MenuByKeys menus(m_env, m_program->process.processId(), &m_keys);
        if (const auto chosen = menus.Choose(main, systemButton * m_factor, position); !chosen) {
            ADD_FAILURE() << chosen.message();
            return {};
        }
        if (Shown(from, false).isEmpty()) {
            ADD_FAILURE() << "step failed: the dialog: none mapped: "
                          << m_roots->Text().mid(from).toStdString() << "\n"
                          << menus.Where();
            return {};
        }
        // The system menu may still be closing as the dialog shows: the
        // dialog is the window that carries its caption.
        QString dialog;
        if (!WaitFor([&] {
                const QStringList shown = Run(m_search).split('\n', Qt::SkipEmptyParts);
                for (const QString& w : shown)
                    if (w != main && Run({"xwininfo", "-id", w}).contains(caption))
                        dialog = w;
                return !dialog.isEmpty();
            })) {
            ADD_FAILURE() << "step failed: the dialog: no " << caption.toStdString() << " shown; "
                          << menus.Where();
            return {};
        }
        // Clicks in the dialog go by its place once the manager is done.
        EXPECT_TRUE(testsupport::Placed(m_env, dialog, [&] { return testsupport::CaughtUp(m_env, dialog); }));
        return dialog;
    }

    // Where the probes opened unscaled.
    struct Opening {
        std::vector<QPoint> inMain, inDialog;
    };

    // The program on an X server of its own under the window manager `wm`
    // at `scale`: the main window moved, then a dialog opened and moved.
    void UnderManager(const char* wm, const Places& places, const Scale& scale, Opening& unscaled) {
        QString main;
        StartSession(wm, &main, scale);
        if (HasFatalFailure() || IsSkipped())
            return;

        {
            SCOPED_TRACE("the main window");
            ExpectSamePlacesAfterMove(main, places.inMain, {200, 150}, unscaled.inMain);
        }
        if (HasFatalFailure())
            return;
        const QPoint moved = Place(main);

        // The firmware update, from the system menu as a user opens it.  The
        // owner is disabled before the dialog shows: any move of it is done
        // by then.
        const QString dialog = OpenFromSystemMenu(main, places.systemButton, 2, "Firmware Update");
        ASSERT_FALSE(dialog.isEmpty());
        EXPECT_EQ(Text(Place(main)), Text(moved)) << "the main window went back as the dialog opened";
        ExpectOver(dialog, main);
        {
            SCOPED_TRACE("a dialog");
            ExpectSamePlacesAfterMove(dialog, places.inDialog, {-150, 100}, unscaled.inDialog);
        }
        EXPECT_EQ(Text(Place(main)), Text(moved)) << "the main window went back";
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<testsupport::Xvfb> m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ChildProcess> m_manager;
    std::unique_ptr<Xev> m_roots;
    std::unique_ptr<ChildProcess> m_program;
    testsupport::KeyRecord m_keys;
    QStringList m_search;
    int m_factor = 1; // device pixels per pixel of Qt's in the session
};

TEST_F(MovedByWindowManager, PopupsOpenBesideTheirControlsAndADialogLeavesTheWindowThere) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the controls sit in their windows, from the same program in this
    // process.
    ASSERT_TRUE(Start());
    Places places;
    places.inMain = {
        {"the preset menu", Centre(*View()->GetDlgItem(int(apptest::kPresetMenuButton))), 1, true},
        {"the source list", Centre(View()->GetSourceList()), 1, false},
        {"an edit's menu", InWindow(View()->GetOutputPage().m_editFreq[4], {3, 5}), 3, true},
    };
    places.systemButton = Centre(*View()->GetDlgItem(int(kSystemMenuButton)));
    apptest::WhenOpen<CUpgradeDlg>([&](CUpgradeDlg& d) {
        places.inDialog.push_back(
            {"the file edit's menu", InWindow(*d.GetDlgItem(int(CUpgradeDlg::kPathEdit)), {3, 5}), 3, true});
        d.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, kFirmwareUpdate);
    ASSERT_EQ(places.inDialog.size(), 1u);
    Stop();

    // Each manager unscaled first: where the probes open scaled is known
    // from there.
    const Scale byQt{"QT_SCALE_FACTOR=2", 2, "QT_SCALE_FACTOR=2", nullptr};
    const Scale byDpi{"Xft.dpi: 192", 2, nullptr, "Xft.dpi: 192\n"};
    const struct {
        const char* wm;
        Scale scale;
    } rounds[] = {
        {"openbox", kUnscaled}, {"openbox", byQt}, {"openbox", byDpi}, {"jwm", kUnscaled}, {"jwm", byQt}};
    Opening unscaled;
    for (const auto& round : rounds) {
        SCOPED_TRACE(std::string(round.wm) + ", " + round.scale.what);
        if (round.scale.factor == 1)
            unscaled = {};
        // The second manager only where it is installed.
        if (!QStandardPaths::findExecutable(round.wm).isEmpty())
            UnderManager(round.wm, places, round.scale, unscaled);
        EndSession();
        if (HasFatalFailure())
            return;
    }
}

// The manager moves the main window while a list or a menu of it is open:
// what was open closes rather than stay at the old place, away from its
// control.  A user moves the window with an Alt+drag; a menu holds the
// pointer, so it sees the window moved at another program's request.
TEST_F(MovedByWindowManager, AnOpenListOrMenuClosesWhenTheManagerMovesItsWindow) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(Start());
    struct Case {
        Probe probe;
        bool altDrag;
    };
    const std::vector<Case> cases{
        {{"the slope list", Centre(View()->GetOutputPage().m_cbHighSlope), 1, false}, true},
        {{"the preset menu", Centre(*View()->GetDlgItem(int(apptest::kPresetMenuButton))), 1, true}, false},
    };
    Stop();

    UnderEachManager([&](const QString& main) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.probe.what);
            const qsizetype from = m_roots->Text().size();
            ASSERT_TRUE(Click(main, c.probe.at, c.probe.button));
            const QString opened = Shown(from, true);
            ASSERT_FALSE(opened.isEmpty()) << "nothing shown";
            const QPoint start = Place(main);
            if (c.altDrag) {
                // From a bare corner of the window, off the list.  A busy
                // manager starts its move late and from wherever the pointer
                // is then: the pointer goes on in small steps until the
                // window has moved, by however much.
                ASSERT_TRUE(Succeeds({"xdotool", "keydown", "alt", "mousemove", "--window", main, "4", "4",
                                      "mousedown", "1"}));
                bool moved = false;
                for (int step = 0; step < 100 && !(moved = Place(main) != start); ++step)
                    ASSERT_TRUE(Succeeds({"xdotool", "mousemove_relative", "--", "4", "2"}));
                moved = moved || WaitFor([&] { return Place(main) != start; });
                ASSERT_TRUE(Succeeds({"xdotool", "mouseup", "1", "keyup", "alt", "mousemove", "0", "0"}));
                ASSERT_TRUE(moved) << "the manager never took the drag: the window stays at " << Text(start);
            } else {
                ASSERT_FALSE(MoveByManager(main, {100, 40}).isNull())
                    << "the manager did not move the window";
            }
            const QRegularExpression hidden("UnmapNotify event, [^\n]*\n\\s+event 0x[0-9a-f]+, window (" +
                                            opened + ")");
            ASSERT_TRUE(WaitFor([&] { return !m_roots->Find(hidden, from).isEmpty(); }))
                << "stays open at the old place";
        }
    });
}

// The program drags its own window (a drag of the form's background), then
// the manager moves it onto a place the drag passed: the program takes the
// manager's place, as it does any other.
TEST_F(MovedByWindowManager, AMoveOntoAPlaceTheProgramsOwnDragPassedIsTaken) {
    if (const char* tool = MissingTool())
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";

    // Where the controls and a bare point of the form sit in the main
    // window, from the same program in this process.
    ASSERT_TRUE(Start());
    const Probe presetMenu{"the preset menu", Centre(*View()->GetDlgItem(int(apptest::kPresetMenuButton))), 1,
                           true};
    const QPoint systemButton = Centre(*View()->GetDlgItem(int(kSystemMenuButton)));
    QPoint background;
    {
        const auto& form = *platform::win::Window::From(View()->GetSafeHwnd());
        const auto bare = [&](QPoint p) {
            return std::none_of(
                form.children.begin(), form.children.end(),
                [&](const platform::win::Window* c) { return c->Visible() && c->rect.contains(p); });
        };
        for (int y = 5; y < form.rect.height() && background.isNull(); y += 10)
            for (int x = 200; x < form.rect.width() - 200 && background.isNull(); x += 10)
                if (bare({x, y}))
                    background = InWindow(*View(), {x, y});
    }
    ASSERT_FALSE(background.isNull()) << "no bare place on the form";
    Stop();

    UnderEachManager([&](const QString& main) {
        std::string failure;
        const QPoint menuPlace = Opened(main, presetMenu, &failure);
        ASSERT_EQ(failure, "") << "the preset menu before the drag";

        // The drag, step by step: each place the program asks for is reached
        // before the next, so the window system confirms each while the
        // program already holds it.
        const QPoint start = Place(main);
        const QPoint step(20, 0);
        constexpr int kSteps = 6;
        ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "--window", main, QString::number(background.x()),
                              QString::number(background.y()), "mousedown", "1"}));
        for (int i = 1; i <= kSteps; ++i) {
            ASSERT_TRUE(Succeeds({"xdotool", "mousemove_relative", "--", QString::number(step.x()),
                                  QString::number(step.y())}));
            ASSERT_TRUE(WaitFor([&] { return Place(main) == start + i * step; }))
                << "step " << i << ": the window is at " << Text(Place(main));
        }
        ASSERT_TRUE(Succeeds({"xdotool", "mouseup", "1", "mousemove", "0", "0"}));

        // Back onto the drag's path, one step short of its end.
        const QPoint moved = MoveByManager(main, -step);
        ASSERT_EQ(Text(moved), Text(start + (kSteps - 1) * step)) << "the manager did not move the window";
        EXPECT_EQ(Text(Opened(main, presetMenu, &failure)), Text(menuPlace))
            << "the preset menu opens where the window was";
        ASSERT_EQ(failure, "") << "the preset menu after the move";

        // The about box, 4th in the system menu: the main window stays.
        const QString about = OpenFromSystemMenu(main, systemButton, 4, "About");
        ASSERT_FALSE(about.isEmpty());
        EXPECT_EQ(Text(Place(main)), Text(moved)) << "the main window went back as the about box opened";
        ExpectOver(about, main);
    });
}

} // namespace
