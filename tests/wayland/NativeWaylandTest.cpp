// The program natively on a Wayland compositor, where a window does not know
// its place on the screen: menus, drop-down lists and the transfer notice are
// popups of the window they belong to, placed at their control in that
// window's terms; dialogs belong to their owner, offer no box that would
// strand them, and survive the compositor's answer to a maximise request.

#include "app/DisplayDlg.h"
#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"
#include "controls/ComBoxBtn.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/DrawnFrame.h"
#include "platform/win/InputState.h"
#include "platform/win/QtFileDialog.h"
#include "tests/app/AppFixture.h"
#include "tests/app/CaptionSight.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"
#include "tests/support/Settled.h"
#include "tests/wayland/Weston.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gmock/gmock.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace {

using apptest::AppFixture;
using platform::win::Window;
using ::testing::AnyOf;

QWidget* WidgetOf(HWND hwnd) {
    Window* w = Window::From(hwnd);
    return w ? w->widget : nullptr;
}

QWidget* WidgetOf(const CWnd& wnd) {
    return WidgetOf(wnd.GetSafeHwnd());
}

// A popup's place in the terms of the window it belongs to, as Qt hands it
// to the compositor.
QPoint PlaceIn(const QWidget& popup, const QWidget& owner) {
    return owner.mapFromGlobal(popup.pos());
}

// What a popup menu was while it ran.
struct SeenMenu {
    bool seen = false;
    Qt::WindowType type = Qt::Widget;
    QWindow* transientParent = nullptr;
    QPoint place;
};

// Notes the menu once it runs, in the terms of `owner`, and closes it
// choosing nothing.
void NoteMenu(SeenMenu& seen, QWidget* owner) {
    apptest::WhenMenuOpen([&seen, owner](QMenu& menu) {
        seen.seen = true;
        seen.type = menu.windowHandle()->type();
        seen.transientParent = menu.windowHandle()->transientParent();
        seen.place = PlaceIn(menu, *owner);
    });
}

// Dialogs of the main window, each opened by a menu item or a button.
struct DialogCase {
    UINT id;
    bool button; // else a menu item
    const char* caption;
};
constexpr DialogCase kDialogs[] = {{731, false, "About"},
                                   {727, false, "Device Firmware Update"},
                                   {32779, false, ""},
                                   {2823, true, ""},
                                   {1415, true, ""}};

class NativeWayland : public AppFixture {
protected:
    void SetUp() override {
        KT_NEED_WESTON();
        AppFixture::SetUp();
    }
    QWidget* Main() const { return WidgetOf(MainWindow()); }
    QWindow* MainSurface() const { return Main() ? Main()->windowHandle() : nullptr; }
    // Where the program placed a point of the screen, in its main window's terms.
    QPoint InMain(QPoint screen) const { return screen - Window::From(MainWindow())->ScreenOrigin(); }
    // Waits until the main window is on the compositor's screen.
    bool Shown() {
        return PumpUntil([this] { return Main() && Main()->windowHandle() && Main()->isVisible(); });
    }
    // Opens the dialog of `c` as its menu item or button does; returns once
    // the dialog has ended.
    bool Open(const DialogCase& c) {
        if (!c.button) {
            View()->SendMessage(WM_COMMAND, c.id, 0);
            return true;
        }
        CWnd* button = View()->GetDlgItem(int(c.id));
        if (button)
            button->SendMessage(BM_CLICK);
        return button != nullptr;
    }
};

// With the compositor's own input, each test on a compositor of its own.
class NativeWaylandSeat : public NativeWayland {
protected:
    void SetUp() override {
        NativeWayland::SetUp();
        if (!waylandtest::Compositor().xDisplay.isEmpty()) {
            ASSERT_TRUE(waylandtest::EnterSeat());
        }
    }
    // Where the program's screen lies on the X server under the compositor,
    // once the compositor is done placing the main window: clicks go by it.
    bool FindSeatOffset() {
        bool found = false;
        QPoint offset;
        const bool settled = testsupport::Settled(
            [&] {
                found = ReadSeatOffset();
                return m_offset;
            },
            &offset, [&] { return found; });
        m_offset = offset;
        return settled;
    }
    // The same read once, from the pointer's place as the main window sees
    // it: each move to a new point brings one pointer event, and two in a
    // row a known step apart show that the event seen is the last move's.
    bool ReadSeatOffset() {
        // The moves below are points of the seat itself, which shows the
        // compositor's screen at its scale.
        const int scale = waylandtest::Compositor().scale;
        const QPoint step(10, 5);
        // A plain point and a flag: the compiler's view of an optional point
        // here warns of a use before it is set.
        QPoint last;
        bool haveLast = false;
        for (int i = 0; i < 40; ++i) {
            const QPoint to = QPoint(500, 400) + i * step * scale;
            const QPoint before = platform::win::Input().mouseScreen;
            if (!waylandtest::SeatInput({"mousemove", QString::number(to.x()), QString::number(to.y())}))
                return false;
            if (!PumpUntil([&] { return platform::win::Input().mouseScreen != before; }, 5000)) {
                haveLast = false;
                continue;
            }
            const QPoint seen = platform::win::Input().mouseScreen;
            if (haveLast && seen - last == step) {
                m_offset = to - seen * scale;
                return true;
            }
            last = seen;
            haveLast = true;
        }
        return false;
    }
    // xdotool with points of the program's screen.
    bool Seat(std::initializer_list<std::variant<const char*, QPoint>> arguments) {
        QStringList list;
        for (const auto& a : arguments) {
            if (const QPoint* p = std::get_if<QPoint>(&a)) {
                const QPoint at = *p * waylandtest::Compositor().scale + m_offset;
                list << QString::number(at.x()) << QString::number(at.y());
            } else {
                list << std::get<const char*>(a);
            }
        }
        return waylandtest::SeatInput(list);
    }
    bool Active() {
        return PumpUntil([this] { return Main()->windowHandle()->isExposed() && Main()->isActiveWindow(); });
    }
    // Runs `then` once a menu of the program has opened and shows.  The menu
    // runs its own loop inside the test's wait, which cannot end it: one
    // still open `ms` after it opened, or after `then`, is closed here and
    // the test fails with what was seen.
    static void OnceAMenuShows(QTimer& watch, std::function<void()> then, int ms = 60000) {
        using Clock = std::chrono::steady_clock;
        struct Watch {
            bool ran = false;
            bool opened = false;
            Clock::time_point since = Clock::now();
        };
        QObject::connect(
            &watch, &QTimer::timeout, [&watch, then = std::move(then), ms, w = Watch{}]() mutable {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!w.opened && menu) {
                    w.opened = true;
                    w.since = Clock::now();
                }
                const bool exposed = menu && menu->windowHandle() && menu->windowHandle()->isExposed();
                if (!w.ran && exposed) {
                    w.ran = true;
                    w.since = Clock::now();
                    then();
                    return;
                }
                if (!menu) {
                    if (w.ran)
                        watch.stop();
                    return;
                }
                if (Clock::now() - w.since < std::chrono::milliseconds(ms))
                    return;
                watch.stop();
                const auto& input = platform::win::Input();
                ADD_FAILURE() << "a menu stayed open " << ms << " ms "
                              << (w.ran ? "after the seat's input meant to end it" : "without showing")
                              << ": exposed " << exposed << ", visible " << menu->isVisible()
                              << ", pointer at " << input.mouseScreen.x() << "," << input.mouseScreen.y()
                              << " over "
                              << (input.mouseWindow ? WidgetOf(input.mouseWindow) == menu
                                                          ? "the menu"
                                                          : "a window of the program"
                                                    : "no window of the program");
                menu->close();
            });
        watch.start(1);
    }
    // A Space stroke on the control with the keys: true when a menu opened at
    // the press and `close`, the seat's input once it showed, ended it.
    bool SpaceOpensAMenuThat(const QStringList& close) {
        bool shown = false;
        QTimer watch;
        OnceAMenuShows(watch, [&] {
            shown = true;
            EXPECT_TRUE(waylandtest::SeatInput(close));
        });
        if (!waylandtest::SeatInput({"keydown", "space"}))
            return false;
        const bool ended = PumpUntil([&] { return shown && !QApplication::activePopupWidget(); });
        if (!shown) {
            watch.stop();
            waylandtest::SeatInput({"keyup", "space"});
        }
        if (auto* open = QApplication::activePopupWidget())
            open->close();
        return ended;
    }

    QPoint m_offset;
};

