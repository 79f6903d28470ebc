// A long session's painting: the device-context wrappers handed out while the
// form, its graph and the transfer popup paint go with their DCs, and those of
// a DC that stays go once the event loop has been idle, however many paints
// came before.

#include "app/DisplayDlg.h"
#include "platform/gdi/Dc.h"
#include "platform/win/Window.h"
#include "tests/app/AppFixture.h"
#include "tests/support/IdleLoop.h"

namespace {

class PaintWrappers : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    static std::size_t LiveOnceIdle() {
        EXPECT_TRUE(testsupport::LetTheLoopIdle());
        return CDC::TemporaryCount();
    }
};

TEST_F(PaintWrappers, RepaintsAndTransferPopupsLeaveNoneOnceTheLoopIsIdle) {
    CFStatic& graph = View()->GetOutputPage().m_graph;
    ASSERT_TRUE(graph.GetSafeHwnd());
    for (int i = 0; i < 100; ++i) {
        View()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        graph.RedrawWindow();
        platform::win::RenderWindow(View()->GetSafeHwnd());
    }
    // Every DC these paints wrapped has gone.
    EXPECT_EQ(CDC::TemporaryCount(), 0u)
        << "wrappers outlive their DCs: after 100 repaints, before the loop idles";
    EXPECT_EQ(LiveOnceIdle(), 0u) << "after 100 repaints";

    // Each popup's background is also drawn into a DC that stays, as when a
    // picture of it is taken.
    CDC kept;
    ASSERT_TRUE(kept.CreateCompatibleDC(nullptr));
    CBitmap picture;
    picture.CreateBitmap(400, 200, 1, 32, nullptr);
    kept.SelectObject(&picture);
    for (int i = 0; i < 20; ++i) {
        CDisplayDlg::ShowTransferPopup(1);
        ASSERT_NE(g_pDisplayDlg, nullptr);
        g_pDisplayDlg->m_progress.SetPos(i * 5);
        platform::win::RenderWindow(g_pDisplayDlg->GetSafeHwnd());
        g_pDisplayDlg->SendMessage(WM_ERASEBKGND, WPARAM(kept.GetSafeHdc()), 0);
        CDisplayDlg::CloseTransferPopup();
        Pump();
    }
    EXPECT_EQ(LiveOnceIdle(), 0u)
        << "wrappers of a DC that stays outlive the idle loop: after 20 transfer popups";
}

} // namespace
