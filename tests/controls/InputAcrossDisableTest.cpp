// What is under way in a window as it is disabled (an open list, a menu, a
// composition of the input method) and what the input method is told of a
// disabled window; a key over a composition; a press whose release was
// lost.  All through Qt's own events on the host widgets.

#include "controls/ComBoxBtn.h"
#include "platform/sys/MessageQueue.h"
#include "platform/sys/UserMessages.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Edit.h"
#include "platform/win/InputMethod.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "platform/win/WorkArea.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace across_disable {

QWidget* WidgetOf(const CWnd& w) {
    return platform::win::Window::From(w.GetSafeHwnd())->widget;
}

// Notes the picks its drop-downs report.
class Box final : public CWnd {
public:
    std::vector<LPARAM> picks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
        if (message == UM_DROPLIST_SELECTED)
            picks.push_back(lp);
        return CWnd::WindowProc(message, wp, lp);
    }
};

// Notes each change of the text being composed over it.
class ComposingEdit final : public CEdit {
public:
    int compositionChanges = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
        if (message == platform::win::kCompositionChanged)
            ++compositionChanges;
        return CEdit::WindowProc(message, wp, lp);
    }
};

// Takes the mouse at a press and notes the presses; one that holds the
// mouse across clicks (a popup watching for the click outside it) keeps it
// at the release.
class Presses final : public CWnd {
public:
    int presses = 0;
    bool holdsAcrossClicks = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            ++presses;
            SetCapture();
        } else if (message == WM_LBUTTONUP && !holdsAcrossClicks && GetCapture() == this) {
            ::ReleaseCapture();
        }
        return CWnd::WindowProc(message, wp, lp);
    }
};

// A top-level window holding `box`, the child window that is disabled, with
// a drop-down, an edit and two windows that take presses in it.
class InputAcrossDisable : public ::testing::Test {
protected:
    void SetUp() override {
        platform::win::SetWorkAreaForTesting(RECT{0, 0, 1920, 1080});
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        ASSERT_TRUE(
            top.CreateEx(0, "Top", nullptr, WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400}, nullptr, 0));
        ASSERT_TRUE(box.CreateEx(0, "Box", nullptr, child, RECT{10, 10, 390, 290}, &top, 1));
        ASSERT_TRUE(combo.Create("", child, RECT{10, 10, 90, 30}, &box, 2));
        ASSERT_TRUE(combo.CreateDropList(&box, 2));
        for (const char* entry : {"a", "b", "c", "d"})
            combo.AddString(entry);
        ASSERT_TRUE(edit.Create(child | WS_TABSTOP, RECT{10, 200, 150, 220}, &box, 3));
        ASSERT_TRUE(first.CreateEx(0, "Box", nullptr, child, RECT{200, 10, 260, 40}, &box, 4));
        ASSERT_TRUE(second.CreateEx(0, "Box", nullptr, child, RECT{200, 100, 260, 130}, &box, 5));
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        top.DestroyWindow();
        platform::win::SetWorkAreaForTesting(std::nullopt);
    }

    // As the window system gives them: to the window, where Qt finds the
    // widget that takes them.
    static void Press(const CWnd& w, QPoint at = {5, 5}) { Mouse(QEvent::MouseButtonPress, w, at); }
    static void Release(const CWnd& w, QPoint at = {5, 5}) { Mouse(QEvent::MouseButtonRelease, w, at); }
    static void Mouse(QEvent::Type type, const CWnd& w, QPoint at) {
        QWidget* host = WidgetOf(w);
        QWindow* window = host->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint in = host->mapTo(host->window(), at);
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, in);
        else
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, in);
    }
    bool ListShown() { return combo.GetDropWnd()->IsWindowVisible() && WidgetOf(List())->isVisible(); }
    CListBox& List() { return *combo.GetDropWnd()->GetList(); }

    // The edit with the keys holding `text`, its caret at the end, and
    // the input method composing `composing` over it.
    void ComposeIn(const char* text, const QString& composing) {
        edit.SetFocus();
        edit.SetWindowText(text);
        QTest::keyClick(WidgetOf(top), Qt::Key_End);
        QInputMethodEvent e(composing, {{QInputMethodEvent::Cursor, int(composing.size()), 1}});
        QApplication::sendEvent(WidgetOf(edit), &e);
    }
    CString Composing() { return platform::win::CompositionOf(edit.GetSafeHwnd()).text.toStdString(); }
    QVariant ImEnabled() {
        QInputMethodQueryEvent e(Qt::ImEnabled);
        QApplication::sendEvent(WidgetOf(edit), &e);
        return e.value(Qt::ImEnabled);
    }

    platform::VirtualClock clock; // no press of a case makes a double click with one before
    CWnd top;
    Box box;
    CComBoxBtn combo;
    ComposingEdit edit;
    Presses first;
    Presses second;
};

