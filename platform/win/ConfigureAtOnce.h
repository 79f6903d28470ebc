#pragma once

// Qt 6.4 on a Wayland compositor acknowledges a configure (a state, the size
// that comes with it) at once, but tells the window of it only with its
// later window system events: a picture drawn or a size set meanwhile, by
// the window's own posted work, goes to the compositor after the
// acknowledgement with what the window was before.  A compositor ends the
// connection of a window that answers a maximised state it acknowledged
// with another size.  Watching Qt's window, this hands the window the
// configure's events as soon as Qt has applied it, as Qt's plugin did
// itself before.  Input waits its turn.

#include <QObject>

#include <functional>

class QWindow;

namespace platform::win {

class ConfigureAtOnce final : public QObject {
public:
    // Watches the platform window Qt made for `window` now, once; nothing
    // off a Wayland compositor.  `then` runs once the window was told, still
    // before any input: a size the window does not take is gone before a
    // popup opens (Qt ends a window's popups when its size changes).
    void Watch(QWindow& window, std::function<void()> then);
    // Hands the windows what Qt already took from the compositor but has not
    // told them yet (a configure Qt applied at the end of a picture), before
    // a window is sized or drawn by the states it was given.
    static void CatchUp();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<void()> m_then;
};

} // namespace platform::win
