/*
 * Checks that a modal run blocks until the dialog ends itself, disables its owner meanwhile and
 * leaves the owner enabled and the dialog window gone afterwards. The dialogs here act from inside
 * their own modal loop: OnInitDialog posts a message, sets a timer or starts a thread, and the
 * handler then ends the dialog or runs a test step. The DialogOwner fixture makes a main window
 * with a counted button and sets it as the application's main window before each test, then clears
 * that pointer. Further tests cover which window owns a parentless or child-parented dialog, where
 * focus and activation go after the run, and what Enter and Escape press.
 */
#include "TestResources.h"
#include "platform/sys/MessageBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/WinApp.h"
#include "platform/win/Window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Both sit above WM_USER, clear of system messages; UM_END carries the dialog's result in lParam.
constexpr UINT UM_END = WM_USER + 1;
constexpr UINT UM_STEP = WM_USER + 2;

enum class Ending { Posted, Timer, OtherThread };

// Samples its owner's state and its own visibility at the moment it ends, so the test can check
// them once DoModal has returned.
class ModalDialog final : public CDialog {
public:
    ModalDialog(CWnd* parent, Ending ending) : CDialog(730, parent), m_ending(ending) {}
    // A std::thread destroyed while still joinable calls std::terminate, so the posting thread is
    // joined here.
    ~ModalDialog() override {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool parentWasDisabled = false;
    bool wasVisible = false;

protected:
    // Each ending is only scheduled here; it fires once the modal loop pumps messages, so DoModal
    // must keep running until then.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        switch (m_ending) {
        case Ending::Posted:
            PostMessage(UM_END, 0, 42);
            break;
        case Ending::Timer:
            SetTimer(7, 5);
            break;
        case Ending::OtherThread:
            // The handle is captured by value, and the post comes from another thread, so the
            // modal loop must wake for a cross-thread message; lParam 43 becomes DoModal's result.
            m_thread = std::thread([hwnd = m_hWnd] { ::PostMessage(hwnd, UM_END, 0, 43); });
            break;
        }
        return TRUE;
    }
    LRESULT OnEnd(WPARAM, LPARAM result) {
        Finish(int(result));
        return 0;
    }
    // The timer repeats every 5 ms, so it is killed first to keep Finish and EndDialog from
    // running again.
    void OnTimer(UINT_PTR id) {
        KillTimer(id);
        Finish(44);
    }
    DECLARE_MESSAGE_MAP()

private:
    // Read before EndDialog, while the owner should still be disabled and the dialog shown.
    void Finish(int result) {
        parentWasDisabled = !m_pParentWnd->IsWindowEnabled();
        wasVisible = IsWindowVisible();
        EndDialog(result);
    }
    Ending m_ending;
    std::thread m_thread;
};

BEGIN_MESSAGE_MAP(ModalDialog, CDialog)
ON_MESSAGE(UM_END, &ModalDialog::OnEnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(DialogModal, RunsUntilAPostedMessageOrATimerEndsIt) {
    TestResources res;
    res.AddDialog(730, "DIALOG 730 0 0 120 60\nCONTROL 1 Button WS_VISIBLE|WS_TABSTOP 10 10 40 14 \"OK\"\n");
    res.AddDialog(731, "DIALOG 731 0 0 200 100\n");
    CDialog owner;
    ASSERT_TRUE(owner.Create(731));
    // Each way of ending passes its own lParam or fixed value through Finish, so the result tells
    // which path ended the run: 42 posted, 44 timer, 43 thread.
    const std::pair<Ending, INT_PTR> cases[] = {
        {Ending::Posted, 42}, {Ending::Timer, 44}, {Ending::OtherThread, 43}};
    for (const auto& [ending, result] : cases) {
        ModalDialog dlg(&owner, ending);
        EXPECT_EQ(dlg.DoModal(), result);
        EXPECT_TRUE(dlg.parentWasDisabled);
        EXPECT_TRUE(dlg.wasVisible);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr); // the window is gone afterwards
    }
    // Template 9999 was never added, so DoModal fails with -1 instead of running.
    CDialog missing(9999, &owner);
    EXPECT_EQ(missing.DoModal(), -1);
}