TEST_F(NativeWayland, MenusArePopupsOfTheMainWindowAtTheirButtonByMouseAndBySpace) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    struct Case {
        UINT button;
        bool bySpace;
    };
    for (const Case c : {Case{8801, false}, Case{8801, true}, Case{8802, false}}) {
        SCOPED_TRACE(testing::Message() << c.button << (c.bySpace ? " by Space" : " by mouse"));
        CWnd* button = View()->GetDlgItem(int(c.button));
        ASSERT_NE(button, nullptr);
        CRect rc;
        button->GetWindowRect(&rc);
        SeenMenu seen;
        NoteMenu(seen, Main());
        if (c.bySpace) {
            // The menu opens at the key's press, while the compositor still
            // grants a popup its input; the release comes after it closed.
            button->SetFocus();
            QWidget* keys = apptest::KeyboardWindow();
            ASSERT_NE(keys, nullptr);
            QTest::sendKeyEvent(QTest::Press, keys, Qt::Key_Space, " ", Qt::NoModifier);
            EXPECT_TRUE(seen.seen) << "no menu at the press";
            QTest::sendKeyEvent(QTest::Release, keys, Qt::Key_Space, " ", Qt::NoModifier);
        } else {
            apptest::ClickAt(*button, QPoint(rc.Width() / 2, rc.Height() / 2));
        }
        ASSERT_TRUE(PumpUntil([&] { return seen.seen; }));
        EXPECT_EQ(seen.type, Qt::Popup);
        EXPECT_EQ(seen.transientParent, MainSurface());
        EXPECT_EQ(seen.place, InMain(QPoint(rc.left, rc.bottom + 2)));
    }
}

// With the compositor's own input: a popup that takes the input is granted
// only while the event that opened it is the latest one, so a menu opened
// from the keyboard opens at the key's press and keeps the input after the
// release; a click outside it then ends it.
TEST_F(NativeWaylandSeat, AMenuOpenedBySpaceKeepsTheInputAfterTheReleaseAndAClickOutsideEndsIt) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(
        PumpUntil([this] { return Main()->windowHandle()->isExposed() && Main()->isActiveWindow(); }));
    CWnd* button = View()->GetDlgItem(8801);
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    bool shown = false;
    QTimer watch;
    OnceAMenuShows(watch, [&] {
        // The compositor answered the popup: a refused grab would have
        // ended it before.
        auto* menu = QApplication::activePopupWidget();
        shown = menu && menu->isVisible();
        EXPECT_TRUE(waylandtest::SeatInput({"keyup", "space"}));
        // On the compositor's panel, outside every window of the program.
        EXPECT_TRUE(waylandtest::SeatInput({"mousemove", "640", "12", "click", "1"}));
    });
    ASSERT_TRUE(waylandtest::SeatInput({"keydown", "space"}));
    EXPECT_TRUE(PumpUntil([&] { return shown && !QApplication::activePopupWidget(); }));
    EXPECT_TRUE(shown);
    if (!shown) {
        waylandtest::SeatInput({"keyup", "space"});
        if (auto* menu = QApplication::activePopupWidget())
            menu->close();
    }
}

// The menu opens at the press and takes the keyboard, so the release comes
// up in the menu: each stroke is a stroke of its own, however the menu
// before it was closed.
TEST_F(NativeWaylandSeat, SpaceOpensAMenuAtEachOfFourStrokesWithEscapeOrAClickBetween) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Active());
    CWnd* button = View()->GetDlgItem(8801);
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    for (int stroke = 0; stroke < 4; ++stroke) {
        const bool byClick = stroke % 2 == 1;
        SCOPED_TRACE(testing::Message() << "stroke " << stroke + 1);
        // Escape, or a click on the compositor's panel, outside every
        // window of the program.
        EXPECT_TRUE(SpaceOpensAMenuThat(
            byClick ? QStringList{"keyup", "space", "mousemove", "640", "12", "click", "1"}
                    : QStringList{"keyup", "space", "key", "Escape"}));
        ASSERT_TRUE(Active());
        ASSERT_EQ(CWnd::GetFocus(), button);
    }
}

// Help, chosen from SYSTEM's menu, finds no help file and says so in the
// program's own box, which a short Space on its button closes: the button
// clicks at the press, the box goes with the keyboard, and the release comes
// up while no window of the program has it.  Once the keyboard is back,
// Space on SYSTEM opens its menu at each stroke.
TEST_F(NativeWaylandSeat, SpaceOpensAMenuAfterADialogClosedAtTheSpacesPress) {
    KT_NEED_SEAT();
    boxes.reset();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Active());
    CWnd* button = View()->GetDlgItem(8802);
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    // A person's short stroke: the release follows the press whatever the
    // program does meanwhile.
    QProcess stroke;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", waylandtest::Compositor().xDisplay);
    stroke.setProcessEnvironment(env);
    // Its end is often taken in the box's own loop, before the box has gone.
    bool strokeEnded = false;
    bool strokeDone = false;
    QObject::connect(&stroke, &QProcess::finished, [&](int code, QProcess::ExitStatus status) {
        strokeEnded = true;
        strokeDone = status == QProcess::NormalExit && code == 0;
    });
    QObject::connect(&stroke, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            strokeEnded = true;
    });
    enum { kOpening, kPressed, kClosed } box = kOpening;
    QTimer watchBox;
    QObject::connect(&watchBox, &QTimer::timeout, [&] {
        CDialog* shown = CDialog::ActiveModal();
        QWidget* widget = shown ? WidgetOf(*shown) : nullptr;
        if (box == kOpening && widget && widget->windowHandle() && widget->windowHandle()->isExposed() &&
            widget->isActiveWindow()) {
            box = kPressed;
            stroke.start("xdotool", {"keydown", "space", "sleep", "0.12", "keyup", "space"});
        } else if (box == kPressed && !shown) {
            box = kClosed;
            watchBox.stop();
            // Its window goes at once, as in the program's own event loop,
            // before the compositor's word that the keyboard left it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
    watchBox.start(1);
    // Help is the menu's third item.
    EXPECT_TRUE(SpaceOpensAMenuThat({"keyup", "space", "key", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return box == kClosed; }));
    ASSERT_TRUE(PumpUntil([&] { return strokeEnded; }));
    ASSERT_TRUE(strokeDone);
    ASSERT_TRUE(Active());
    ASSERT_EQ(CWnd::GetFocus(), button);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(testing::Message() << "stroke " << n);
        EXPECT_TRUE(SpaceOpensAMenuThat({"keyup", "space", "key", "Escape"}));
        ASSERT_TRUE(Active());
    }
}

// Once the pointer moves over the button of an open list, the list has the
// keys: a selection change by keyboard with the pointer outside the list is
// taken back, Return and Escape close it, and nothing else on the window
// changes.
TEST_F(NativeWaylandSeat, AnOpenListTakesUpReturnAndEscapeAndNothingOutsideItChanges) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Active());
    ASSERT_TRUE(FindSeatOffset());
    CComBoxBtn& slope = View()->GetOutputPage().m_cbHighSlope;
    CRect rc;
    slope.GetWindowRect(&rc);
    const QPoint over(rc.CenterPoint().x, rc.CenterPoint().y);
    QWidget* drop = WidgetOf(*slope.GetDropWnd());
    const CWnd* list = slope.GetDropWnd()->GetList();
    for (const char* key : {"Up", "Return", "Escape"}) {
        SCOPED_TRACE(key);
        clock->Advance(1000); // a press of its own, no double click
        ASSERT_TRUE(Seat({"mousemove", over, "click", "1"}));
        ASSERT_TRUE(PumpUntil([&] { return drop->isVisible(); }));
        ASSERT_TRUE(Seat({"mousemove", over + QPoint(1, 0)}));
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == list; }));
        const CString caption = slope.GetWindowText();
        const int entry = slope.GetCurSel();
        g_bOutChanged[g_nCurOutChannel] = 0;
        const QImage before = Render();
        ASSERT_TRUE(waylandtest::SeatInput({"key", key}));
        EXPECT_TRUE(PumpUntil([&] { return !drop->isVisible(); }));
        EXPECT_EQ(slope.GetWindowText(), caption);
        EXPECT_EQ(slope.GetCurSel(), entry);
        EXPECT_EQ(g_bOutChanged[g_nCurOutChannel], 0);
        EXPECT_TRUE(Render() == before) << "the window changed";
    }
}

