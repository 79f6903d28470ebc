#include "tests/support/LayerReset.h"

#include "platform/win/Caret.h"
#include "platform/win/CompositionState.h"
#include "platform/win/InputState.h"
#include "platform/win/KeyState.h"
#include "platform/win/WindowTree.h"
#include "platform/win/Wnd.h"

#include <QCoreApplication>
#include <QEvent>

#include <vector>

namespace testsupport {

using namespace platform::win;

void ResetLayer() {
    ReleaseCapture();
    // Top-level windows first: each takes its children and, as it goes,
    // what it owns may go too; the rest are destroyed in turn.
    std::vector<HWND> windows;
    for (const auto& [hwnd, w] : Windows().windows)
        windows.push_back(hwnd);
    for (const HWND hwnd : windows)
        if (Window* w = Window::From(hwnd); w && !w->IsChild())
            DestroyWindowRecord(hwnd);
    while (!Windows().windows.empty())
        DestroyWindowRecord(Windows().windows.begin()->first);
    DestroyCaret();
    // Nothing is being composed; no window is told.
    Composing() = {};
    for (UINT key = 0; key < 256; ++key)
        SetKeyDown(key, false);
    Input() = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport
