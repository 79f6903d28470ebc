/*
 * Drives a CBitmapSlider inside a dialog built from test resources and checks, through rendered
 * pixels and the notices the slider posts to its parent, where the thumb is drawn and what a drag,
 * a press beside the thumb, keys and the wheel report. The fixture gives a 20 x 110 vertical
 * channel, a 16 x 10 thumb and 5-pixel end margins, so the thumb centre travels from y 10 to y
 * 100. SliderDialog records each UM_SLIDER_TRACKING and UM_SLIDER_POSITION with its LPARAM, and
 * Notices pumps the queue before handing them over. Timed reports depend on the virtual clock,
 * which the tests advance by hand. A horizontal fixture reuses the same dialog with new bitmaps,
 * and a last test links CFilter objects to the slider.
 */
#include "controls/BitmapSlider.h"
#include "TestResources.h"
#include "controls/ButtonRadio.h"
#include "controls/SharedGdiObjects.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "platform/sys/UserMessages.h"
#include "platform/sys/VirtualClock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

namespace {

// Solid colours of the channel and thumb bitmaps, and the key colour the transparent thumb is
// filled with; tests tell which bitmap is drawn at a pixel by its colour.
constexpr COLORREF kChannel = RGB(0, 0, 160), kThumb = RGB(220, 30, 30), kKey = RGB(255, 0, 255);

// Dialog 600 with the slider bound to control 1100 and a radio button to 1200; it keeps every
// slider notice in arrival order so tests can compare the whole sequence.
class SliderDialog final : public CDialog {
public:
    CBitmapSlider slider;
    CButtonRadio radio;
    // Message id and LPARAM of each notice; the LPARAM carries the raw position, as the step test
    // shows by receiving 1 where GetPos would be 99.
    std::vector<std::pair<UINT, LPARAM>> notices;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 1100, slider);
        DDX_Control(dx, 1200, radio);
    }
    LRESULT OnTracking(WPARAM, LPARAM lp) {
        notices.push_back({UM_SLIDER_TRACKING, lp});
        return 0;
    }
    LRESULT OnPosition(WPARAM, LPARAM lp) {
        notices.push_back({UM_SLIDER_POSITION, lp});
        return 0;
    }
    // Only the dialog's own background gets the shared dialog brush; controls keep what CDialog
    // returns, so the radio test sees what the button itself paints behind its caption.
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
        HBRUSH answer = CDialog::OnCtlColor(dc, wnd, kind);
        return kind == CTLCOLOR_DLG ? g_brDlgBk.GetHandle() : answer;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SliderDialog, CDialog)