// A click on another control while a drop-down list is open is that
// control's, as on X11, where the list takes no grab; one while a menu is
// open only ends the menu.  The compositor hands both clicks to the main
// window.
TEST_F(NativeWaylandSeat, AClickBesideAnOpenListActsThereAndBesideAMenuOnlyEndsTheMenu) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Active());
    ASSERT_TRUE(FindSeatOffset());
    const auto centre = [](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    };
    CDelayDlg& units = View()->GetOutputPage().m_delayPanel;
    CWnd* inch = units.GetDlgItem(2821);
    ASSERT_NE(inch, nullptr);
    ASSERT_EQ(units.GetUnitState(CDelayDlg::kMs), 1);
    {
        SCOPED_TRACE("a menu");
        CWnd* menuButton = View()->GetDlgItem(8801);
        ASSERT_NE(menuButton, nullptr);
        bool clicked = false;
        QTimer watch;
        OnceAMenuShows(watch, [&] { clicked = Seat({"mousemove", centre(*inch), "click", "1"}); });
        clock->Advance(1000);
        ASSERT_TRUE(Seat({"mousemove", centre(*menuButton), "click", "1"}));
        ASSERT_TRUE(PumpUntil([&] { return clicked && !QApplication::activePopupWidget(); }));
        // The compositor keeps the order of the input: once a later move is
        // seen, the click has been handled.
        CWnd& elsewhere = View()->GetOutputPage().m_cbHighSlope;
        ASSERT_TRUE(Seat({"mousemove", centre(elsewhere)}));
        ASSERT_TRUE(PumpUntil([&] { return platform::win::Input().mouseWindow == elsewhere.GetSafeHwnd(); }));
        EXPECT_EQ(units.GetUnitState(CDelayDlg::kInch), 0);
        EXPECT_EQ(units.GetUnitState(CDelayDlg::kMs), 1);
    }
    {
        SCOPED_TRACE("a list");
        CComBoxBtn& slope = View()->GetOutputPage().m_cbHighSlope;
        const CString caption = slope.GetWindowText();
        QWidget* drop = WidgetOf(*slope.GetDropWnd());
        clock->Advance(1000);
        ASSERT_TRUE(Seat({"mousemove", centre(slope), "click", "1"}));
        ASSERT_TRUE(PumpUntil([&] { return drop->isVisible() && drop->windowHandle()->isExposed(); }));
        CWnd* list = slope.GetDropWnd()->GetList();
        ASSERT_TRUE(Seat({"mousemove", centre(*list)}));
        ASSERT_TRUE(PumpUntil([&] { return platform::win::Input().mouseWindow == list->GetSafeHwnd(); }));
        clock->Advance(1000);
        ASSERT_TRUE(Seat({"mousemove", centre(*inch), "click", "1"}));
        EXPECT_TRUE(PumpUntil([&] { return units.GetUnitState(CDelayDlg::kInch) == 1; }));
        EXPECT_EQ(units.GetUnitState(CDelayDlg::kMs), 0);
        EXPECT_TRUE(PumpUntil([&] { return !drop->isVisible(); }));
        EXPECT_EQ(slope.GetWindowText(), caption);
    }
}

// The pointer's moves and presses over a window of the program, each move's
// place in that window's terms.
class PointerOver : public QObject {
public:
    explicit PointerOver(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~PointerOver() override { qApp->removeEventFilter(this); }
    int moves = 0;
    QPoint last;
    bool pressed = false;

private:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || (w != &m_window && !m_window.isAncestorOf(w)))
            return false;
        if (e->type() == QEvent::MouseMove) {
            ++moves;
            last = w->mapTo(&m_window, static_cast<QMouseEvent*>(e)->position().toPoint());
        }
        pressed = pressed || e->type() == QEvent::MouseButtonPress;
        return false;
    }
    QWidget& m_window;
};

// A press on a dialog's caption hands the move to the compositor: the dialog
// follows the pointer until the release.  Where the compositor put the
// dialog, and whether it went along, shows in the pointer's place in it as
// the dialog sees it.
TEST_F(NativeWaylandSeat, ADialogFollowsThePointerPressedOnItsCaption) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    bool ran = false;
    apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
        ran = true;
        // Ended whatever the checks find.
        struct End {
            CDialog& dialog;
            ~End() { dialog.EndDialog(IDCANCEL); }
        } const end{dialog};
        QWidget* widget = WidgetOf(dialog);
        ASSERT_TRUE(PumpUntil([&] {
            return widget->windowHandle() && widget->windowHandle()->isExposed() && widget->isActiveWindow();
        }));
        PointerOver pointer(*widget);
        const auto seat = [](QPoint p) {
            return waylandtest::SeatInput({"mousemove", QString::number(p.x()), QString::number(p.y())});
        };
        // The pointer's place in the dialog once it moved to `to`, a point
        // of the seat; none when it is not over the dialog.  Seen after a
        // move a step before it, a step apart: it is the move's own, not
        // what an earlier event said.
        const auto seenAt = [&](QPoint to) -> std::optional<QPoint> {
            const QPoint step(4, 2);
            const auto moveTo = [&](QPoint at) -> std::optional<QPoint> {
                const int before = pointer.moves;
                if (!seat(at) || !PumpUntil([&] { return pointer.moves > before; }, 5000))
                    return std::nullopt;
                return pointer.last;
            };
            for (int round = 0; round < 4; ++round) {
                const std::optional<QPoint> a = moveTo(to - step), b = moveTo(to);
                if (!a || !b)
                    return std::nullopt;
                if (*b - *a == step)
                    return b;
            }
            return std::nullopt;
        };
        // The compositor places a dialog where it likes: the pointer goes
        // over the screen by steps less than the dialog's size until a move
        // reaches the dialog.
        const QSize output(1280, 800);
        const QPoint step(widget->width() * 3 / 4, widget->height() * 3 / 4);
        std::optional<QPoint> over;
        for (int y = step.y() / 2; y < output.height() && !over; y += step.y())
            for (int x = step.x() / 2; x < output.width() && !over; x += step.x()) {
                const int before = pointer.moves;
                ASSERT_TRUE(seat({x, y}));
                if (PumpUntil([&] { return pointer.moves > before; }, 300))
                    over = QPoint(x, y);
            }
        ASSERT_TRUE(over) << "the pointer never reached the dialog";
        std::optional<QPoint> seen = seenAt(*over);
        ASSERT_TRUE(seen);
        CRect outer, client;
        dialog.GetWindowRect(&outer);
        dialog.GetClientRect(&client);
        dialog.ClientToScreen(&client);
        // Left of the caption's middle, clear of the close box.
        const QPoint grip((client.left - outer.left) + client.Width() / 3, (client.top - outer.top) / 2);
        ASSERT_TRUE(platform::win::OnDrawnCaption(*Window::From(dialog.GetSafeHwnd()), grip));
        const QPoint caption = *over - *seen + grip;
        ASSERT_EQ(seenAt(caption), grip);

        ASSERT_TRUE(waylandtest::SeatInput({"mousedown", "1"}));
        // The dialog took the press, and asked the compositor for the move.
        ASSERT_TRUE(PumpUntil([&] { return pointer.pressed; }));
        // Towards the middle of the screen, which holds it whole.
        const QPoint by(caption.x() < output.width() / 2 ? 120 : -120,
                        caption.y() < output.height() / 2 ? 60 : -60);
        for (int part = 1; part <= 6; ++part)
            ASSERT_TRUE(seat(caption + by * part / 6));
        ASSERT_TRUE(waylandtest::SeatInput({"mouseup", "1"}));
        // Beside where it was dropped, the pointer is beside the grip if
        // the dialog went along, far from it if it stayed.
        const QPoint nudge(3, 2);
        seen = seenAt(caption + by + nudge);
        ASSERT_TRUE(seen) << "the pointer is not over the dialog where it was dropped: it stayed";
        EXPECT_EQ(*seen, grip + nudge) << "the dialog did not follow the pointer";
    });
    View()->SendMessage(WM_COMMAND, 731, 0);
    EXPECT_TRUE(ran);
}

