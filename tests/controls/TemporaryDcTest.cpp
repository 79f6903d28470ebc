// Wrappers of device contexts the program does not own (CDC::FromHandle): one
// serves its whole message, even one that runs a modal loop; it goes when the
// thread's event loop is next idle or at once with its DC; a CDC the program
// owns is never freed for it.

#include "TestResources.h"
#include "platform/win/Dialog.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Window.h"
#include "tests/support/IdleLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr COLORREF kPainted = RGB(10, 200, 30);
constexpr COLORREF kCopied = RGB(220, 40, 90);

// Paints through wrappers taken at the start of the message, after a modal
// loop inside it has let the event loop go idle.
class ModalInPaint final : public CDialog {
public:
    CDC* memory = nullptr; // owned by the test
    bool keptThroughModal = false;

protected:
    void OnPaint() {
        CPaintDC paint(this);
        CDC* dc = CDC::FromHandle(paint.GetSafeHdc());
        CDC* source = CDC::FromHandle(memory->GetSafeHdc());
        const std::size_t live = CDC::TemporaryCount();
        EXPECT_TRUE(testsupport::LetTheLoopIdle());
        keptThroughModal = CDC::TemporaryCount() == live && CDC::FromHandle(paint.GetSafeHdc()) == dc &&
                           CDC::FromHandle(memory->GetSafeHdc()) == source;
        if (!keptThroughModal)
            return; // freed meanwhile: drawing through them would be a use after free
        dc->FillSolidRect(0, 0, 20, 20, kPainted);
        dc->BitBlt(20, 0, 10, 10, source, 0, 0, SRCCOPY);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ModalInPaint, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

struct MemoryDc {
    MemoryDc() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(10, 10, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 10, 10, kCopied);
    }
    CDC dc;
    CBitmap bitmap;
};

COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST(TemporaryDc, AWrapperServesItsWholeMessageAndGoesWhenTheLoopIsIdle) {
    TestResources res;
    res.AddDialog(760, "DIALOG 760 0 0 100 60\n");
    MemoryDc memory;
    ModalInPaint dlg;
    dlg.memory = &memory.dc;
    ASSERT_TRUE(dlg.Create(760));
    const QImage shown = platform::win::RenderWindow(dlg.GetSafeHwnd());
    EXPECT_TRUE(dlg.keptThroughModal);
    EXPECT_EQ(PixelAt(shown, 5, 5), kPainted);
    EXPECT_EQ(PixelAt(shown, 25, 5), kCopied);

    ASSERT_TRUE(testsupport::LetTheLoopIdle());
    EXPECT_EQ(CDC::TemporaryCount(), 0u);
    // The DC the program owns outlives the wrapper made for its handle.
    ASSERT_TRUE(memory.dc.GetSafeHdc());
    memory.dc.SetPixel(1, 1, kPainted);
    EXPECT_EQ(memory.dc.GetPixel(1, 1), kPainted);
    EXPECT_EQ(memory.dc.GetPixel(2, 2), kCopied);
}

TEST(TemporaryDc, ADeletedDcTakesItsWrapperAtOnce) {
    TestResources res;
    res.AddDialog(761, "DIALOG 761 0 0 100 60\n");
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(761));
    struct Case {
        const char* dc;
        std::function<HDC()> make;
        std::function<void()> remove;
    };
    MemoryDc memory;
    PAINTSTRUCT ps;
    const Case cases[] = {
        {"memory DC deleted by its owner", [&] { return memory.dc.GetSafeHdc(); },
         [&] { memory.dc.DeleteDC(); }},
        {"window's paint DC", [&] { return BeginPaint(dlg.GetSafeHwnd(), &ps); },
         [&] { EndPaint(dlg.GetSafeHwnd(), &ps); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dc);
        const std::size_t before = CDC::TemporaryCount();
        const HDC hdc = c.make();
        ASSERT_NE(CDC::FromHandle(hdc), nullptr);
        EXPECT_EQ(CDC::TemporaryCount(), before + 1);
        c.remove();
        EXPECT_EQ(CDC::TemporaryCount(), before);
    }
}

} // namespace
