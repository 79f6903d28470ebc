#pragma once

// Shows a window's backing image and turns Qt's events into messages; it
// never draws by itself.

#include "platform/win/ConfigureAtOnce.h"
#include "platform/win/Window.h"

#include <QPointer>
#include <QWidget>

namespace platform::win {

class HostWidget final : public QWidget {
public:
    HostWidget(Window* w, QWidget* parent);
    // The record is gone: events from now on go nowhere.
    void Forget() { m_window = nullptr; }
    Window* Record() const { return m_window; }
    // The states the window system last gave the window.
    Qt::WindowStates GivenStates() const { return m_givenStates; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Where the window's client area is in the widget: inside a frame the
    // layer draws, else at its origin.
    QPoint ClientOrigin() const;
    // The size the program gives the window, its frame included.
    QSize OwnSize() const;
    // Takes the size the states the desktop gave allow (SizeUnderStates).
    void FitGivenSize();
    // Leaves a state the desktop gave that the window does not keep, once
    // its picture of the state can reach the desktop.
    void LeaveGivenState();
    void Mouse(QMouseEvent* e, UINT message);
    // A press or release on the caption or close box the layer draws for
    // a window the user handles; false for one elsewhere.
    bool FrameButton(const QMouseEvent& e);
    // The desktop's close request, or a click on the drawn close box.
    void AskToClose();
    // The record of the top-level window takes the place a pointer event
    // shows it at, where the manager moved it without a word.
    void FollowPointer(const QMouseEvent& e);
    // The mouse's event as the layer's input to `under`'s window.
    void HandOn(HostWidget& under, const QMouseEvent& e, UINT message);
    // A place the window system reports for this window, taken by its record.
    void FollowReportedPlace(const QEvent& e);
    // The moves and release after a press that ended this popup, to the
    // control under them in the window the press came to.
    bool HandOnRestOfPress(QObject& watched, const QMouseEvent& e);

    Window* m_window = nullptr;
    bool m_watchingStates = false;
    ConfigureAtOnce m_configures;
    // The states the window system last gave the window, whatever the
    // program asked since.
    Qt::WindowStates m_givenStates = Qt::WindowNoState;
    // A state to leave once the window is in Qt's sight again.
    bool m_leaveWhenInSight = false;
    bool m_framePressed = false;
    bool m_closeBoxPressed = false;
    // The top-level window a press that ended this popup came to, until
    // its release.
    QPointer<QWidget> m_pressedIn;
};

} // namespace platform::win