TEST_F(NativeWayland, ADropDownListIsAPopupOfTheMainWindowBelowItsButtonClosedByAPickOrByTheCompositor) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    CComBoxBtn& source = View()->GetSourceList();
    CRect rc;
    source.GetWindowRect(&rc);
    for (const bool endedByCompositor : {false, true}) {
        SCOPED_TRACE(endedByCompositor ? "ended by the compositor" : "closed by a pick");
        // Past the double-click time, so that each press is a press of its own.
        clock->Advance(1000);
        apptest::ClickAt(source, QPoint(rc.Width() / 2, rc.Height() / 2));
        QWidget* drop = WidgetOf(*source.GetDropWnd());
        ASSERT_TRUE(PumpUntil([&] { return drop->isVisible() && drop->windowHandle(); }));
        EXPECT_THAT(drop->windowHandle()->type(), AnyOf(Qt::Popup, Qt::ToolTip));
        EXPECT_EQ(drop->windowHandle()->transientParent(), MainSurface());
        CRect popup;
        source.GetDropWnd()->GetWindowRect(&popup);
        EXPECT_EQ(popup.top, rc.bottom - 1);
        EXPECT_EQ(PlaceIn(*drop, *Main()), InMain(QPoint(popup.left, popup.top)));
        clock->Advance(1000);
        if (endedByCompositor) {
            drop->windowHandle()->close(); // as Qt answers the compositor's popup_done
        } else {
            CDropListBox& list = *source.GetDropWnd()->GetList();
            const int row = (source.GetCurSel() + 1) % list.GetCount();
            const QPoint at(10, row * list.GetItemHeight(0) + list.GetItemHeight(0) / 2);
            apptest::ClickAt(list, at);
            EXPECT_TRUE(PumpUntil([&] { return source.GetCurSel() == row; }));
        }
        EXPECT_TRUE(PumpUntil([&] { return !drop->isVisible(); }));
        EXPECT_FALSE(source.GetDropWnd()->IsWindowVisible());
    }
}

// The compositor gives a popup no title bar: the caption the notice shows
// is the one the program draws around its client area.
TEST_F(NativeWayland, TheTransferNoticeIsAPopupOverTheMainWindowWithTheProgramsCaption) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    CDisplayDlg::ShowTransferPopup(0);
    ASSERT_NE(g_pDisplayDlg, nullptr);
    QWidget* notice = WidgetOf(*g_pDisplayDlg);
    ASSERT_TRUE(PumpUntil([&] { return notice->isVisible() && notice->windowHandle(); }));
    EXPECT_THAT(notice->windowHandle()->type(), AnyOf(Qt::Popup, Qt::ToolTip));
    EXPECT_TRUE(notice->windowHandle()->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(notice->windowHandle()->transientParent(), MainSurface());
    const QRect over = Main()->rect();
    const QRect placed(PlaceIn(*notice, *Main()), notice->size());
    EXPECT_TRUE(over.contains(placed)) << placed.x() << "," << placed.y();
    CRect outer, client;
    g_pDisplayDlg->GetWindowRect(&outer);
    g_pDisplayDlg->GetClientRect(&client);
    g_pDisplayDlg->ClientToScreen(&client);
    EXPECT_EQ(notice->size(), QSize(outer.Width(), outer.Height()));
    EXPECT_EQ(apptest::CaptionFault(
                  notice->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  QRect(client.left - outer.left, client.top - outer.top, client.Width(), client.Height()),
                  "Data transmission"),
              "");
    EXPECT_FALSE(View()->IsWindowEnabled());
    CDisplayDlg::CloseTransferPopup();
    EXPECT_TRUE(PumpUntil([&] { return !notice->isVisible(); }));
    EXPECT_TRUE(View()->IsWindowEnabled());
}

// The compositor leaves a window's frame to the toolkit, whose frame has a
// minimise and a maximise box besides the close box.  A dialog's caption
// offers the close box alone: the Qt window shows no frame of Qt's, only the
// one the program's sizes include, whose caption shows the dialog's text and
// nothing but its shade up to the close box.  A click on the caption leaves
// the dialog as it was; one on the close box closes it.
TEST_F(NativeWayland, ADialogsCaptionOffersItsCloseBoxAlone) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    for (const UINT command : {731u, 727u, UINT(apptest::kLoadMachinePresetItem)}) {
        SCOPED_TRACE(command);
        bool ran = false;
        QTimer stillOpen;
        stillOpen.setSingleShot(true);
        apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
            ran = true;
            // Closed in the end whatever the checks find; the close the box
            // asks for comes once the dialog's loop runs again.
            QObject::connect(&stillOpen, &QTimer::timeout, [&dialog] {
                ADD_FAILURE() << "the close box did not close the dialog";
                dialog.EndDialog(IDCANCEL);
            });
            stillOpen.start(30000);
            QWidget* widget = WidgetOf(dialog);
            ASSERT_TRUE(
                PumpUntil([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
            EXPECT_TRUE(widget->windowHandle()->flags() & Qt::FramelessWindowHint) << "Qt frames the dialog";
            CRect outer, client;
            dialog.GetWindowRect(&outer);
            dialog.GetClientRect(&client);
            dialog.ClientToScreen(&client);
            EXPECT_EQ(widget->size(), QSize(outer.Width(), outer.Height()));
            const int side = client.left - outer.left;
            const QRect bar(side, side, outer.Width() - 2 * side, client.top - outer.top - 1 - side);
            ASSERT_GT(bar.height(), 10);
            const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            picture.save(QDir(QCoreApplication::applicationDirPath() + "/..")
                             .absoluteFilePath(QString("wayland_dialog_%1.png").arg(command)));
            // The close box: something drawn on the caption's shade, within
            // the bar's last 20 pixels.
            const QRect closeBox(bar.right() - 19, bar.top(), 20, bar.height());
            const auto plain = [&](int x) {
                for (int y = bar.top() + 1; y <= bar.bottom(); ++y)
                    if (picture.pixel(x, y) != picture.pixel(x, bar.top()))
                        return false;
                return true;
            };
            int drawn = 0;
            for (int x = closeBox.left(); x <= closeBox.right(); ++x)
                drawn += plain(x) ? 0 : 1;
            EXPECT_GT(drawn, 8) << "no close box";
            const QRect text = apptest::InkBox(picture, bar.adjusted(0, 0, -closeBox.width(), 0));
            const int from = text.isEmpty() ? bar.left() : text.right() + 2;
            for (int x = from; x < closeBox.left(); ++x)
                ASSERT_TRUE(plain(x)) << "something drawn on the caption at " << x;
            const CString caption = dialog.GetWindowText();
            if (!caption.empty()) {
                EXPECT_EQ(apptest::CaptionFault(
                              picture.copy(0, 0, picture.width() - closeBox.width(), picture.height()),
                              QRect(side, client.top - outer.top, client.Width(), client.Height()),
                              QString::fromStdString(caption)),
                          "");
            }
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(from + 4, bar.center().y()));
            EXPECT_EQ(CDialog::ActiveModal(), &dialog);
            EXPECT_TRUE(widget->isVisible() && !widget->isMinimized() && !widget->isMaximized());
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                              QPoint(bar.right() - 9, bar.center().y()));
        });
        View()->SendMessage(WM_COMMAND, command, 0);
        stillOpen.stop();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(app->m_pMainWnd->IsWindowEnabled());
    }
}

