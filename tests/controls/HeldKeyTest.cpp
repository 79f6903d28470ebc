// The key-downs of a held key as a window receives them: the first a fresh
// press, each later one a repeat (bit 30 of lParam), and one key-up at the
// end, however the platform delivers the hold.

#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Notes each key message: 'd' a fresh key-down, 'r' a repeat, 'u' a key-up.
class KeyLog final : public CWnd {
public:
    std::string seen;

    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN)
            seen += (msg->lParam & (LPARAM(1) << 30)) ? 'r' : 'd';
        else if (msg->message == WM_KEYUP)
            seen += 'u';
        return FALSE;
    }
};

// One key event as Qt hands it on: the hardware's key code (0 where the
// platform has none) and whether Qt marked it as a repeat.
struct Key {
    QEvent::Type type;
    Qt::Key key;
    quint32 scanCode;
    bool repeat = false;
};

TEST(HeldKey, LaterKeyDownsAreRepeatsAndOneKeyUpEndsItWhateverThePlatformMarks) {
    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    const struct {
        const char* delivery;
        std::vector<Key> keys;
        const char* seen;
    } cases[] = {
        // An X server asked for detectable auto-repeat: presses alone, which
        // Qt does not mark.
        {"X, detectable auto-repeat",
         {{press, Qt::Key_Space, 195},
          {press, Qt::Key_Space, 195},
          {press, Qt::Key_Space, 195},
          {release, Qt::Key_Space, 195}},
         "drru"},
        // Release and press pairs that Qt marks (X otherwise, Wayland).
        {"marked pairs",
         {{press, Qt::Key_Space, 195},
          {release, Qt::Key_Space, 195, true},
          {press, Qt::Key_Space, 195, true},
          {release, Qt::Key_Space, 195, true},
          {press, Qt::Key_Space, 195, true},
          {release, Qt::Key_Space, 195}},
         "drru"},
        // No hardware code: the key is told by its virtual key.
        {"no key code", {{press, Qt::Key_F9, 0}, {press, Qt::Key_F9, 0}, {release, Qt::Key_F9, 0}}, "dru"},
        // Shift pressed during the hold: the same key comes up as another
        // character, which has no virtual key of its own.
        {"released as another character",
         {{press, Qt::Key_1, 196}, {press, Qt::Key_1, 196}, {release, Qt::Key_Exclam, 196}},
         "dru"},
    };

    KeyLog wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "KeyLog", "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 40}, nullptr, 0));
    wnd.SetFocus();
    QWidget* widget = platform::win::Window::From(wnd.GetSafeHwnd())->widget;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivery);
        wnd.seen.clear();
        // The hold, then a fresh stroke of the same key: the release ended it.
        std::vector<Key> keys = c.keys;
        keys.push_back({press, c.keys.front().key, c.keys.front().scanCode});
        keys.push_back({release, c.keys.front().key, c.keys.front().scanCode});
        for (const Key& k : keys) {
            QKeyEvent e(k.type, k.key, Qt::NoModifier, k.scanCode, 0, 0, QString(), k.repeat);
            QApplication::sendEvent(widget, &e);
        }
        EXPECT_EQ(wnd.seen, std::string(c.seen) + "du");
    }
    wnd.DestroyWindow();
}

