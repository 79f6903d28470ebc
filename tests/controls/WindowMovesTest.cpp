// Where a top-level window is, as the window system reports it: the
// program's own moves, confirmed as they go or late, and moves another
// client (the window manager) makes afterwards.

#include "TestResources.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

std::string Text(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

// A drag of the window's background, 20 pixels a step.
std::vector<QPoint> Drag(QPoint from, QPoint to) {
    std::vector<QPoint> places;
    for (QPoint p = from; p != to; p += QPoint(20, 0))
        places.push_back(p);
    places.push_back(to);
    return places;
}

TEST(WindowMoves, TheWindowIsWhereTheWindowSystemLastPutIt) {
    struct Case {
        const char* what;
        bool confirmedAsItGoes; // else every place is reported after the last request
        std::optional<QPoint> movedByOthers;
        QPoint at;
    } const cases[] = {
        {"a move onto a place the drag passed", true, QPoint(419, 234), {419, 234}},
        {"a move onto the drag's start", true, QPoint(319, 234), {319, 234}},
        {"a move off the drag's path", true, QPoint(500, 300), {500, 300}},
        {"the drag's places reported late", false, std::nullopt, {439, 234}},
    };
    TestResources res;
    res.AddDialog(750, "DIALOG 750 0 0 100 50\nSTYLE WS_POPUP\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDialog dlg(750);
        ASSERT_TRUE(dlg.Create(750));
        dlg.ShowWindow(SW_SHOW);
        auto& record = *platform::win::Window::From(dlg.GetSafeHwnd());
        ASSERT_TRUE(record.widget && record.widget->windowHandle());
        // What the window system has queued is delivered.
        const auto settle = [] { QCoreApplication::processEvents(); };
        settle();
        for (QPoint p : Drag({319, 234}, {439, 234})) {
            record.SetRect(QRect(p, record.rect.size()), false);
            if (c.confirmedAsItGoes)
                settle();
        }
        settle();
        if (c.movedByOthers) {
            // Qt's window moved without the program asking.
            record.widget->windowHandle()->setPosition(*c.movedByOthers);
            settle();
        }
        EXPECT_EQ(Text(record.rect.topLeft()), Text(c.at));
        // What the program places next keeps the window there.
        record.SyncWidget();
        settle();
        EXPECT_EQ(Text(record.widget->geometry().topLeft()), Text(c.at));
    }
}

} // namespace