// The caption's colours as drawn now: the shade at the bar's left end,
// where no text is.  A window without a frame of the layer's has none.
std::optional<QRgb> CaptionShade(const CWnd& wnd) {
    QWidget* widget = WidgetOf(wnd);
    if (!widget)
        return std::nullopt;
    CRect outer, client;
    wnd.GetWindowRect(&outer);
    wnd.GetClientRect(&client);
    wnd.ClientToScreen(&client);
    const int side = client.left - outer.left;
    if (client.top - outer.top - side < 10)
        return std::nullopt;
    return widget->grab().toImage().pixel(side, side) & 0xFFFFFF;
}

constexpr QRgb kActive = 0x0A246A;   // the classic scheme's active caption
constexpr QRgb kInactive = 0x808080; // and inactive one

// The layer draws the frames, so the captions show which window holds the
// keys, as a desktop's frames do: the preset dialog's is active until the
// name prompt opens over it, the prompt's while it holds the keys and not
// once another application's window took them; the preset dialog's is
// active again after the prompt.
TEST_F(NativeWaylandSeat, OnlyTheWindowThatHoldsTheKeysShowsAnActiveCaption) {
    KT_NEED_SEAT();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    const auto shows = [](const CWnd& wnd, QRgb shade) {
        return PumpUntil([&] { return CaptionShade(wnd) == shade; }, 20000);
    };
    const auto active = [](const CWnd& wnd) {
        return PumpUntil([&] { return WidgetOf(wnd) && WidgetOf(wnd)->isActiveWindow(); }, 20000);
    };
    bool prompted = false;
    bool after = false;
    apptest::WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
        ASSERT_TRUE(active(presets)) << "the compositor activates no window";
        EXPECT_TRUE(shows(presets, kActive));
        CRect cell;
        ASSERT_TRUE(presets.m_grid.GetCellRect(2, 1, &cell));
        apptest::ClickAt(presets.m_grid, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
        apptest::WhenOpen<CSaveDlg>([&](CSaveDlg& prompt) {
            prompted = true;
            EXPECT_TRUE(active(prompt));
            EXPECT_TRUE(shows(prompt, kActive)) << "the prompt with the keys";
            EXPECT_TRUE(shows(presets, kInactive)) << "the preset dialog behind the prompt";
            {
                QWidget other;
                other.setWindowTitle("another application");
                other.resize(200, 100);
                other.show();
                EXPECT_TRUE(PumpUntil([&] { return other.isActiveWindow(); }, 20000));
                EXPECT_TRUE(shows(prompt, kInactive)) << "the prompt that lost the keys";
                EXPECT_TRUE(shows(presets, kInactive));
            }
            prompt.EndDialog(IDCANCEL);
        });
        presets.SendMessage(WM_COMMAND, MAKEWPARAM(2727, BN_CLICKED), 0);
        after = active(presets) && shows(presets, kActive);
        presets.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(721, BN_CLICKED), 0);
    EXPECT_TRUE(prompted);
    EXPECT_TRUE(after) << "the preset dialog after the prompt";
}

// During a recall the notice disables the preset dialog, which stands over
// the main window: it is a popup of the dialog, which the compositor stacks
// above the dialog, at the place the program gave it.  Once hidden it
// belongs to the main window again, and shows over it when no dialog is open.
TEST_F(NativeWayland, TheNoticeOfARecallIsAPopupOfThePresetDialogItDisables) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    QWidget* notice = WidgetOf(*g_pDisplayDlg);
    const auto placeOver = [](const CWnd& shown, const CWnd& over) {
        CRect a, b;
        shown.GetWindowRect(&a);
        over.GetWindowRect(&b);
        return QPoint(a.left - b.left, a.top - b.top);
    };
    bool ran = false;
    apptest::WhenOpen<CProgramDlg>([&](CProgramDlg& presets) {
        ran = true;
        QWidget* dialog = WidgetOf(presets);
        ASSERT_TRUE(PumpUntil([&] { return dialog->isVisible() && dialog->windowHandle(); }));
        CDisplayDlg::ShowTransferPopup(1);
        EXPECT_TRUE(PumpUntil([&] { return notice->isVisible() && notice->windowHandle(); }));
        EXPECT_FALSE(presets.IsWindowEnabled());
        EXPECT_EQ(notice->windowHandle()->transientParent(), dialog->windowHandle());
        EXPECT_EQ(PlaceIn(*notice, *dialog), placeOver(*g_pDisplayDlg, presets));
        CDisplayDlg::CloseTransferPopup();
        EXPECT_TRUE(PumpUntil([&] { return !notice->isVisible(); }));
        EXPECT_TRUE(presets.IsWindowEnabled());
        presets.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, apptest::kLoadMachinePresetItem, 0);
    ASSERT_TRUE(ran);
    CDisplayDlg::ShowTransferPopup(0);
    ASSERT_TRUE(PumpUntil([&] { return notice->isVisible() && notice->windowHandle(); }));
    EXPECT_EQ(notice->windowHandle()->transientParent(), MainSurface());
    EXPECT_EQ(PlaceIn(*notice, *Main()), placeOver(*g_pDisplayDlg, *app->m_pMainWnd));
    CDisplayDlg::CloseTransferPopup();
    EXPECT_TRUE(PumpUntil([&] { return !notice->isVisible(); }));
}

// What a modal dialog was while it ran, and what became of it after the
// compositor answered a maximise request (the title bar's box asks at once).
struct SeenDialog {
    bool seen = false;
    CString caption;
    Qt::WindowType type = Qt::Widget;
    Qt::WindowFlags flags;
    bool belongsToMain = false;
    bool mainDisabled = false;
    bool backToItsSize = false;
    std::string last; // what the dialog was when it was last looked at
};

TEST_F(NativeWayland, DialogsBelongToTheMainWindowAndSurviveAMaximiseRequest) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Shown());
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.id);
        SeenDialog seen;
        auto* timer = new QTimer;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool asked = false;
        QObject::connect(timer, &QTimer::timeout, [&, timer, giveUp] {
            CDialog* dialog = CDialog::ActiveModal();
            const bool late = std::chrono::steady_clock::now() > giveUp;
            if (!dialog) {
                if (late) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            QWidget* widget = WidgetOf(*dialog);
            QWindow* surface = widget ? widget->windowHandle() : nullptr;
            if (!surface || !widget->isVisible())
                return;
            if (!seen.seen) {
                seen.seen = true;
                seen.caption = dialog->GetWindowText();
                seen.type = surface->type();
                seen.flags = surface->flags();
                seen.belongsToMain = surface->transientParent() == MainSurface();
                seen.mainDisabled = !app->m_pMainWnd->IsWindowEnabled();
                surface->setWindowStates(Qt::WindowMaximized);
                asked = true;
                return;
            }
            // The frame the layer draws is part of the Qt window.
            CRect outer;
            dialog->GetWindowRect(&outer);
            const QSize size(outer.Width(), outer.Height());
            const bool normal = surface->windowStates() == Qt::WindowNoState && widget->size() == size;
            seen.last = "states " + std::to_string(int(surface->windowStates())) + ", size " +
                        std::to_string(widget->width()) + "x" + std::to_string(widget->height()) +
                        ", its size " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            if (!normal && !late)
                return;
            seen.backToItsSize = normal;
            timer->stop();
            timer->deleteLater();
            dialog->EndDialog(IDCANCEL);
        });
        timer->start(1);
        ASSERT_TRUE(Open(c));
        ASSERT_TRUE(PumpUntil([&] { return !CDialog::ActiveModal() && seen.seen; }, 90000));
        EXPECT_TRUE(asked);
        if (*c.caption) {
            EXPECT_EQ(seen.caption, c.caption);
        }
        EXPECT_EQ(seen.type, Qt::Dialog);
        EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(seen.belongsToMain);
        EXPECT_TRUE(seen.mainDisabled);
        EXPECT_TRUE(seen.backToItsSize) << seen.last;
        EXPECT_TRUE(app->m_pMainWnd->IsWindowEnabled());
    }
}