ON_MESSAGE(UM_SLIDER_TRACKING, &SliderDialog::OnTracking)
ON_MESSAGE(UM_SLIDER_POSITION, &SliderDialog::OnPosition)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class BitmapSliderTest : public ::testing::Test {
protected:
    // Bitmap 40 is the 20 x 110 channel and 41 the 16 x 10 thumb; the static control 1100 in
    // dialog 600 becomes the slider through DDX.
    void SetUp() override {
        res.AddBitmap(40, 20, 110, kChannel);
        res.AddBitmap(41, 16, 10, kThumb);
        res.AddDialog(600, "DIALOG 600 0 0 200 120\n"
                           "CONTROL 1100 Static WS_VISIBLE 10 5 20 20 \"\"\n"
                           "CONTROL 1200 Button WS_VISIBLE|BS_AUTORADIOBUTTON 60 10 60 12 \"Left\"\n");
        // The brush is a shared global, so it is made once and reused by later tests.
        if (!g_brDlgBk.GetSafeHandle())
            CreateDialogBrush();
        ASSERT_TRUE(dlg.Create(600));
        ASSERT_TRUE(dlg.slider.SetBitmapChannel(40, 0, FALSE, 0, 0, 0));
        ASSERT_TRUE(dlg.slider.SetBitmapThumb(41, 0, FALSE, 0, 0, 0));
        // With a vertical slider the top and bottom margins of 5 plus half the thumb's 10-pixel
        // height place the thumb centre between y 10 and y 100.
        dlg.slider.SetRange(0, 100);
        dlg.slider.SetMargin(2, 5, 2, 5);
    }
    QImage Render() { return platform::win::RenderWindow(dlg.GetSafeHwnd()); }
    // Converts the control's screen rectangle into dialog client coordinates, because the image is
    // a render of the whole dialog, then reads the pixel at (x, y) inside the control.
    COLORREF At(const QImage& image, CWnd& w, int x, int y) {
        CRect r;
        w.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const QRgb p = image.pixel(r.left + x, r.top + y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    // Pumps posted messages first, since the slider posts its notices, then empties the list so
    // each check sees only what happened since the last call.
    std::vector<std::pair<UINT, LPARAM>> Notices() {
        platform::PumpMessages();
        return std::exchange(dlg.notices, {});
    }
    // x 10 is the middle of the 20-pixel-wide channel, so vertical tests only choose y.
    void Mouse(UINT m, int y) { platform::win::MouseInput(dlg.slider.GetSafeHwnd(), m, {10, y}); }

    platform::VirtualClock clock;
    TestResources res;
    SliderDialog dlg;
};

TEST_F(BitmapSliderTest, ThumbFollowsThePositionByKind) {
    // Travel of the thumb centre: 5 + 5 = 10 .. 110 - 5 - 5 = 100.
    struct Case {
        int kind, max, value, centre;
    } cases[] = {
        {0, 100, 100, 10}, {0, 100, 0, 100}, {10, 240, 320, 10}, {10, 240, 80, 100}, {33, 100, 50, 55}};
    // Kind 0 over 0..100 shows 100 at the top and 0 at the bottom; kind 10 over 0..240 shows 320
    // at the top and 80 at the bottom; kind 33 puts 50 at the middle, centre 55.
    for (const auto& c : cases) {
        dlg.slider.SetValueKind(c.kind);
        dlg.slider.SetRange(0, c.max);
        dlg.slider.SetPos(c.value);
        EXPECT_EQ(dlg.slider.GetPos(), c.value) << c.kind;
        const QImage image = Render();
        EXPECT_EQ(At(image, dlg.slider, 10, c.centre), kThumb) << c.kind << " " << c.value;
        // Six pixels above the centre is one past the thumb's top edge at centre - 5, so the
        // channel must show there.
        EXPECT_EQ(At(image, dlg.slider, 10, c.centre - 6), kChannel) << c.kind << " " << c.value;
    }
}

TEST_F(BitmapSliderTest, TransparentThumbLetsTheChannelShowThroughItsKeyPixels) {
    res.AddBitmap(42, 16, 10, kKey); // every pixel has the key colour
    // With every thumb pixel equal to the key, masking from the pixel colour leaves nothing of the
    // thumb, and position 50 puts its centre at y 55 over the channel.
    ASSERT_TRUE(dlg.slider.SetBitmapThumb(42, 0, TRUE, CBitmapSlider::kMaskFromPixel, 0, 0));
    dlg.slider.SetPos(50);
    EXPECT_EQ(At(Render(), dlg.slider, 10, 55), kChannel);
    // The same id again changes nothing, whatever the other arguments say.
    EXPECT_TRUE(dlg.slider.SetBitmapThumb(42, 0, FALSE, 0, 0, 0));
    EXPECT_EQ(At(Render(), dlg.slider, 10, 55), kChannel);
}

TEST_F(BitmapSliderTest, DraggingReportsEvery50MsAndOnRelease) {
    dlg.slider.SetPos(100); // raw 0, centre 10
    Notices();
    Mouse(WM_LBUTTONDOWN, 12); // on the thumb: a drag
    EXPECT_EQ(Notices(), (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_TRACKING, 0}})); // the focus
    // The press at y 12 grabbed the thumb 2 pixels below its centre, so moving to 57 sets the
    // centre at 55: (55 - 10) / 90 x 100 = raw 50.
    Mouse(WM_MOUSEMOVE, 57);
    // The tracking report waits until 50 ms of clock time have passed.
    clock.Advance(50);
    EXPECT_EQ(Notices(), (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_TRACKING, 50}}));
    clock.Advance(50); // nothing changed since
    EXPECT_TRUE(Notices().empty());
    // Releasing posts the final position even though it equals the last tracked one.
    Mouse(WM_LBUTTONUP, 57);
    EXPECT_EQ(Notices(), (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_POSITION, 50}}));
    EXPECT_EQ(dlg.slider.GetPos(), 50);
}