// Each case once with its window left enabled and once disabled in the
// middle, as a transfer that starts with no click of the user (the processor
// plugged in) disables the view.
TEST_F(InputAcrossDisable, WhatIsUnderWayEndsAsItsWindowIsDisabledAndNoneOfItReachesIt) {
    struct Case {
        const char* name;
        std::function<void()> before; // under way as the window is disabled
        std::function<void(bool disabled)> after;
    };
    const Case cases[] = {
        {"an open list",
         [&] {
             Press(combo);
             Release(combo);
             ASSERT_TRUE(ListShown());
         },
         [&](bool disabled) {
             EXPECT_EQ(ListShown(), !disabled) << "the list stays open over its disabled window";
             // A press on an entry, where the list was.
             const QPoint entry(20, 2 * 14 + 5);
             QTest::mouseMove(WidgetOf(List()), entry);
             Press(List(), entry);
             Release(List(), entry);
             platform::PumpMessages();
             EXPECT_EQ(box.picks, disabled ? std::vector<LPARAM>{} : std::vector<LPARAM>{2});
             EXPECT_FALSE(ListShown());
         }},
        {"a composition", [&] { ComposeIn("1", "23"); },
         [&](bool disabled) {
             // Left to the input method to commit as the keys leave the
             // edit: none answers here, and the edit types none of it.
             EXPECT_EQ(edit.GetWindowText(), "1");
             EXPECT_EQ(Composing(), disabled ? "" : "23");
         }},
        {"the input method asked about an edit", [&] { edit.SetFocus(); },
         [&](bool disabled) {
             // As a program may give the keys to a window it disabled.
             edit.SetFocus();
             EXPECT_EQ(ImEnabled().toBool(), !disabled);
             ComposeIn("1", "23");
             EXPECT_EQ(Composing(), disabled ? "" : "23") << "a composition drawn in an edit taking no text";
         }},
    };
    for (const Case& c : cases) {
        for (const bool disable : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (disable ? ", disabled" : ", enabled"));
            clock.Advance(1000);
            box.picks.clear();
            c.before();
            if (disable)
                box.EnableWindow(FALSE);
            c.after(disable);
            if (disable)
                box.EnableWindow(TRUE);
            edit.SetFocus();
            platform::win::CommitCompositionBeforeFocusMoves();
            if (::GetCapture())
                ::ReleaseCapture();
        }
    }
}

// A menu open for a window inside the one disabled closes, choosing
// nothing; left enabled, its choice comes back.
TEST_F(InputAcrossDisable, AMenuOpenAsItsWindowIsDisabledClosesChoosingNothing) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(107));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "enabled");
        bool shown = false;
        bool leftOpen = false;
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            shown = open != nullptr;
            if (!open)
                return;
            if (disable) {
                box.EnableWindow(FALSE);
            } else {
                QTest::keyClick(open, Qt::Key_Down);
                QTest::keyClick(open, Qt::Key_Return);
            }
        });
        // Bounded: a menu left open would hold the test.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&] {
            if (QWidget* open = QApplication::activePopupWidget()) {
                leftOpen = true;
                open->close();
            }
        });
        bound.start(5000);
        const UINT chosen = UINT(popup->TrackPopupMenu(TPM_RETURNCMD, 150, 150, &combo));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(leftOpen) << "the menu stayed open for five seconds";
        if (disable)
            EXPECT_EQ(chosen, 0u);
        else
            EXPECT_NE(chosen, 0u);
        box.EnableWindow(TRUE);
    }
}

// A key reaching the edit while a composition shows is one the input
// method handed back: it acts on the edit, and the composition goes on.  A
// key that steers a composition (BackSpace, an arrow, Return) is one no
// input method that composes hands back: it acts, and the composition,
// which no input method holds any more, goes undrawn, untyped.  The input
// method's next event shows what it composes after all.
TEST_F(InputAcrossDisable, AKeyOverACompositionActsAndOnlyASteeringKeyEndsIt) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // after "ab"
        const char* composing;
    } rows[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier, "abx", "ni"},
        {"a digit", Qt::Key_5, Qt::NoModifier, "ab5", "ni"},
        {"F2", Qt::Key_F2, Qt::NoModifier, "ab", "ni"},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "ab", "ni"},
        {"shift", Qt::Key_Shift, Qt::NoModifier, "ab", "ni"},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "a", ""},
        {"left", Qt::Key_Left, Qt::NoModifier, "ab", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ComposeIn("ab", "ni");
        const int changes = edit.compositionChanges;
        QTest::keyClick(WidgetOf(top), row.key, row.modifiers);
        EXPECT_EQ(edit.GetWindowText(), row.text);
        EXPECT_EQ(Composing(), row.composing);
        if (!*row.composing) {
            EXPECT_GT(edit.compositionChanges, changes) << "the edit still draws it";
            QInputMethodEvent again("nih", {{QInputMethodEvent::Cursor, 3, 1}});
            QApplication::sendEvent(WidgetOf(edit), &again);
            EXPECT_EQ(Composing(), "nih") << "the input method's next composition";
        }
        edit.SetWindowText("");
        platform::win::CommitCompositionBeforeFocusMoves();
    }
}

// A press whose release never came (a compositor lost it around a popup's
// grab) ends, and the next press goes where the pointer is; a window that
// holds the mouse across clicks, or took it since that press, still gets
// the next one.
TEST_F(InputAcrossDisable, APressAfterALostReleaseGoesWhereThePointerIs) {
    const struct {
        const char* name;
        bool released;
        bool holdsAcrossClicks;
        bool boxCapturesSince;
        int firstPresses, secondPresses;
        CWnd* holder; // of the mouse after the second press
    } rows[] = {
        {"release lost", false, false, false, 1, 1, &second},
        {"release came", true, false, false, 1, 1, &second},
        {"held across clicks", true, true, false, 2, 0, &first},
        {"release lost, the mouse taken since", false, false, true, 1, 0, &box},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clock.Advance(1000);
        first.presses = second.presses = 0;
        first.holdsAcrossClicks = row.holdsAcrossClicks;
        Press(first);
        if (row.released)
            Release(first);
        if (row.boxCapturesSince)
            box.SetCapture();
        Press(second);
        EXPECT_EQ(first.presses, row.firstPresses);
        EXPECT_EQ(second.presses, row.secondPresses);
        EXPECT_EQ(CWnd::GetCapture(), row.holder);
        Release(second);
        if (::GetCapture())
            ::ReleaseCapture();
    }
}

// The drop-down's own button: the press that opened the list lost its
// release, and the next press on another control is that control's, not
// the button's opening the list again.
TEST_F(InputAcrossDisable, APressAfterTheListsLostReleaseIsNotTheButtons) {
    Press(combo);
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(CWnd::GetCapture(), &combo);
    Press(second);
    EXPECT_EQ(second.presses, 1);
    EXPECT_NE(CWnd::GetCapture(), &combo);
    Release(second);
}

} // namespace across_disable
