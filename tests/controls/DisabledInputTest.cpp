// Input of every kind against a window that is disabled or sits in a
// disabled window: none of it reaches the window, whichever way it comes
// (Qt's events on the window itself, on its top-level window, or a press
// handed on from a list it ended), and the keys and a held press leave it.

#include "platform/sys/VirtualClock.h"
#include "platform/win/HostWidget.h"
#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Notes the input it gets; takes the mouse at a press, as a button does.
class Recorder final : public CWnd {
public:
    std::vector<UINT> seen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
        switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture();
            [[fallthrough]];
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            seen.push_back(message);
            break;
        default:
            break;
        }
        return CWnd::WindowProc(message, wp, lp);
    }
};

QWidget* WidgetOf(CWnd& w) {
    return platform::win::Window::From(w.GetSafeHwnd())->widget;
}

class DisabledInput : public ::testing::Test {
protected:
    void SetUp() override {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        ASSERT_TRUE(
            top.CreateEx(0, "Top", nullptr, WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300}, nullptr, 0));
        ASSERT_TRUE(grandparent.CreateEx(0, "Box", nullptr, child, RECT{10, 10, 260, 160}, &top, 1));
        ASSERT_TRUE(parent.CreateEx(0, "Box", nullptr, child, RECT{10, 10, 200, 120}, &grandparent, 2));
        ASSERT_TRUE(target.CreateEx(0, "Box", nullptr, child, RECT{10, 10, 100, 60}, &parent, 3));
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        top.DestroyWindow();
    }

    // Where a point of the target is on the screen.
    QPoint TargetPoint() { return WidgetOf(target)->mapToGlobal(QPoint(5, 5)); }
    void PressTarget() { QTest::mousePress(WidgetOf(target), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
    void ReleaseTarget() {
        QTest::mouseRelease(WidgetOf(target), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // As the desktop gives it: the second press comes as a double click.
    void DoubleClickTarget() {
        QWidget* w = WidgetOf(target);
        const QPointF at(5, 5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    // A wheel turn over the target, which the top-level window gets from
    // the desktop as the window with the pointer.
    void Wheel() {
        QWidget* w = WidgetOf(top);
        const QPointF at = w->mapFromGlobal(QPointF(TargetPoint()));
        QWheelEvent e(at, QPointF(TargetPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // A press beside an open list that takes the input (a Wayland popup):
    // it ends the list and goes on to the window under the pointer.
    void HandedOnPress() {
        CWnd list;
        ASSERT_TRUE(
            list.CreateEx(0, "DropWnd", nullptr, WS_POPUP | WS_CHILD, RECT{600, 500, 650, 520}, &top, 0));
        QWidget* w = WidgetOf(list);
        w->setWindowFlags(Qt::Popup);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->mapFromGlobal(TargetPoint()));
        list.DestroyWindow();
    }

    platform::VirtualClock clock; // a double click's two presses come at once
    CWnd top;
    CWnd grandparent;
    CWnd parent;
    Recorder target;
};

TEST_F(DisabledInput, NothingReachesAWindowWhileItOrAWindowItSitsInIsDisabled) {
    struct Kind {
        const char* name;
        std::function<void()> before; // input begun before the disable
        std::function<void()> input;
        UINT reaches; // what the target gets while nothing is disabled
    };
    const Kind kinds[] = {
        {"key", nullptr, [this] { QTest::keyClick(WidgetOf(top), Qt::Key_7); }, WM_CHAR},
        {"press and release", nullptr,
         [this] {
             PressTarget();
             ReleaseTarget();
         },
         WM_LBUTTONDOWN},
        {"double click", nullptr, [this] { DoubleClickTarget(); }, WM_LBUTTONDBLCLK},
        {"wheel", nullptr, [this] { Wheel(); }, WM_MOUSEWHEEL},
        {"press handed on from a list", nullptr, [this] { HandedOnPress(); }, WM_LBUTTONDOWN},
        {"release of a press held across the disable", [this] { PressTarget(); }, [this] { ReleaseTarget(); },
         WM_LBUTTONUP},
    };
    CWnd* const disabled[] = {nullptr, &target, &parent, &grandparent};
    const char* const where[] = {"nothing", "the target", "its parent", "its grandparent"};
    for (const Kind& kind : kinds) {
        for (std::size_t i = 0; i < std::size(disabled); ++i) {
            SCOPED_TRACE(testing::Message() << kind.name << ", disabled: " << where[i]);
            CWnd* off = disabled[i];
            clock.Advance(1000); // no press of the case before makes a double click
            target.SetFocus();
            if (kind.before)
                kind.before();
            if (off)
                off->EnableWindow(FALSE);
            EXPECT_EQ(CWnd::GetFocus() == &target, !off) << "the keys stay on a window that takes none";
            if (kind.before) {
                EXPECT_EQ(CWnd::GetCapture() == &target, !off) << "the mouse stays held by it";
            }
            // As a program may give the keys to a window it disabled.
            target.SetFocus();
            target.seen.clear();
            kind.input();
            if (off) {
                EXPECT_TRUE(target.seen.empty()) << target.seen.front();
            } else {
                EXPECT_NE(std::find(target.seen.begin(), target.seen.end(), kind.reaches), target.seen.end());
            }
            if (off)
                off->EnableWindow(TRUE);
            if (::GetCapture())
                ::ReleaseCapture();
        }
    }
}

// The keys a control inside a disabled window had are its own again once
// that window is enabled.
TEST_F(DisabledInput, TheKeysOfAControlInsideADisabledWindowComeBackWithIt) {
    target.SetFocus();
    grandparent.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    parent.EnableWindow(FALSE);
    grandparent.EnableWindow(TRUE);
    EXPECT_EQ(CWnd::GetFocus(), nullptr) << "its parent still holds it";
    parent.EnableWindow(TRUE);
    EXPECT_EQ(CWnd::GetFocus(), &target);
}

} // namespace