// A compositor that refuses what a client sent ends its connection, and Qt
// ends the process at once: no failure of the test's own says where.  While
// one is held, such an end first names the step it came in.
class ConnectionLossNote {
public:
    explicit ConnectionLossNote(std::string step) : m_previous(qInstallMessageHandler(&Note)) {
        s_step = std::move(step);
        s_previous = m_previous;
        s_told = false;
    }
    ~ConnectionLossNote() {
        qInstallMessageHandler(m_previous);
        s_step.clear();
    }
    ConnectionLossNote(const ConnectionLossNote&) = delete;
    ConnectionLossNote& operator=(const ConnectionLossNote&) = delete;

private:
    static void Note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains("Wayland connection") && !std::exchange(s_told, true))
            std::fprintf(stderr, "The compositor ended the connection during: %s\n", s_step.c_str());
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline std::string s_step;
    static inline QtMessageHandler s_previous = nullptr;
    static inline bool s_told = false;
    QtMessageHandler m_previous;
};

// The compositor stopped while held, as a loaded machine holds it off: the
// frame callbacks it owes come late, and Qt takes the program's windows for
// out of sight meanwhile.  Input sent to its seat waits for it.
class CompositorHeld {
public:
    CompositorHeld() : m_pid(pid_t(waylandtest::Compositor().pid)) {
        m_held = m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0;
    }
    ~CompositorHeld() {
        if (m_held)
            ::kill(m_pid, SIGCONT);
    }
    CompositorHeld(const CompositorHeld&) = delete;
    CompositorHeld& operator=(const CompositorHeld&) = delete;
    bool Held() const { return m_held; }

private:
    pid_t m_pid;
    bool m_held = false;
};

// How the compositor answers the windows' pictures while a state's key is
// pressed: at once, or only once Qt has given up waiting for its answer.
enum class Frames { kAtOnce, kLate };

// What the compositor gave a top-level window of the program, as it came:
// the states (and every one seen), and the size that came with them.
class GivenStates : public QObject {
public:
    explicit GivenStates(QWindow& window) : m_window(&window) { window.installEventFilter(this); }
    ~GivenStates() override {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool Saw(Qt::WindowState state) const { return seen & state; }

    Qt::WindowStates states = Qt::WindowNoState;
    Qt::WindowStates seen = Qt::WindowNoState;
    QSize size;
    int keys = 0; // presses of Shift that reached the window

private:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!m_window || !e->spontaneous())
            return false;
        if (e->type() == QEvent::WindowStateChange) {
            states = m_window->windowStates();
            seen |= states;
        } else if (e->type() == QEvent::Resize) {
            size = static_cast<QResizeEvent*>(e)->size();
        } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) {
            ++keys;
        }
        return false;
    }
    QPointer<QWindow> m_window;
};

std::string SizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Weston's own key bindings, pressed through its seat on the window that
// holds the keys, with its default renderer.  Its maximise binds a window to
// the size it gives with the state from the window's next picture on, a
// window of the program's included: the window takes it, draws its face
// beyond its picture, asks to leave the state and comes back as it was.
// Its full screen lets a window keep a smaller size, shown in the middle:
// the window keeps its own where it fits, takes the keys meanwhile, and the
// next press brings it back as it was.  The program lives on throughout: a
// picture the compositor does not accept ends its connection.
class NativeWaylandDesktopKeys : public NativeWaylandSeat {
protected:
    void SetUp() override {
        NativeWaylandSeat::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        KT_NEED_SEAT();
        if (waylandtest::Compositor().pixman)
            GTEST_SKIP() << "weston's default renderer did not start";
    }

    // What the compositor does at its keys, bounded far above a loaded
    // machine's answer.
    static bool Until(const std::function<bool()>& done) { return PumpUntil(done, 60000); }
    static QImage Picture(QWidget& window) {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What the window is now, for a failure's message.
    static std::string Now(QWidget& window, const GivenStates& given) {
        return "states given " + std::to_string(int(given.states)) + ", asked " +
               std::to_string(int(window.windowHandle()->windowStates())) + ", size " +
               SizeText(window.size()) + ", given " + SizeText(given.size);
    }
    // Both keys on `window`, which holds the keys; `name` names its pictures.
    // `keys` pressed for the compositor on `window`.  With late frames the
    // window draws a picture the compositor is held from answering, until Qt
    // takes the window for out of sight; the compositor, let go, answers the
    // keys with their state before that picture.
    static ::testing::AssertionResult PressForState(QWidget& window, const char* keys, Frames frames) {
        if (frames == Frames::kAtOnce)
            return ::testing::AssertionResult(waylandtest::SeatInput({"key", keys}));
        const CompositorHeld held;
        if (!held.Held())
            return ::testing::AssertionFailure() << "the compositor could not be held";
        // A picture of the whole window: the children cover it, and one
        // drawn of the window alone may leave nothing to send.
        window.update();
        for (QWidget* child : window.findChildren<QWidget*>())
            child->update();
        QEvent now(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &now);
        if (!Until([&] { return !window.windowHandle()->isExposed(); }))
            return ::testing::AssertionFailure() << "the window stayed in sight with no frame answered";
        if (!waylandtest::SeatInput({"key", keys}))
            return ::testing::AssertionFailure() << "xdotool failed";
        return ::testing::AssertionSuccess();
    }
    void PressMaximiseAndFullScreen(QWidget& window, const std::string& name, Frames frames) {
        ASSERT_TRUE(Until([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); }))
            << name << " does not hold the keys";
        const QSize own = window.size();
        const QImage before = Picture(window);
        const auto backAsBefore = [&](const GivenStates& given) {
            EXPECT_TRUE(Until([&] {
                return given.states == Qt::WindowNoState &&
                       window.windowHandle()->windowStates() == Qt::WindowNoState && window.size() == own;
            })) << Now(window, given)
                << ", its own " << SizeText(own);
            if (!Until([&] { return Picture(window) == before; })) {
                SavePng(before, ("wayland_before_" + name).c_str());
                SavePng(Picture(window), ("wayland_after_" + name).c_str());
                ADD_FAILURE() << "not drawn whole again: wayland_before_" << name << ".png, wayland_after_"
                              << name << ".png";
            }
        };
        {
            SCOPED_TRACE("maximise");
            const ConnectionLossNote note(name + ", maximise");
            GivenStates given(*window.windowHandle());
            ASSERT_TRUE(PressForState(window, "super+shift+m", frames));
            ASSERT_TRUE(Until([&] { return given.Saw(Qt::WindowMaximized); })) << "weston did not maximise";
            backAsBefore(given);
        }
        {
            SCOPED_TRACE("full screen");
            const ConnectionLossNote note(name + ", full screen");
            GivenStates given(*window.windowHandle());
            ASSERT_TRUE(PressForState(window, "super+shift+f", frames));
            ASSERT_TRUE(Until([&] { return given.Saw(Qt::WindowFullScreen); }))
                << "weston gave no full screen";
            const bool fits = own.width() <= given.size.width() && own.height() <= given.size.height();
            EXPECT_TRUE(Until([&] {
                return given.states == Qt::WindowFullScreen && window.size() == (fits ? own : given.size);
            })) << Now(window, given)
                << ", its own " << SizeText(own);
            const QImage shown = Picture(window);
            SavePng(shown, ("wayland_full_screen_" + name).c_str());
            // Below its own picture, where the size given reaches further.
            const qreal ratio = shown.devicePixelRatio();
            if (window.height() > own.height()) {
                EXPECT_EQ(shown.pixel(0, int(own.height() * ratio)) & 0xFFFFFF,
                          platform::gdi::ToQColor(GetSysColor(COLOR_3DFACE)).rgb() & 0xFFFFFF)
                    << "not the window's face beyond its picture";
            }
            ASSERT_TRUE(waylandtest::SeatInput({"key", "shift"}));
            EXPECT_TRUE(Until([&] { return given.keys > 0; })) << "no key reaches the window";
            // Weston's own way back, answered at once: held, weston may take
            // the key before the picture that took the state, and drop it.
            ASSERT_TRUE(waylandtest::SeatInput({"key", "super+shift+f"}));
            backAsBefore(given);
        }
    }
    void MainWindowAndDialog(Frames frames = Frames::kAtOnce) {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Shown());
        ASSERT_TRUE(Active());
        const std::string scale = "x" + std::to_string(waylandtest::Compositor().scale);
        {
            SCOPED_TRACE("the main window");
            PressMaximiseAndFullScreen(*Main(), "main_" + scale, frames);
        }
        {
            SCOPED_TRACE("the main window under the transfer notice");
            CDisplayDlg::ShowTransferPopup(0);
            QWidget* notice = WidgetOf(*g_pDisplayDlg);
            ASSERT_TRUE(Until([&] { return notice->isVisible() && notice->windowHandle()->isExposed(); }));
            PressMaximiseAndFullScreen(*Main(), "main_transfer_" + scale, frames);
            EXPECT_TRUE(notice->isVisible());
            CDisplayDlg::CloseTransferPopup();
            EXPECT_TRUE(Until([&] { return !notice->isVisible(); }));
        }
        bool ran = false;
        apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
            ran = true;
            SCOPED_TRACE("the About box");
            PressMaximiseAndFullScreen(*WidgetOf(dialog), "about_" + scale, frames);
            dialog.EndDialog(IDCANCEL);
        });
        View()->SendMessage(WM_COMMAND, 731, 0);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(app->m_pMainWnd->IsWindowEnabled());
    }

    // The maximise key twice in quick succession on `window`, which holds
    // the keys, `rounds` times: the compositor's second answer may cross the
    // window's way back from the first.  Each round ends with the window back
    // as it was.
    // Weston takes both presses before the window's answer to the first as
    // a maximise taken back, and gives no state at all; some rounds must
    // give one.
    void PressMaximiseTwice(QWidget& window, const std::string& name, int rounds) {
        ASSERT_TRUE(Until([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); }))
            << name << " does not hold the keys";
        const QSize own = window.size();
        int maximised = 0;
        for (int round = 1; round <= rounds; ++round) {
            const std::string step = name + ", round " + std::to_string(round);
            SCOPED_TRACE(step);
            const ConnectionLossNote note(step);
            GivenStates given(*window.windowHandle());
            // A person's two presses come at any distance: the rounds go
            // through a span of them.
            const QString apart = QString::number(round * 7 % 120);
            ASSERT_TRUE(waylandtest::SeatInput({"key", "--delay", apart, "super+shift+m", "super+shift+m"}));
            // A key after them: once it reached the window, weston has
            // answered both.
            ASSERT_TRUE(waylandtest::SeatInput({"key", "shift"}));
            ASSERT_TRUE(Until([&] { return given.keys > 0; })) << "no key reaches the window";
            ASSERT_TRUE(Until([&] {
                return given.states == Qt::WindowNoState &&
                       window.windowHandle()->windowStates() == Qt::WindowNoState && window.size() == own;
            })) << Now(window, given)
                << ", its own " << SizeText(own);
            maximised += given.Saw(Qt::WindowMaximized) ? 1 : 0;
        }
        EXPECT_GT(maximised, 0) << "weston maximised " << name << " in no round";
    }
    void MaximiseTwiceOnEachWindow() {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Shown());
        ASSERT_TRUE(Active());
        constexpr int kRounds = 40;
        {
            SCOPED_TRACE("the main window");
            PressMaximiseTwice(*Main(), "the main window", kRounds);
        }
        for (const DialogCase& c : kDialogs) {
            SCOPED_TRACE(c.id);
            bool ran = false;
            apptest::WhenOpen<CDialog>([&](CDialog& dialog) {
                ran = true;
                PressMaximiseTwice(*WidgetOf(dialog), "dialog " + std::to_string(c.id), kRounds);
                dialog.EndDialog(IDCANCEL);
            });
            ASSERT_TRUE(Open(c));
            EXPECT_TRUE(ran);
            ASSERT_TRUE(Until([] { return !CDialog::ActiveModal(); }));
        }
    }
};

// The pointer's moves the program has seen, in any of its windows.
class MovesSeen : public QObject {
public:
    MovesSeen() { qApp->installEventFilter(this); }
    ~MovesSeen() override { qApp->removeEventFilter(this); }
    int count = 0;

private:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseMove && e->spontaneous() && o->isWidgetType())
            ++count;
        return false;
    }
};

// Weston's resize binding: Super+Shift and a drag from inside the main
// window's lower right quarter, outwards.  The window keeps its size; weston
// sends the size it dragged to again with each click after, a size the
// window does not take.  Each list and menu of the main window opened by a
// click stays up after it, as before the drag.
class NativeWaylandResizeBinding : public NativeWaylandDesktopKeys {
protected:
    // Whether what `up` tells of is still up once the compositor has
    // answered all the input so far: the pointer moves a little, and the
    // program sees the move.
    bool StaysUp(const std::function<bool()>& up) {
        MovesSeen moves;
        if (!waylandtest::SeatInput({"mousemove_relative", "--", "1", "1"}))
            return false;
        EXPECT_TRUE(Until([&] { return moves.count > 0; })) << "the pointer's move never reached the program";
        return up();
    }
    static QPoint Centre(const CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    }
    void Drag() {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Shown());
        ASSERT_TRUE(Active());
        ASSERT_TRUE(FindSeatOffset()) << "the pointer's place in the program never settled";
        const QSize own = Main()->size();
        CRect main;
        app->m_pMainWnd->GetWindowRect(&main);
        const QPoint from(main.right - main.Width() / 5, main.bottom - main.Height() / 5);
        const QPoint by(150, 100);
        ASSERT_TRUE(Seat({"mousemove", from, "keydown", "super", "keydown", "shift", "mousedown", "1"}));
        for (int part = 1; part <= 4; ++part)
            ASSERT_TRUE(Seat({"mousemove", from + by * part / 4}));
        ASSERT_TRUE(waylandtest::SeatInput({"mouseup", "1", "keyup", "shift", "keyup", "super"}));
        ASSERT_TRUE(Until([&] { return Main()->size() == own; }))
            << "the main window stays " << SizeText(Main()->size()) << ", its own " << SizeText(own);
        SavePng(Picture(*Main()),
                ("wayland_after_resize_drag_x" + std::to_string(waylandtest::Compositor().scale)).c_str());
    }
    void OpenTheLists() {
        ASSERT_NE(View(), nullptr) << "the main window is gone";
        COutputDlg& output = View()->GetOutputPage();
        const std::pair<const char*, CComBoxBtn*> lists[] = {
            {"the source list", &View()->GetSourceList()},
            {"the high-pass type list", &output.m_cbHighFamily},
            {"the high-pass slope list", &output.m_cbHighSlope},
            {"the low-pass type list", &output.m_cbLowFamily},
            {"the low-pass slope list", &output.m_cbLowSlope}};
        for (const auto& [name, list] : lists) {
            for (int opening = 1; opening <= 2; ++opening) {
                SCOPED_TRACE("opening " + std::to_string(opening) + " of " + name);
                clock->Advance(1000); // a press of its own, no double click
                ASSERT_NE(list->GetDropWnd(), nullptr);
                QWidget* drop = WidgetOf(*list->GetDropWnd());
                ASSERT_NE(drop, nullptr) << "the list has no window";
                ASSERT_TRUE(Seat({"mousemove", Centre(*list), "click", "1"}));
                ASSERT_TRUE(Until([&] { return drop->isVisible() && drop->windowHandle()->isExposed(); }))
                    << "no list opened";
                EXPECT_TRUE(StaysUp([&] { return drop->isVisible(); }))
                    << "the list ended after the click that opened it";
                ASSERT_TRUE(waylandtest::SeatInput({"key", "Escape"}));
                EXPECT_TRUE(Until([&] { return !drop->isVisible(); })) << "the list stays open at Escape";
            }
        }
    }
    // The menu of the button `id` runs its own loop inside the test's wait:
    // the steps in it go by a timer, and one left open a minute is closed
    // here, for the wait to end and fail.
    void OpenTheMenuOf(UINT id, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_NE(View(), nullptr) << "the main window is gone";
        CWnd* button = View()->GetDlgItem(int(id));
        ASSERT_NE(button, nullptr);
        using Clock = std::chrono::steady_clock;
        enum { kOpening, kMoved, kJudged } step = kOpening;
        bool opened = false;
        bool stayed = false;
        QMenu* shown = nullptr;
        QPoint place;
        auto since = Clock::now();
        MovesSeen moves;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            opened = opened || open;
            if (step == kOpening && open && open->windowHandle() && open->windowHandle()->isExposed()) {
                step = kMoved;
                shown = open;
                place = Main() ? PlaceIn(*open, *Main()) : QPoint(-1, -1);
                moves.count = 0;
                since = Clock::now();
                EXPECT_TRUE(waylandtest::SeatInput({"mousemove_relative", "--", "1", "1"}));
            } else if (step == kMoved && moves.count > 0) {
                step = kJudged;
                stayed = open == shown;
                if (open) {
                    EXPECT_TRUE(waylandtest::SeatInput({"key", "Escape"}));
                }
            } else if (open && Clock::now() - since > std::chrono::minutes(1)) {
                watch.stop();
                open->close();
            }
        });
        watch.start(1);
        clock->Advance(1000);
        ASSERT_TRUE(Seat({"mousemove", Centre(*button), "click", "1"}));
        const bool ended = Until([&] {
            const bool up = QApplication::activePopupWidget() != nullptr;
            return (step == kJudged && !up) || (step != kJudged && opened && !up);
        });
        watch.stop();
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        ASSERT_TRUE(opened) << "no menu opened at the click";
        ASSERT_EQ(step, kJudged) << (step == kOpening ? "the menu ended before it showed"
                                                      : "the menu ended before the pointer's next move");
        EXPECT_TRUE(stayed) << "the menu ended after the click that opened it";
        EXPECT_TRUE(ended) << "the menu stays open at Escape";
        CRect rc;
        button->GetWindowRect(&rc);
        EXPECT_EQ(place, InMain(QPoint(rc.left, rc.bottom + 2))) << "the menu opened away from its button";
    }
    void DragThenOpenTheListsAndMenus() {
        ASSERT_NO_FATAL_FAILURE(Drag());
        ASSERT_NO_FATAL_FAILURE(OpenTheLists());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opening " + std::to_string(opening));
            ASSERT_NO_FATAL_FAILURE(OpenTheMenuOf(apptest::kPresetMenuButton, "PRESET"));
            ASSERT_NO_FATAL_FAILURE(OpenTheMenuOf(8802, "SYSTEM"));
        }
    }
};

