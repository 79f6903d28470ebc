// The key-downs of a held key as a window receives them: the first a fresh
// press, each later one a repeat (bit 30 of lParam), and one key-up at the
// end, however the platform delivers the hold.

#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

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

} // namespace
