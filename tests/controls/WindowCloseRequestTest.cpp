// The desktop's close request (a manager's close, Alt+F4) reaches a
// top-level window as input does: never a disabled window, and through the
// notice shown over it, the window the desktop would have made active.

#include "platform/sys/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Notes a close and ignores it, as the transfer notice does.
class CloseNotingWnd final : public CWnd {
public:
    int closes = 0;

protected:
    void OnClose() { ++closes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CloseNotingWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

void RequestClose(CWnd& w) {
    QCloseEvent close;
    QCoreApplication::sendEvent(platform::win::Window::From(w.GetSafeHwnd())->widget, &close);
    platform::PumpMessages();
}

TEST(CloseRequest, ReachesNoDisabledWindowAndGoesThroughTheNoticeShownOverIt) {
    struct Case {
        const char* name;
        bool disabled;
        bool notice;
        bool noticeShown;
        int ownerCloses;
        int noticeCloses;
    };
    const Case cases[] = {
        {"enabled, no notice", false, false, false, 1, 0},
        {"disabled", true, false, false, 0, 0},
        {"notice shown", false, true, true, 0, 1},
        {"notice hidden", false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseNotingWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, "KtCloseOwner", "Owner", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                   RECT{100, 100, 500, 400}, nullptr, 0));
        owner.ShowWindow(SW_SHOW);
        CloseNotingWnd notice;
        if (c.notice) {
            ASSERT_TRUE(notice.CreateEx(0, "KtCloseNotice", "Notice", WS_POPUP | WS_CAPTION,
                                        RECT{200, 200, 300, 260}, &owner, 0));
            if (c.noticeShown)
                notice.ShowWindow(SW_SHOW);
        }
        if (c.disabled)
            owner.EnableWindow(FALSE);
        RequestClose(owner);
        EXPECT_EQ(owner.closes, c.ownerCloses);
        EXPECT_EQ(notice.closes, c.noticeCloses);
        if (c.notice)
            notice.DestroyWindow();
        owner.DestroyWindow();
    }
}

} // namespace
