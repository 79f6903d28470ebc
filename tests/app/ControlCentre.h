#pragma once

// Where a control of the program run in the test process stands in its
// top-level window: the place a click on it goes by xdotool, relative to
// that window, on a server where the same program shows the same window.

#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QPoint>
#include <QWidget>

namespace apptest {

// The centre of `control`; a null point when there is no such control or
// it has no widget.
inline QPoint CentreInWindow(CWnd* control) {
    const platform::win::Window* window =
        control ? platform::win::Window::From(control->GetSafeHwnd()) : nullptr;
    if (!window || !window->widget)
        return {};
    return window->widget->mapTo(window->widget->window(), window->widget->rect().center());
}

} // namespace apptest