class NativeWaylandResizeBindingAtScaleTwo : public NativeWaylandResizeBinding {};

TEST_F(NativeWaylandResizeBinding, TheListsAndMenusStayUpAfterTheDrag) {
    DragThenOpenTheListsAndMenus();
}

TEST_F(NativeWaylandResizeBindingAtScaleTwo, TheListsAndMenusStayUpAfterTheDrag) {
    DragThenOpenTheListsAndMenus();
}

class NativeWaylandDesktopKeysAtScaleTwo : public NativeWaylandDesktopKeys {};

// Qt's file dialog closed at Escape's press: the compositor sends the key's
// release to no window of the program, the dialog's surface being gone.  The
// key is up all the same, and the first Escape in the next menu closes it.
class NativeWaylandDesktopEscape : public NativeWaylandDesktopKeys {
protected:
    void EscapeAfterTheFileDialog() {
        using Clock = std::chrono::steady_clock;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Shown());
        ASSERT_TRUE(Active());
        ASSERT_TRUE(FindSeatOffset()) << "the pointer's moves never showed where the screen lies";
        // The dialog and the menu run their own loops inside the test's
        // waits: the steps in them go by a timer, and one left open a
        // minute is closed here, for the wait to end and fail.
        const auto fileDialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
        enum { kOpening, kEscaped, kClosed } dialog = kOpening;
        auto since = Clock::now();
        QTimer watchDialog;
        QObject::connect(&watchDialog, &QTimer::timeout, [&] {
            QFileDialog* d = fileDialog();
            if (dialog == kOpening && d && d->windowHandle() && d->windowHandle()->isExposed() &&
                d->isActiveWindow()) {
                dialog = kEscaped;
                since = Clock::now();
                EXPECT_TRUE(waylandtest::SeatInput({"keydown", "Escape"}));
            } else if (dialog == kEscaped && !d) {
                // A person's stroke: let go once the press has closed it.
                dialog = kClosed;
                watchDialog.stop();
                EXPECT_TRUE(waylandtest::SeatInput({"keyup", "Escape"}));
            } else if (d && Clock::now() - since > std::chrono::minutes(1)) {
                watchDialog.stop();
                waylandtest::SeatInput({"keyup", "Escape"});
                d->reject();
            }
        });
        watchDialog.start(1);
        // Save As PC Presets File, as the preset menu's item gives it, in
        // the program's file dialog.
        const platform::win::QtFileDialog files;
        View()->PostMessage(WM_COMMAND, 725, 0);
        const bool closed = Until([&] { return dialog == kClosed; });
        watchDialog.stop();
        ASSERT_TRUE(closed) << (dialog == kOpening ? "no file dialog took the keys"
                                                   : "Escape left the file dialog open");
        ASSERT_TRUE(Active()) << "the main window never took the keys back";

        // A Shift after the Escape, seen once the Escape has been taken: the
        // compositor keeps the order of the input.
        struct ShiftSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject* watched, QEvent* e) override {
                if (watched->isWindowType() && e->type() == QEvent::KeyRelease &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift)
                    seen = true;
                return false;
            }
        } shift;
        qApp->installEventFilter(&shift);
        enum { kShowing, kPressed, kJudged } menu = kShowing;
        bool stayed = false;
        QTimer watchMenu;
        QObject::connect(&watchMenu, &QTimer::timeout, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == kShowing && open && open->windowHandle() && open->windowHandle()->isExposed()) {
                menu = kPressed;
                since = Clock::now();
                EXPECT_TRUE(waylandtest::SeatInput({"key", "Escape", "key", "shift"}));
            } else if (menu == kPressed && shift.seen) {
                menu = kJudged;
                stayed = open != nullptr;
                if (open)
                    open->close();
                watchMenu.stop();
            } else if (open && menu == kPressed && Clock::now() - since > std::chrono::minutes(1)) {
                watchMenu.stop();
                open->close();
            }
        });
        watchMenu.start(1);
        CWnd* button = View()->GetDlgItem(int(apptest::kPresetMenuButton));
        ASSERT_NE(button, nullptr);
        CRect rc;
        button->GetWindowRect(&rc);
        clock->Advance(1000);
        ASSERT_TRUE(Seat({"mousemove", QPoint(rc.CenterPoint().x, rc.CenterPoint().y), "click", "1"}));
        const bool judged = Until([&] { return menu == kJudged; });
        watchMenu.stop();
        qApp->removeEventFilter(&shift);
        ASSERT_TRUE(judged) << (menu == kShowing ? "no menu showed at the click on PRESET"
                                                 : "the Shift after the Escape never came");
        EXPECT_FALSE(stayed) << "the menu stayed open after one Escape";
    }
};

TEST_F(NativeWaylandDesktopEscape, OneEscapeClosesTheMenuAfterTheFileDialogClosedByEscape) {
    EscapeAfterTheFileDialog();
}

TEST_F(NativeWaylandDesktopKeys, MaximiseAndFullScreenOnTheMainWindowAndADialog) {
    MainWindowAndDialog();
}

TEST_F(NativeWaylandDesktopKeysAtScaleTwo, MaximiseAndFullScreenOnTheMainWindowAndADialog) {
    MainWindowAndDialog();
}

TEST_F(NativeWaylandDesktopKeys, MaximiseAndFullScreenWhileTheCompositorsFramesComeLate) {
    MainWindowAndDialog(Frames::kLate);
}

TEST_F(NativeWaylandDesktopKeysAtScaleTwo, MaximiseAndFullScreenWhileTheCompositorsFramesComeLate) {
    MainWindowAndDialog(Frames::kLate);
}

TEST_F(NativeWaylandDesktopKeys, MaximiseTwiceInQuickSuccessionOnTheMainWindowAndEachDialog) {
    MaximiseTwiceOnEachWindow();
}

TEST_F(NativeWaylandDesktopKeysAtScaleTwo, MaximiseTwiceInQuickSuccessionOnTheMainWindowAndEachDialog) {
    MaximiseTwiceOnEachWindow();
}

} // namespace