// A window holding the slider disabled during a drag takes the mouse from
// it: the drag ends where it is, and the pointer, its button up by the
// time it comes back, moves nothing.
TEST_F(BitmapSliderTest, ADragWhoseMouseIsTakenEndsWhereItIs) {
    dlg.slider.SetPos(100);
    Notices();
    Mouse(WM_LBUTTONDOWN, 12);
    Mouse(WM_MOUSEMOVE, 57);
    Notices();
    // Disabling the dialog ends the drag at once, posting the position reached, raw 50.
    dlg.EnableWindow(FALSE);
    EXPECT_EQ(Notices(), (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_POSITION, 50}}));
    dlg.EnableWindow(TRUE);
    // The button was never released, yet this move and 100 ms of time neither move the thumb nor
    // report anything.
    Mouse(WM_MOUSEMOVE, 95);
    clock.Advance(100);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(dlg.slider.GetPos(), 50);
}

TEST_F(BitmapSliderTest, APressBesideTheThumbStepsOnceAndDoesNotDrag) {
    dlg.slider.SetPos(100);
    Notices();
    // y 90 is below the thumb, which spans y 5 to 15 at raw 0, so the press steps the raw position
    // by one toward it; the move while held does not drag.
    Mouse(WM_LBUTTONDOWN, 90);
    Mouse(WM_MOUSEMOVE, 95);
    Mouse(WM_LBUTTONUP, 95);
    EXPECT_EQ(dlg.slider.GetRawPos(), 1);
    auto n = Notices();
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back(), (std::pair<UINT, LPARAM>{UM_SLIDER_POSITION, 1}));
}

TEST_F(BitmapSliderTest, KeysAndWheelClampAndAlwaysReport) {
    // Keys reach the slider only while it holds the focus.
    dlg.slider.SetFocus();
    dlg.slider.SetPos(5); // raw 95
    Notices();
    // Page down from raw 95 would pass 100, so it clamps there; the wheel down that follows still
    // reports 100 rather than nothing.
    platform::win::KeyInput(VK_NEXT);
    EXPECT_EQ(dlg.slider.GetRawPos(), 100);
    platform::win::WheelInput(dlg.slider.GetSafeHwnd(), -WHEEL_DELTA, {5, 5});
    EXPECT_EQ(Notices(),
              (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_POSITION, 100}, {UM_SLIDER_POSITION, 100}}));
    // Wheel up steps one raw unit to 99 and Home goes to raw 0; each posts a notice.
    platform::win::WheelInput(dlg.slider.GetSafeHwnd(), WHEEL_DELTA, {5, 5});
    platform::win::KeyInput(VK_HOME);
    EXPECT_EQ(Notices(),
              (std::vector<std::pair<UINT, LPARAM>>{{UM_SLIDER_POSITION, 99}, {UM_SLIDER_POSITION, 0}}));
}

TEST_F(BitmapSliderTest, ARadioButtonShowsTheDialogColourBehindItsCaption) {
    const QImage image = Render();
    // The pixel 50 across and one row down inside the radio must match the dialog's colour, not a
    // colour of the button's own.
    EXPECT_EQ(At(image, dlg.radio, 50, 1), RGB(227, 228, 238));
}

} // namespace

