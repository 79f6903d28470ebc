#include "platform/win/HostWidget.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/win/CompositorSizeLimits.h"
#include "platform/win/DrawnFrame.h"
#include "platform/win/ExposedGeometry.h"
#include "platform/win/Input.h"
#include "platform/win/InputMethod.h"
#include "platform/win/InputState.h"
#include "platform/win/KeyTranslation.h"
#include "platform/win/KeysDown.h"
#include "platform/win/Menu.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/TopLevel.h"
#include "platform/win/UnreportedPlace.h"
#include "platform/win/WindowStates.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace platform::win {

namespace {

// The host widget of `owner`'s window under a point of Qt's screen.
HostWidget* HostUnder(QWidget* owner, QPoint global) {
    QWidget* top = owner ? owner->window() : nullptr;
    if (!top || !top->isVisible())
        return nullptr;
    const QPoint at = top->mapFromGlobal(global);
    if (!top->rect().contains(at))
        return nullptr;
    QWidget* child = top->childAt(at);
    for (QWidget* w = child ? child : top; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<HostWidget*>(w))
            return host;
    return nullptr;
}

} // namespace

HostWidget::HostWidget(Window* w, QWidget* parent) : QWidget(parent), m_window(w) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Whether the input method is on is the layer's answer for the window
    // that has the keys, whichever host Qt asks (inputMethodQuery).  Not
    // Qt::WA_InputMethodEnabled as well: with it Qt commits at each change
    // of its own focus, which the layer does itself as its keys move, and
    // a Wayland compositor without a seat crashes that commit.
}

void HostWidget::paintEvent(QPaintEvent*) {
    if (!m_window)
        return;
    const HWND hwnd = m_window->hwnd;
    m_window->Update();
    Window* w = Window::From(hwnd);
    if (!w)
        return;
    QPainter p(this);
    // A size the desktop gave beyond the window's own.
    const QRect own(QPoint(), OwnSize());
    if (!own.contains(rect())) {
        const QColor face = gdi::ToQColor(GetSysColor(COLOR_3DFACE));
        for (const QRect& r : QRegion(rect()).subtracted(own))
            p.fillRect(r, face);
    }
    PaintDrawnFrame(p, *w);
    p.drawImage(ClientOrigin(), w->backing);
}

QSize HostWidget::OwnSize() const {
    return m_window ? m_window->rect.marginsAdded(DrawnFrameMargins(*m_window)).size() : size();
}

// Looked at once the desktop's word has been handled, with the states it
// gave then: a state the window asked to leave is still the compositor's
// until it says otherwise, and binds the window's size meanwhile.  Drawn at
// once: a compositor takes a state with the window's next picture, and
// until then answers its own key for the state as if the state were not
// there (a second press for full screen would not leave it).
void HostWidget::FitGivenSize() {
    if (!m_window || !isWindow() || (m_givenStates != Qt::WindowNoState && !FullScreenKept()))
        return;
    ConfigureAtOnce::CatchUp();
    if (!m_window)
        return;
    const QSize wanted = SizeUnderStates(m_givenStates, OwnSize(), size());
    if (wanted != size()) {
        resize(wanted);
        // Qt hears of the size it set as of one the window system gave.
        ConfigureAtOnce::CatchUp();
    }
    repaint();
}

QPoint HostWidget::ClientOrigin() const {
    const QMargins frame = m_window ? DrawnFrameMargins(*m_window) : QMargins();
    return QPoint(frame.left(), frame.top());
}

void HostWidget::mousePressEvent(QMouseEvent* e) {
    if (FrameButton(*e))
        return;
    const UINT message = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    // A popup that has the input gets the presses outside it too: one
    // there ends it, as the compositor ends it at a press elsewhere, and
    // one on another control of the program is that control's, as where a
    // drop-down takes no grab.
    if (isWindow() && windowType() == Qt::Popup && !rect().contains(e->position().toPoint())) {
        HostWidget* other = HostUnder(parentWidget(), e->globalPosition().toPoint());
        if (!m_window) {
            close();
            return;
        }
        const bool onProgram = other && other->m_window;
        EndPopupsOutside(onProgram ? other->m_window->hwnd : nullptr);
        if (!onProgram)
            return;
        // Qt hands the rest of the press (its moves, its release) to no
        // widget: in the window it came to, the press reached none.
        if (QWindow* pressed = other->window()->windowHandle()) {
            m_pressedIn = other->window();
            pressed->installEventFilter(this);
        }
        SyncModifierKeys(e->modifiers());
        HandOn(*other, *e, message);
        return;
    }
    Mouse(e, message);
}

bool HostWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && e->type() == QEvent::Move)
        FollowReportedPlace(*e);
    if (watched == windowHandle() && e->type() == QEvent::WindowStateChange && e->spontaneous()) {
        m_givenStates = windowHandle()->windowStates();
        // Elsewhere the window manager gives back the size as a state ends,
        // and may say so after the state's end.
        if (FullScreenKept())
            QMetaObject::invokeMethod(this, &HostWidget::FitGivenSize, Qt::QueuedConnection);
    }
    // A size the program did not give: the window system's, which ends the
    // window's lists and menus as a move does.  On a Wayland compositor only
    // where the window takes it: a size the window answers with its own (a
    // resize drag, which the compositor sends again with each activation
    // after, often as the click that opens a menu) neither moves nor resizes
    // it.
    if (watched == windowHandle() && e->type() == QEvent::Resize && e->spontaneous() && m_window &&
        static_cast<QResizeEvent*>(e)->size() != OwnSize()) {
        const QSize given = static_cast<QResizeEvent*>(e)->size();
        if (!NativeWayland() || SizeUnderStates(m_givenStates, OwnSize(), given) != size()) {
            EndPopupsOf(m_window->hwnd);
            EndMenusOf(m_window->hwnd);
        }
        QMetaObject::invokeMethod(this, &HostWidget::FitGivenSize, Qt::QueuedConnection);
    }
    // Told before each first picture of the window's surface: the surface
    // Qt makes anew at each show starts without it.  The geometry, before
    // the first picture after the window was out of sight to Qt.
    if (watched == windowHandle() && e->type() == QEvent::Expose && m_window && isWindow()) {
        TellCompositorOneSize(*windowHandle(), OwnSize());
        TellGeometryOnceExposed(*windowHandle());
        // After the picture Qt draws for the exposure.
        if (std::exchange(m_leaveWhenInSight, false))
            QMetaObject::invokeMethod(this, &HostWidget::LeaveGivenState, Qt::QueuedConnection);
    }
    if (m_pressedIn && watched == m_pressedIn->windowHandle() &&
        (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease))
        return HandOnRestOfPress(*watched, *static_cast<QMouseEvent*>(e));
    return QWidget::eventFilter(watched, e);
}

bool HostWidget::HandOnRestOfPress(QObject& watched, const QMouseEvent& e) {
    QWidget* top = m_pressedIn;
    const bool release = e.type() == QEvent::MouseButtonRelease;
    // A move without the button: a release the window never got.
    if (release || e.buttons() == Qt::NoButton) {
        watched.removeEventFilter(this);
        m_pressedIn = nullptr;
        if (!release)
            return false;
    }
    // Beside the window, the release still belongs to the window that
    // captured the mouse at the press.
    HostWidget* under = HostUnder(top, e.globalPosition().toPoint());
    if (!under)
        under = dynamic_cast<HostWidget*>(top);
    if (under && under->m_window) {
        SyncModifierKeys(e.modifiers());
        const UINT up = e.button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        HandOn(*under, e, release ? up : WM_MOUSEMOVE);
    }
    return true;
}

void HostWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (FrameButton(*e))
        return;
    Mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP);
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (FrameButton(*e))
        return;
    // The layer finds double clicks itself, from the press times.
    Mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
}

void HostWidget::mouseMoveEvent(QMouseEvent* e) {
    FollowPointer(*e);
    Mouse(e, WM_MOUSEMOVE);
}

// The X server reports the pointer on the screen where the window truly
// is: a window elsewhere than its record was moved unseen (weston's manager
// tells its X clients nothing), and what is open by it closes.  Only events
// of the window system's: Qt makes up the ones it sends itself from its own
// idea of the place.
void HostWidget::FollowPointer(const QMouseEvent& e) {
    Window* top = TopLevelOf(m_window);
    if (!e.spontaneous() || !top || !top->widget || window() != top->widget)
        return;
    const QPointF inWindow = QPointF(mapTo(window(), QPoint())) + e.position();
    FollowPlaceShown(*top, (e.globalPosition() - inWindow).toPoint());
}

void HostWidget::leaveEvent(QEvent*) {
    if (m_window && Input().mouseWindow == m_window->hwnd && !Input().capture)
        MouseLeftWindows();
}

void HostWidget::wheelEvent(QWheelEvent* e) {
    if (!m_window)
        return;
    const QPoint p = e->position().toPoint() - ClientOrigin();
    WheelInput(m_window->hwnd, e->angleDelta().y(), POINT{p.x(), p.y()},
               KeyFlags(e->buttons(), e->modifiers()));
}

