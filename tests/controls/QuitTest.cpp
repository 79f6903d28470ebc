// A quit the program asks for ends the application's run.  Asked for while
// that run is not in its loop (the main window going as the program ends
// after it), it leaves alone the loops the thread enters later: a menu's, a
// file chooser's, a wait for the loop to go idle.

#include "platform/win/WinApp.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Quit, AQuitOutsideTheApplicationsRunLeavesLaterLoopsRunning) {
    const struct {
        const char* when;
        bool application;
    } cases[] = {
        {"an application object outside its run", true},
        {"no application object", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::optional<CWinApp> app;
        if (c.application)
            app.emplace();
        AfxPostQuitMessage(0);
        QEventLoop loop;
        bool ran = false;
        QTimer::singleShot(0, &loop, [&] {
            ran = true;
            loop.quit();
        });
        loop.exec();
        EXPECT_TRUE(ran);
    }
}

} // namespace