namespace {

// A horizontal fader of 110 x 20 pixels: the thumb (10 x 16) travels with
// its centre from x 10 to 100, its top at y 2.
class HorizontalSliderTest : public BitmapSliderTest {
protected:
    // Runs the vertical setup, then replaces both bitmaps with horizontal ones; the margins swap
    // so the 5-pixel ends lie on the left and right.
    void SetUp() override {
        BitmapSliderTest::SetUp();
        res.AddBitmap(50, 110, 20, kChannel);
        res.AddBitmap(51, 10, 16, kThumb);
        // Dragging and the thumb's travel follow x from here on.
        dlg.slider.SetVerticalDrag(FALSE);
        ASSERT_TRUE(dlg.slider.SetBitmapChannel(50, 0, FALSE, 0, 0, 0));
        ASSERT_TRUE(dlg.slider.SetBitmapThumb(51, 0, FALSE, 0, 0, 0));
        dlg.slider.SetValueKind(33);
        dlg.slider.SetRange(0, 100);
        dlg.slider.SetMargin(5, 2, 5, 2);
    }
    // y 10 is the middle of the 20-pixel-tall channel.
    void MouseX(UINT m, int x) { platform::win::MouseInput(dlg.slider.GetSafeHwnd(), m, {x, 10}); }
};

TEST_F(HorizontalSliderTest, TheThumbTravelsAndIsDraggedAlongX) {
    // Kind 33 maps 0 to the left end at x 10 and 100 to the right end at x 100.
    const struct { int value, centre; } cases[] = {{0, 10}, {50, 55}, {100, 100}};
    for (const auto& c : cases) {
        dlg.slider.SetPos(c.value);
        const QImage image = Render();
        EXPECT_EQ(At(image, dlg.slider, c.centre, 10), kThumb) << c.value;
        EXPECT_EQ(At(image, dlg.slider, c.centre - 6, 10), kChannel) << c.value;
        EXPECT_EQ(At(image, dlg.slider, c.centre, 1), kChannel) << c.value; // above the thumb's top
    }

    dlg.slider.SetPos(0);
    Notices();
    // The thumb at value 0 spans x 5 to 15; the grab 2 pixels right of its centre and the move to
    // 57 centre it at 55, value 50.
    MouseX(WM_LBUTTONDOWN, 12); // on the thumb
    MouseX(WM_MOUSEMOVE, 57);
    MouseX(WM_LBUTTONUP, 57);
    EXPECT_EQ(Notices().back(), (std::pair<UINT, LPARAM>{UM_SLIDER_POSITION, 50}));
    EXPECT_EQ(dlg.slider.GetPos(), 50);
    EXPECT_EQ(At(Render(), dlg.slider, 55, 10), kThumb);

    // Time passes before the next press so it is not paired with the drag's press.
    clock.Advance(1000);
    MouseX(WM_LBUTTONDOWN, 95); // beside the thumb: one step toward the press
    MouseX(WM_LBUTTONUP, 95);
    // The thumb at 55 spans x 50 to 60, so 95 lies to its right and the value steps from 50 to 51.
    EXPECT_EQ(dlg.slider.GetPos(), 51);
}

// A filter bound to a real slider moves it: a crossover's frequency by its
// index, a band's dragged gain by its position.
TEST_F(BitmapSliderTest, AFilterMovesTheSliderBoundToIt) {
    // The crossover is set to frequency 20 while unlinked; only the change made after linking is
    // checked on the slider.
    CFilter crossover;
    crossover.SetHandlesMode(0);
    crossover.SetType(CFilter::HighPass);
    crossover.SetFreq(20, 0);
    crossover.SetGraphRect(CRect(40, 10, 640, 250));
    dlg.slider.SetValueKind(1);
    dlg.slider.SetRange(0, 240);
    crossover.SetLinkedSlider(&dlg.slider);
    crossover.SetFreq(1000, 1);
    // The slider runs inverted here: the frequency's index sits at raw 240 minus that index.
    EXPECT_EQ(dlg.slider.GetRawPos(), 240 - FreqToIndex(1000));
    // Unlinked so only the band drives the slider from here.
    crossover.SetLinkedSlider(nullptr);

    CFilter band;
    band.SetType(CFilter::Peaking);
    band.SetFreq(1000, 0);
    band.SetGainIndex(200);
    band.SetGraphRect(CRect(40, 10, 640, 250));
    dlg.slider.SetValueKind(0);
    dlg.slider.SetRange(0, 400);
    band.SetLinkedSlider(&dlg.slider);
    // The graph is 240 pixels tall from y 10, so its middle is y 130; the drag to y 80 is 50
    // pixels up.
    band.BeginDrag(band.GetHandleRect().CenterPoint());
    // 5 dB above the middle of the 24 dB plot.
    band.DragPoint(CPoint(band.GetHandleRect().CenterPoint().x, 10 + 120 - 50));
    // The gain index moves from 200 to 250, which the slider shows as position 250 and raw 150,
    // that is 400 minus 250.
    EXPECT_EQ(band.GetGainIndex(), 250);
    EXPECT_EQ(dlg.slider.GetPos(), 250);
    EXPECT_EQ(dlg.slider.GetRawPos(), 150);
}

} // namespace
