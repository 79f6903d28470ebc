#pragma once

// Steps a test takes inside the program's modal dialogs: waiting until one
// runs, and keys pressed into it as a person presses them.

#include "platform/win/Dialog.h"
#include "tests/app/QtInput.h"

#include <QTimer>
#include <gtest/gtest.h>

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

// Runs `step` once a modal dialog of type T runs (a dialog may open from a
// posted message, after the step was set up); gives up after `tries` turns
// of the event loop.
template <typename T> void WhenOpen(std::function<void(T&)> step, int tries = 10000) {
    QTimer::singleShot(0, [step = std::move(step), tries] {
        if (auto* d = dynamic_cast<T*>(CDialog::ActiveModal()))
            step(*d);
        else if (tries > 0)
            WhenOpen<T>(step, tries - 1);
        else
            ADD_FAILURE() << "the dialog never opened";
    });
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
