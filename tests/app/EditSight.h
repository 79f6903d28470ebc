#pragma once

// An edit as a person sees it: its box in its top-level window's picture,
// where two looks differ, and the caret found as what blinks while the
// test's clock runs.

#include "platform/sys/VirtualClock.h"
#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace apptest {

// The edit's box in the picture of its top-level window.
inline QImage LookAt(CWnd& edit) {
    CWnd* top = edit.GetTopLevelParent();
    CRect r;
    edit.GetWindowRect(&r);
    top->ScreenToClient(&r);
    return platform::win::RenderWindow(top->GetSafeHwnd()).copy(r.left, r.top, r.Width(), r.Height());
}

// The box around every pixel where `a` and `b` differ; empty when they are
// the same.
inline QRect Difference(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// What changes in the edit's look while the clock runs on in small steps,
// until it changes (a blink) or a long while has passed; empty when
// nothing did.  The look before is kept in `before`.
inline QRect Blink(CWnd& edit, platform::VirtualClock& clock, QImage* before = nullptr) {
    constexpr int kStepMs = 20, kSteps = 500;
    const QImage first = LookAt(edit);
    if (before)
        *before = first;
    for (int i = 0; i < kSteps; ++i) {
        clock.Advance(kStepMs);
        if (const QRect changed = Difference(first, LookAt(edit)); !changed.isEmpty())
            return changed;
    }
    return {};
}

// Whether the caret shows in the look at once: what the next blink changes
// is lit now.  `caret` is the box of the blinking caret.
inline bool CaretLit(const QImage& look, const QImage& dark, const QRect& caret) {
    return !Difference(look.copy(caret), dark.copy(caret)).isEmpty();
}

// `image` enlarged `zoom` times, saved as `name` in the build folder.
inline bool SaveZoomed(const QImage& image, int zoom, const QString& name) {
    return image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(QCoreApplication::applicationDirPath() + "/..").absoluteFilePath(name));
}

} // namespace apptest