// A held key repeats as presses, with releases marked as repeats
// between them where the platform sends any; only the real release ends
// it.
void HostWidget::keyReleaseEvent(QKeyEvent* e) {
    if (TakenByComposition(*e))
        return;
    SyncModifierKeys(e->modifiers());
    if (e->isAutoRepeat())
        return;
    const UINT virtualKey = NoteKeyRelease(*e);
    if (HeldSinceOpen(*e))
        return;
    KeyUp(virtualKey, IsSystemKey(e->modifiers()));
}

// The caption's close box is the system command SC_CLOSE, whose default
// asks the window to close (a dialog cancels); a window may take the
// command itself.  The desktop's close request is input like a click: a
// disabled window takes none, and while a notice is shown over its owner
// the request goes to the notice, the window the desktop would have made
// active.
void HostWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (!m_window)
        return;
    // A drop-down's frame has no close box: the desktop closing it (the
    // compositor ending a popup, Qt at a click outside) closes the
    // drop-down.
    if (m_window->IsOwnedPopup()) {
        e->accept();
        const HWND hwnd = m_window->hwnd;
        QMetaObject::invokeMethod(
            this, [hwnd] { EndPopupUnasked(hwnd); }, Qt::QueuedConnection);
        return;
    }
    AskToClose();
}

void HostWidget::AskToClose() {
    if (!TakesInput(m_window->hwnd)) {
        ActivateHolder(m_window);
        return;
    }
    Window* notice = NoticeOver(*m_window);
    ::PostMessage((notice ? notice : m_window)->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Where the layer draws a window's frame for a window the user handles (a
// system menu), its caption and close box do what the desktop's would: a
// press on the caption starts the desktop's move, a click on the close box
// asks the window to close.  Neither reaches the program as a click.
bool HostWidget::FrameButton(const QMouseEvent& e) {
    if (!m_window || !isWindow() || !(m_window->style & WS_SYSMENU) || e.button() != Qt::LeftButton)
        return false;
    const QPoint at = e.position().toPoint();
    if (e.type() != QEvent::MouseButtonRelease) {
        m_closeBoxPressed = DrawnCloseBox(*m_window).contains(at);
        m_framePressed = m_closeBoxPressed || OnDrawnCaption(*m_window, at);
        if (m_framePressed && !m_closeBoxPressed)
            StartSystemMove(m_window->hwnd);
        return m_framePressed;
    }
    if (!std::exchange(m_framePressed, false))
        return false;
    if (std::exchange(m_closeBoxPressed, false) && DrawnCloseBox(*m_window).contains(at))
        AskToClose();
    return true;
}

// Every place the window system reports, the one the widget already holds
// too: the widget hears only of a place it did not hold, and a request the
// window system confirmed silently would stay asked for ever.  Qt's window
// hears each report once, and only reports.  A state the program does not
// offer (maximised, minimised) is left before anything is placed by it.
void HostWidget::FollowReportedPlace(const QEvent& e) {
    if (m_window && isWindow() && e.spontaneous() && WindowPositionsReported() &&
        windowHandle()->windowStates() == Qt::WindowNoState)
        m_window->Moved(static_cast<const QMoveEvent&>(e).pos());
}

void HostWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Installed once on each window Qt makes for the widget.
    if (isWindow() && windowHandle()) {
        windowHandle()->installEventFilter(this);
        // Only a size the window does not keep: drawn for nothing, a
        // picture meets the next configure half way.
        m_configures.Watch(*windowHandle(), [this] {
            if (m_window && SizeUnderStates(m_givenStates, OwnSize(), size()) != size())
                FitGivenSize();
        });
    }
    if (m_window && isWindow() && !m_watchingStates) {
        m_watchingStates = true;
        WatchStates(this, m_window->hwnd);
    }
}

void HostWidget::keyPressEvent(QKeyEvent* e) {
    if (TakenByComposition(*e))
        return;
    SyncModifierKeys(e->modifiers());
    const bool held = NoteKeyPress(*e);
    if (HeldSinceOpen(*e))
        return;
    KeyDown(VirtualKeyOf(e->key()), CharactersOf(*e), e->isAutoRepeat() || held, IsSystemKey(e->modifiers()));
}

QVariant HostWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    return InputMethodQuery(*this, query);
}

void HostWidget::inputMethodEvent(QInputMethodEvent* e) {
    InputMethodInput(*e);
    e->accept();
}

void HostWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (!m_window || e->type() != QEvent::WindowStateChange || !isWindow())
        return;
    if (isMinimized() && !MayMinimize(*m_window)) {
        // The desktop's minimise of this window alone, which its style
        // does not offer: the window comes back, its owners stay as they
        // are.  Looked at again once the desktop's word on the owners has
        // come too: the owner's minimise may be reported after this one.
        const HWND hwnd = m_window->hwnd;
        QMetaObject::invokeMethod(
            this, [hwnd] { RestoreUnasked(hwnd); }, Qt::QueuedConnection);
        return;
    }
    if (!isMinimized())
        m_window->minimizedByProgram = false;
    OwnedFollowOwnerState(this);
    if (isFullScreen() && FullScreenKept()) {
        // The desktop's full screen, asked by the user of the desktop's
        // own key: the window keeps its picture there, keys and clicks as
        // before, until the desktop takes the state back (FitGivenSize).
        return;
    }
    if (isMaximized() || isFullScreen()) {
        // The desktop's maximise box, which no window of the program
        // offers, or a full screen it does not keep: the window took the
        // size it was given, and goes back.
        QMetaObject::invokeMethod(this, &HostWidget::LeaveGivenState, Qt::QueuedConnection);
        return;
    }
    const UINT kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    ::SendMessage(m_window->hwnd, WM_SIZE, kind, MAKELPARAM(m_window->rect.width(), m_window->rect.height()));
}

// The size is drawn first: a compositor that took the state only with the
// window's next picture would compare the way back with the state before,
// and never answer it.  A window out of Qt's sight (its compositor's frames
// late) sends no picture: it goes back once in sight and drawn.
void HostWidget::LeaveGivenState() {
    if (!windowHandle() || !PicturesReachCompositor(*windowHandle())) {
        m_leaveWhenInSight = true;
        return;
    }
    repaint();
    showNormal();
}

// A disabled window takes neither the keys nor a click: the window that
// disabled it is waiting for an answer and comes forward with the keys,
// whether the desktop activated the disabled window (a click on it) or the
// click reached it first.
bool HostWidget::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyRelease:
        // A window disabled as another opened at a key's press takes none of
        // its input, yet the release it gets ends the key's press: missed,
        // the key would stay down, held since the opening for good.
        if (!isEnabled() && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            const auto& key = *static_cast<QKeyEvent*>(e);
            NoteKeyRelease(key);
            HeldSinceOpen(key);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        FollowPointer(*static_cast<QMouseEvent*>(e));
        if (Window* top = TopLevelOf(m_window); top && !top->Enabled()) {
            ActivateHolder(top);
            return true;
        }
        break;
    case QEvent::WindowActivate:
        if (m_window && isWindow() && !m_window->Enabled())
            ActivateHolder(m_window);
        break;
    case QEvent::ActivationChange:
        // The caption of a frame the layer draws shows whether the window
        // holds the keys.
        if (m_window && isWindow() && !DrawnFrameMargins(*m_window).isNull())
            update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

// Qt gives a popup that has the input the pointer's events over the
// program's other windows too: there they belong to the window under the
// pointer, as where a drop-down takes no grab (a drop-down's button sees
// the pointer come back over it).
void HostWidget::Mouse(QMouseEvent* e, UINT message) {
    if (!m_window)
        return;
    SyncModifierKeys(e->modifiers());
    HostWidget* under = this;
    // Qt gives a press to the widget of the press before while it has not
    // seen that one's release: where the release was lost, the new press
    // belongs under the pointer.
    const UINT button = message == WM_LBUTTONDOWN ? MK_LBUTTON : message == WM_RBUTTONDOWN ? MK_RBUTTON : 0;
    if (button && (Input().buttonsDown & button))
        if (HostWidget* at = HostUnder(this, e->globalPosition().toPoint()); at && at->m_window)
            under = at;
    if (under == this && isWindow() && windowType() == Qt::Popup && !rect().contains(e->position().toPoint()))
        if (HostWidget* other = HostUnder(parentWidget(), e->globalPosition().toPoint());
            other && other->m_window)
            under = other;
    HandOn(*under, *e, message);
}

void HostWidget::HandOn(HostWidget& under, const QMouseEvent& e, UINT message) {
    const QPoint p =
        (&under == this ? e.position().toPoint() : under.mapFromGlobal(e.globalPosition()).toPoint()) -
        under.ClientOrigin();
    MouseInput(under.m_window->hwnd, message, POINT{p.x(), p.y()}, KeyFlags(e.buttons(), e.modifiers()));
}

} // namespace platform::win
