#pragma once

// Steps a test takes inside dialogs: waiting until a modal one runs, keys
// pressed into it as a person presses them, and a dialog that only notes
// what its keys press.

#include "platform/win/Dialog.h"
#include "tests/app/QtInput.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace apptest {

// The keys the dialogs answer to, as the X11 desktop gives them (Shift+Tab
// comes as Backtab).
inline const Stroke kTab{Qt::Key_Tab};
inline const Stroke kBackTab{Qt::Key_Backtab, Qt::ShiftModifier};
inline const Stroke kEnter{Qt::Key_Return};
inline const Stroke kSpace{Qt::Key_Space};
inline const Stroke kRight{Qt::Key_Right};
inline const Stroke kEscape{Qt::Key_Escape};

// A dialog that notes the buttons its keys press instead of acting on them.
class NotingDialog final : public CDialog {
public:
    std::vector<int> pressed;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (HIWORD(wParam) == BN_CLICKED)
            pressed.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Runs `step` once a modal dialog of type T runs (a dialog may open from a
// posted message, after the step was set up).  Looked for at each turn of
// the event loop; a dialog that has not opened after a long while is a
// failure, and the dialog running then is ended so that the test goes on.
template <typename T> void WhenOpen(std::function<void(T&)> step) {
    auto* timer = new QTimer;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), giveUp] {
        auto* dialog = dynamic_cast<T*>(CDialog::ActiveModal());
        const bool late = !dialog && std::chrono::steady_clock::now() > giveUp;
        if (!dialog && !late)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog) {
            step(*dialog);
            return;
        }
        ADD_FAILURE() << "the dialog never opened";
        if (CDialog* open = CDialog::ActiveModal())
            open->EndDialog(IDCANCEL);
    });
    timer->start(1);
}

// Runs `step` once a popup menu runs (it opens in a modal loop of its own,
// after the step was set up); a menu that has not opened after a long while
// is left to the test's own checks.  The menu is closed after the step,
// whatever the step found, so that the test goes on.
inline void WhenMenuOpen(std::function<void(QMenu&)> step) {
    auto* timer = new QTimer;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), giveUp] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && std::chrono::steady_clock::now() < giveUp)
            return;
        timer->stop();
        timer->deleteLater();
        if (!menu)
            return;
        step(*menu);
        if (QApplication::activePopupWidget() == menu)
            menu->close();
    });
    timer->start(1);
}

// Presses `keys` in a running dialog; a dialog they leave open is closed
// afterwards, and the answer says so.
inline std::shared_ptr<bool> PressInto(CDialog& d, const std::vector<Stroke>& keys) {
    auto stillOpen = std::make_shared<bool>(false);
    Press(keys);
    QTimer::singleShot(0, [hwnd = d.GetSafeHwnd(), stillOpen] {
        CDialog* open = CDialog::ActiveModal();
        if (open && open->GetSafeHwnd() == hwnd) {
            *stillOpen = true;
            open->EndDialog(-1);
        }
    });
    return stillOpen;
}

} // namespace apptest