// A dialog that runs `step` once its modal loop is running; commands it does
// not know end it with their id.
class StepDialog final : public CDialog {
public:
    StepDialog(UINT templateId, std::function<void(StepDialog&)> step, CWnd* parent = nullptr)
        : CDialog(templateId, parent), m_step(std::move(step)) {}
    bool pressed = false;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        PostMessage(UM_STEP);
        return TRUE;
    }
    // Only BN_CLICKED from ids 1 to 4 counts as a press; other notices, such as those from the
    // edit 7 or the check box 6, go to the base class. Ids 3 and 4 end the run with their id,
    // while IDOK and IDCANCEL take the base class's ending.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) > 4)
            return CDialog::OnCommand(wParam, lParam); // the edit's notices
        pressed = true;
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) {
            EndDialog(LOWORD(wParam));
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    // Posted once from OnInitDialog, so the step runs inside the modal loop with the dialog
    // already set up.
    LRESULT OnStep(WPARAM, LPARAM) {
        m_step(*this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    std::function<void(StepDialog&)> m_step;
};

BEGIN_MESSAGE_MAP(StepDialog, CDialog)
ON_MESSAGE(UM_STEP, &StepDialog::OnStep)
END_MESSAGE_MAP()

// The main window of these tests: a button whose clicks it counts.
class MainWindow final : public CDialog {
public:
    int clicks = 0;
    // Every command is swallowed; only those from button 5 raise the count, which shows whether a
    // click got through a disabled window.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        clicks += LOWORD(wParam) == 5;
        return TRUE;
    }
};

class DialogOwner : public ::testing::Test {
protected:
    // Setting m_pMainWnd is what lets a dialog made without a parent find the main window as its
    // owner.
    void SetUp() override {
        res.AddDialog(731, "DIALOG 731 0 0 200 100\nSTYLE WS_POPUP\n"
                           "CONTROL 5 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP 10 10 40 14 \"Mute\"\n");
        res.AddDialog(732,
                      "DIALOG 732 0 0 120 60\nSTYLE WS_POPUP|WS_CAPTION|DS_MODALFRAME\n"
                      "CONTROL 1 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON 10 40 40 14 \"OK\"\n"
                      "CONTROL 2 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP 60 40 40 14 \"Cancel\"\n");
        ASSERT_TRUE(main.Create(731));
        main.ShowWindow(SW_SHOW);
        app.m_pMainWnd = &main;
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }

    // A click on the main window's button as a person makes it.
    void ClickMain() {
        // A press and release at client point 3,3 of button 5, then a pump so the click is handled
        // before clicks is read.
        const HWND button = main.GetDlgItem(5)->GetSafeHwnd();
        platform::win::MouseInput(button, WM_LBUTTONDOWN, {3, 3});
        platform::win::MouseInput(button, WM_LBUTTONUP, {3, 3});
        platform::PumpMessages();
    }
    static QWidget* Widget(HWND hwnd) {
        auto* w = platform::win::Window::From(hwnd);
        return w ? w->widget : nullptr;
    }
    // What the desktop is told: `hwnd` stays above `owner`.
    static bool StaysAbove(HWND hwnd, HWND owner) {
        QWidget* top = Widget(hwnd);
        QWidget* below = Widget(owner);
        return top && below && top->isWindow() && top->parentWidget() == below && top->windowHandle() &&
               top->windowHandle()->transientParent() == below->windowHandle();
    }

    TestResources res;
    CWinApp app;
    MainWindow main;
};

TEST_F(DialogOwner, ADialogWithoutParentBelongsToTheMainWindowOrTheModalDialogAboveIt) {
    struct Seen {
        HWND owner = nullptr;
        bool ownerEnabled = true;
        bool mainEnabled = true;
        bool above = false;
        int clicks = 0;
    } outer, inner;
    // Records the owner and enabled states, then tries a click on main; clicks should stay 0 while
    // any dialog is up.
    auto observe = [&](StepDialog& d, Seen& seen) {
        seen.owner = ::GetParent(d.GetSafeHwnd());
        seen.ownerEnabled = ::IsWindowEnabled(seen.owner);
        seen.mainEnabled = main.IsWindowEnabled();
        seen.above = StaysAbove(d.GetSafeHwnd(), seen.owner);
        ClickMain();
        seen.clicks = main.clicks;
        // Qt must not take the state of the disabled owner for the dialog.
        seen.above = seen.above && Widget(d.GetSafeHwnd())->isEnabled();
    };
    HWND outerHwnd = nullptr;
    bool mainDisabledAfterInner = false;
    StepDialog dialog(732, [&](StepDialog& d) {
        observe(d, outer);
        outerHwnd = d.GetSafeHwnd();
        // Started from the outer dialog's step, so the outer dialog is the modal dialog above main
        // and becomes the inner one's owner.
        StepDialog nested(732, [&](StepDialog& n) {
            observe(n, inner);
            n.EndDialog(IDCANCEL);
        });
        nested.DoModal();
        // After the inner run, main must still be disabled by the outer run while the outer dialog
        // is enabled again.
        mainDisabledAfterInner = !main.IsWindowEnabled() && d.IsWindowEnabled();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(outer.owner, main.GetSafeHwnd());
    EXPECT_FALSE(outer.ownerEnabled);
    EXPECT_TRUE(outer.above);
    EXPECT_EQ(outer.clicks, 0) << "a click on the disabled main window reaches it";
    EXPECT_EQ(inner.owner, outerHwnd);
    EXPECT_FALSE(inner.ownerEnabled);
    EXPECT_FALSE(inner.mainEnabled);
    EXPECT_TRUE(inner.above);
    EXPECT_EQ(inner.clicks, 0);
    EXPECT_TRUE(mainDisabledAfterInner);
    EXPECT_TRUE(main.IsWindowEnabled());
    // The owner found at run time is not kept, so a later DoModal looks for its owner again.
    EXPECT_EQ(dialog.m_pParentWnd, nullptr) << "the next run finds its owner anew";
    ClickMain();
    EXPECT_EQ(main.clicks, 1);
}

// Button 5 is passed as parent; the owner becomes main, the top-level window holding it, and main
// is disabled during the run and enabled afterwards along with the button.
TEST_F(DialogOwner, AChildGivenAsParentMakesItsTopLevelWindowTheOwner) {
    HWND owner = nullptr;
    bool mainEnabled = true;
    StepDialog dialog(
        732,
        [&](StepDialog& d) {
            owner = ::GetParent(d.GetSafeHwnd());
            mainEnabled = main.IsWindowEnabled();
            d.EndDialog(IDOK);
        },
        main.GetDlgItem(5));
    dialog.DoModal();
    EXPECT_EQ(owner, main.GetSafeHwnd());
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_TRUE(main.GetDlgItem(5)->IsWindowEnabled());
}

TEST_F(DialogOwner, ClosingTheMainWindowUnderADialogEndsTheDialog) {
    // Destroying the owner from inside the step must end the modal loop and destroy the dialog
    // too.
    StepDialog dialog(732, [&](StepDialog&) { main.DestroyWindow(); });
    dialog.DoModal();
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(main.GetSafeHwnd(), nullptr);
}

// The focus that was in the main window before the dialog is there again
// after it: the keys do not go nowhere.
TEST_F(DialogOwner, TheFocusReturnsWhereItWas) {
    // Focus is placed on button 5 first, so the test can check that the dialog took it during the
    // run and gave it back afterwards.
    main.GetDlgItem(5)->SetFocus();
    HWND inDialog = nullptr;
    StepDialog dialog(732, [&](StepDialog& d) {
        inDialog = ::GetFocus();
        d.EndDialog(IDOK);
    });
    dialog.DoModal();
    EXPECT_NE(inDialog, main.GetDlgItem(5)->GetSafeHwnd());
    EXPECT_EQ(::GetFocus(), main.GetDlgItem(5)->GetSafeHwnd());
}

// Whether the desktop's active window becomes `window` while events are
// handled (bounded by rounds, not by time).
bool BecomesActive(QWindow* window) {
    // Capped at 100 rounds of event handling, so a window that never activates fails the test
    // instead of hanging it.
    for (int round = 0; round < 100 && QGuiApplication::focusWindow() != window; ++round)
        QCoreApplication::processEvents();
    return QGuiApplication::focusWindow() == window;
}

// A dialog that ends while the user works in another application leaves that
// application in front; one that ends as the active window hands the keys
// back to its owner.
TEST_F(DialogOwner, AnEndingDialogBringsItsOwnerForwardOnlyWhenItWasTheActiveWindow) {
    // A plain widget outside the dialog hierarchy stands in for another application's window.
    QWidget elsewhere; // another application's window
    elsewhere.resize(120, 80);
    for (bool userElsewhere : {false, true}) {
        SCOPED_TRACE(userElsewhere);
        StepDialog dialog(732, [&](StepDialog& d) {
            if (userElsewhere) {
                elsewhere.show();
                elsewhere.activateWindow();
                ASSERT_TRUE(BecomesActive(elsewhere.windowHandle()));
            } else {
                ASSERT_TRUE(BecomesActive(Widget(d.GetSafeHwnd())->windowHandle()));
            }
            d.EndDialog(IDOK);
        });
        dialog.DoModal();
        QWindow* expected =
            userElsewhere ? elsewhere.windowHandle() : Widget(main.GetSafeHwnd())->windowHandle();
        EXPECT_TRUE(BecomesActive(expected));
        // Nothing pending takes it away afterwards.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), expected);
        elsewhere.hide();
    }
}

// Enter and Escape as the dialog manager gives them to a dialog that does
// not take them itself.
TEST(DialogKeys, EnterPressesTheFocusedOrDefaultButtonEscapeCancels) {
    TestResources res;
    // The two %s slots take the same extra style for OK and Cancel; button 4 is the only one
    // marked BS_DEFPUSHBUTTON.
    const CString buttons =
        "CONTROL 1 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP%s 10 40 40 14 \"OK\"\n"
        "CONTROL 2 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP%s 60 40 40 14 \"Cancel\"\n"
        "CONTROL 3 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP 110 40 40 14 \"Other\"\n"
        "CONTROL 4 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON 160 40 40 14 \"Def\"\n"
        "CONTROL 6 Button WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_AUTOCHECKBOX 10 25 40 10 \"Box\"\n"
        "CONTROL 7 Edit WS_CHILD|WS_VISIBLE|WS_TABSTOP|WS_BORDER 10 5 80 12 \"\"\n";
    auto withButtons = [&](UINT id, const char* okAndCancelStyle, bool withDefault) {
        CString source = "DIALOG " + std::to_string(id) + " 0 0 220 60\nSTYLE WS_POPUP|WS_CAPTION\n";
        char line[1024];
        std::snprintf(line, sizeof line, buttons.c_str(), okAndCancelStyle, okAndCancelStyle);
        CString all = line;
        // Removes the text from the start of the "CONTROL 4" line up to "CONTROL 6", dropping
        // exactly the default button's line.
        if (!withDefault)
            all.erase(all.find("CONTROL 4"), all.find("CONTROL 6") - all.find("CONTROL 4"));
        res.AddDialog(id, source + all);
    };
    withButtons(740, "", false);             // no default button: IDOK
    withButtons(741, "", true);              // button 4 is the default
    withButtons(742, "|WS_DISABLED", false); // OK and Cancel are disabled
    constexpr int kNothing = 0;
    struct Case {
        UINT dialog;
        int focus;
        UINT key;
        int result;
    };
    // For example 741 with the edit focused and Enter gives 4, the default button, while 742 gives
    // kNothing because OK is disabled; Escape cancels even with Cancel disabled.
    const Case cases[] = {
        {740, 7, VK_RETURN, IDOK},     {740, 7, VK_ESCAPE, IDCANCEL}, {740, 6, VK_RETURN, IDOK},
        {740, 3, VK_RETURN, 3},        {740, 2, VK_RETURN, IDCANCEL}, {740, 3, VK_ESCAPE, IDCANCEL},
        {741, 7, VK_RETURN, 4},        {741, 3, VK_RETURN, 3},        {742, 7, VK_RETURN, kNothing},
        {742, 7, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialog << " focus " << c.focus << " key " << c.key);
        StepDialog dialog(c.dialog, [&](StepDialog& d) {
            d.GetDlgItem(c.focus)->SetFocus();
            // If the key pressed no button, the step itself ends the run with kNothing, so DoModal
            // still returns.
            platform::win::KeyInput(c.key);
            if (!d.pressed)
                d.EndDialog(kNothing);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
}

} // namespace