// A key is down until its release reaches the program, which it does
// through any of the program's windows: a hold goes on into another of them.
// Where the keyboard goes to a window of Qt's own (a menu, the file chooser)
// or leaves the program, the release goes there, and the key's next press is
// a fresh one; so too where it comes back from a window of the program that
// went (a box closed at the press), wherever the release went meanwhile.
TEST(HeldKey, AKeyIsFreshAgainOnceItsReleaseMayGoElsewhere) {
    KeyLog wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "KeyLog", "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 40}, nullptr, 0));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "KeyLog", "", WS_POPUP | WS_VISIBLE, RECT{80, 0, 140, 40}, nullptr, 0));
    QWidget* otherWidget = platform::win::Window::From(other.GetSafeHwnd())->widget;
    otherWidget->winId();
    QWidget qtOwn;
    qtOwn.winId();
    auto focusTo = [](QWindow* window) { emit qApp->focusWindowChanged(window); };
    QWidget* widget = platform::win::Window::From(wnd.GetSafeHwnd())->widget;
    const struct {
        const char* keyboardTo;
        std::function<void()> change;
        const char* seen;
        std::function<void()> beforePress = [] {};
    } cases[] = {
        {"another window of the program", [&] { focusTo(otherWidget->windowHandle()); }, "dru"},
        // The window that had the keyboard before went with no key down:
        // the hold began after it.
        {"another window of the program, the last one having gone before the press",
         [&] { focusTo(otherWidget->windowHandle()); }, "dru",
         [&] {
             CWnd gone;
             ASSERT_TRUE(
                 gone.CreateEx(0, "KeyLog", "", WS_POPUP | WS_VISIBLE, RECT{0, 60, 60, 100}, nullptr, 0));
             QWidget* goneWidget = platform::win::Window::From(gone.GetSafeHwnd())->widget;
             goneWidget->winId();
             focusTo(goneWidget->windowHandle());
             gone.DestroyWindow();
         }},
        {"a window of Qt's own", [&] { focusTo(qtOwn.windowHandle()); }, "ddu"},
        {"no window of the program", [&] { focusTo(nullptr); }, "ddu"},
        {"a popup menu",
         [&] {
             QTimer closer;
             QObject::connect(&closer, &QTimer::timeout, [] {
                 if (QWidget* menu = QApplication::activePopupWidget())
                     menu->close();
             });
             closer.start(1);
             CMenu menu;
             menu.CreatePopupMenu();
             menu.AppendMenu(MF_STRING, 1, "Item");
             menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd);
         },
         "ddu"},
        {"a window of the program that went with it",
         [&] {
             focusTo(otherWidget->windowHandle());
             other.ShowWindow(SW_HIDE);
             focusTo(widget->windowHandle());
             other.ShowWindow(SW_SHOW);
         },
         "ddu"},
    };
    auto send = [&](QEvent::Type type) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, 65, 0, 0, QString(" "));
        QApplication::sendEvent(widget, &e);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyboardTo);
        c.beforePress();
        wnd.SetFocus();
        wnd.seen.clear();
        send(QEvent::KeyPress);
        c.change();
        wnd.SetFocus();
        send(QEvent::KeyPress);
        send(QEvent::KeyRelease);
        EXPECT_EQ(wnd.seen, c.seen);
    }
    other.DestroyWindow();
    wnd.DestroyWindow();
}

// A key down as a window opens over its disabled opener (Return opening a
// question) acts in the new window only once pressed anew: its repeats
// answer nothing.  Its release ends the hold whichever window it reaches,
// the disabled opener included (the server sends it where the keys were at
// the press).
TEST(HeldKey, AKeyDownAsAWindowOpensActsThereOnlyOncePressedAnew) {
    KeyLog opener;
    ASSERT_TRUE(opener.CreateEx(0, "KeyLog", "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 40}, nullptr, 0));
    KeyLog opened;
    ASSERT_TRUE(opened.CreateEx(0, "KeyLog", "", WS_POPUP, RECT{80, 0, 140, 40}, nullptr, 0));
    QWidget* openerWidget = platform::win::Window::From(opener.GetSafeHwnd())->widget;
    QWidget* openedWidget = platform::win::Window::From(opened.GetSafeHwnd())->widget;
    auto send = [](QWidget* to, QEvent::Type type, bool repeat = false) {
        QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, QString("\r"), repeat);
        QApplication::sendEvent(to, &e);
    };
    for (const bool releaseToOpener : {false, true}) {
        SCOPED_TRACE(releaseToOpener ? "released on the disabled opener" : "released on the new window");
        opener.EnableWindow(TRUE);
        opener.SetFocus();
        opener.seen.clear();
        opened.seen.clear();
        send(openerWidget, QEvent::KeyPress);
        opener.EnableWindow(FALSE);
        opened.ShowWindow(SW_SHOW);
        opened.SetFocus();
        send(openedWidget, QEvent::KeyPress, true);
        send(releaseToOpener ? openerWidget : openedWidget, QEvent::KeyRelease);
        send(openedWidget, QEvent::KeyPress);
        send(openedWidget, QEvent::KeyRelease);
        EXPECT_EQ(opener.seen, "d");
        EXPECT_EQ(opened.seen, "du");
        opened.ShowWindow(SW_HIDE);
    }
    opened.DestroyWindow();
    opener.DestroyWindow();
}

} // namespace
