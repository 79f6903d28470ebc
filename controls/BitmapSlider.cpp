/*
 * A slider drawn from bitmaps on a static control: a channel picture and a thumb picture, each
 * with an optional active picture, and masks cut from a key colour so the control's background
 * shows through. The position m_nPos is an index along one axis, vertical or horizontal. Pixel,
 * PosFromPixel and ClampCentre convert between that index and pixels, using the margins and the
 * thumb size. Clicks, drags, keys and the wheel change m_nPos and post UM_SLIDER_TRACKING or
 * UM_SLIDER_POSITION to the parent. A 50 ms timer limits how often tracking reports go out during
 * a drag.
 */
#include "controls/BitmapSlider.h"

#include "controls/MemDC.h"
#include "controls/NumEdit.h"
#include "model/DataDefine.h"
#include "platform/sys/UserMessages.h"
#include "platform/win/PaintDC.h"

#include <algorithm>

// Besides the standard window messages, UM_SLIDER_TAKE_FOCUS is routed to OnTakeFocus.
BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_MESSAGE(UM_SLIDER_TAKE_FOCUS, &CBitmapSlider::OnTakeFocus)
END_MESSAGE_MAP()

BOOL CBitmapSlider::LoadPicture(CBitmap& picture, CBitmap& mask, UINT id, BOOL transparent,
                                COLORREF maskColor, int x, int y) {
    // Both bitmaps are emptied first, so a failed load leaves neither the old picture nor an old
    // mask behind.
    picture.DeleteObject();
    mask.DeleteObject();
    if (!picture.LoadBitmap(id))
        return FALSE;
    if (!transparent)
        return TRUE;
    BITMAP info;
    picture.GetBitmap(&info);
    CDC pictureDC, maskDC;
    pictureDC.CreateCompatibleDC(nullptr);
    maskDC.CreateCompatibleDC(nullptr);
    CBitmap* oldPicture = pictureDC.SelectObject(&picture);
    // With kMaskFromPixel the key colour is read from the picture's pixel at (x, y); otherwise
    // maskColor is the key.
    const COLORREF key = maskColor == kMaskFromPixel ? pictureDC.GetPixel(x, y) : maskColor;
    mask.CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // The mask: 1 where the picture has the key colour.
    pictureDC.SetBkColor(key);
    // Copying colour to monochrome sets a bit to 1 where the source pixel equals the background
    // colour, which is the key here.
    maskDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &pictureDC, 0, 0, SRCCOPY);
    // The picture: black where the mask is 1.
    pictureDC.SetBkColor(RGB(0, 0, 0));
    pictureDC.SetTextColor(RGB(255, 255, 255));
    // Going from monochrome to colour, 1 bits become the background colour (black) and 0 bits the
    // text colour (white), so SRCAND clears only the key pixels. DrawPicture's SRCPAINT depends on
    // those black pixels.
    pictureDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &maskDC, 0, 0, SRCAND);
    maskDC.SelectObject(oldMask);
    pictureDC.SelectObject(oldPicture);
    return TRUE;
}

BOOL CBitmapSlider::SetBitmapChannel(UINT channelId, UINT activeId, BOOL transparent, COLORREF maskColor,
                                     int x, int y) {
    // Id 0 unloads the channel and its active picture and reports success.
    if (channelId == 0) {
        m_bmChannel.DeleteObject();
        m_bmChannelMask.DeleteObject();
        m_bmChannelActive.DeleteObject();
        m_bmChannelActiveMask.DeleteObject();
        m_bChannelSet = FALSE;
        m_bHasActiveChannel = FALSE;
        return TRUE;
    }
    // On this failure the active channel keeps what it had before the call.
    if (!LoadPicture(m_bmChannel, m_bmChannelMask, channelId, transparent, maskColor, x, y))
        return FALSE;
    if (activeId) {
        // A failed active picture also drops the plain channel just loaded, leaving no channel at
        // all.
        if (!LoadPicture(m_bmChannelActive, m_bmChannelActiveMask, activeId, transparent, maskColor, x, y)) {
            m_bmChannel.DeleteObject();
            m_bmChannelMask.DeleteObject();
            m_bChannelSet = FALSE;
            m_bHasActiveChannel = FALSE;
            return FALSE;
        }
        m_bHasActiveChannel = TRUE;
    } else {
        m_bHasActiveChannel = FALSE;
    }
    BITMAP info;
    m_bmChannel.GetBitmap(&info);
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight;
    // The window takes the channel bitmap's size, and m_rcControl, which Pixel and painting use,
    // follows it.
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(&m_rcControl);
    m_bChannelTransparent = transparent;
    m_bChannelSet = TRUE;
    if (CWnd* parent = GetParent()) {
        CRect rect;
        GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
        // The parent repaints the area under the control, because a transparent channel shows the
        // parent through it.
        parent->InvalidateRect(&rect, TRUE);
    }
    return TRUE;
}

BOOL CBitmapSlider::SetBitmapThumb(UINT thumbId, UINT activeId, BOOL transparent, COLORREF maskColor, int x,
                                   int y) {
    // A call with the thumb id already loaded returns at once, even when activeId or the mask
    // arguments differ.
    if (int(thumbId) == m_nLoadedThumb)
        return TRUE;
    if (thumbId == 0) {
        m_bmThumb.DeleteObject();
        m_bmThumbMask.DeleteObject();
        m_bmThumbActive.DeleteObject();
        m_bmThumbActiveMask.DeleteObject();
        m_bThumbSet = FALSE;
        m_bHasActiveThumb = FALSE;
        m_nLoadedThumb = -1;
        return TRUE;
    }
    auto fail = [&] {
        m_bmThumb.DeleteObject();
        m_bmThumbMask.DeleteObject();
        m_bThumbSet = FALSE;
        m_bHasActiveThumb = FALSE;
        m_nLoadedThumb = -1;
        return FALSE;
    };
    if (!LoadPicture(m_bmThumb, m_bmThumbMask, thumbId, transparent, maskColor, x, y))
        return fail();
    if (activeId) {
        if (!LoadPicture(m_bmThumbActive, m_bmThumbActiveMask, activeId, transparent, maskColor, x, y))
            return fail();
        m_bHasActiveThumb = TRUE;
    } else {
        m_bHasActiveThumb = FALSE;
    }
    BITMAP info;
    m_bmThumb.GetBitmap(&info);
    m_nThumbWidth = info.bmWidth;
    m_nThumbHeight = info.bmHeight;
    // Without a channel, the length along the axis comes from the current client rect instead of a
    // bitmap.
    if (!m_bChannelSet) {
        GetClientRect(&m_rcControl);
        m_nWidth = m_rcControl.Width();
        m_nHeight = m_rcControl.Height();
    }
    m_bThumbTransparent = transparent;
    m_nLoadedThumb = int(thumbId);
    m_bThumbSet = TRUE;
    if (CWnd* parent = GetParent()) {
        CRect rect;
        GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
        parent->InvalidateRect(&rect, TRUE);
    }
    return TRUE;
}

void CBitmapSlider::SetRange(int, int maximum, BOOL redraw) {
    // The first argument is ignored: the minimum is always 0.
    m_nMin = 0;
    m_nMax = maximum;
    if (redraw)
        Invalidate(TRUE);
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
}

void CBitmapSlider::SetPos(int value) {
    switch (m_nValueKind) {
    case 10:
        // SetPos and GetPos are inverses for each kind. In the default kind with m_nMax 100, a
        // value of 30 gives m_nPos 70, and GetPos gives back 100 - 70 = 30.
        m_nPos = m_nMax - value + 80;
        break;
    case 33:
        m_nPos = value;
        break;
    case 34:
        m_nPos = value - 20;
        break;
    default:
        m_nPos = m_nMax - value;
        break;
    }
    Invalidate(TRUE);
    UpdateWindow();
}

int CBitmapSlider::GetPos() const {
    switch (m_nValueKind) {
    case 10:
        return m_nMax - m_nPos + 80;
    case 33:
        return m_nPos;
    case 34:
        return m_nPos + 20;
    default:
        return m_nMax - m_nPos;
    }
}

void CBitmapSlider::SetPosByValue(int frequencyHz) {
    // Only kinds 1 and 2 take a frequency. Any other kind keeps m_nPos and only clamps it.
    if (m_nValueKind == 1)
        m_nPos = m_nMax - FreqToIndex(frequencyHz);
    else if (m_nValueKind == 2)
        m_nPos = m_nMax + 192 - FreqToIndex(frequencyHz);
    // The upper bound is at least m_nMin, because std::clamp needs lo <= hi even when m_nMax is
    // below m_nMin.
    m_nPos = std::clamp(m_nPos, m_nMin, std::max(m_nMin, m_nMax));
    Invalidate(TRUE);
}

void CBitmapSlider::Enable(BOOL enable) {
    m_bEnabled = enable;
    // Capture is released here because OnLButtonUp returns early on a disabled slider. m_bDragging
    // is cleared first, so OnCaptureChanged sends no report.
    if (!enable && m_bDragging) {
        m_bDragging = FALSE;
        ::ReleaseCapture();
    }
    Invalidate(TRUE);
}

void CBitmapSlider::SetThumbAltBitmap(UINT id) {
    // The alternate thumb, drawn while disabled, always takes its key colour from its top-left
    // pixel.
    m_bThumbAlt = LoadPicture(m_bmThumbAlt, m_bmThumbAltMask, id, TRUE, kMaskFromPixel, 0, 0);
    Invalidate(TRUE);
}

void CBitmapSlider::SetFocusMark(BOOL focused) {
    if (focused == m_bFocused)
        return;
    m_bFocused = focused;
    Invalidate(TRUE);
}

// Returns the length along the axis, the start and end margins, the thumb size on that axis, and
// the margin across it, where the thumb is drawn.
CBitmapSlider::Axis CBitmapSlider::Primary() const {
    if (m_bVertical)
        return {m_nHeight, m_nMarginTop, m_nMarginBottom, m_nThumbHeight, m_nMarginLeft};
    return {m_nWidth, m_nMarginLeft, m_nMarginRight, m_nThumbWidth, m_nMarginTop};
}

int CBitmapSlider::Pixel(int pos) const {
    const Axis a = Primary();
    const double travel = a.length - a.marginStart - a.marginEnd - a.thumb;
    const int range = m_nMax - m_nMin;
    // Gives the thumb centre for pos. With length 200, margins 10 and 10, thumb 20 and a range of
    // 0..80, the travel is 160, and pos 40 gives 10 + 10 + 80 = 100. An empty range gives the
    // first centre.
    return a.marginStart + a.thumb / 2 + (range ? int(travel * (pos - m_nMin) / range) : 0);
}

int CBitmapSlider::PosFromPixel(int along) const {
    const Axis a = Primary();
    const int travel = a.length - a.marginStart - a.marginEnd - a.thumb;
    if (travel <= 0)
        return m_nMin;
    // The inverse of Pixel, truncated toward zero: in the same example, pixel 100 gives 0 + 80 *
    // 80 / 160 = 40.
    return int(m_nMin + double(along - a.marginStart - a.thumb / 2) * (m_nMax - m_nMin) / travel);
}

int CBitmapSlider::ClampCentre(int along) const {
    const Axis a = Primary();
    // Keeps a thumb centre between the first and last centres. The max guard covers a control
    // shorter than its margins plus the thumb.
    return std::clamp(along, a.marginStart + a.thumb / 2,
                      std::max(a.marginStart + a.thumb / 2, a.length - a.marginEnd - a.thumb / 2));
}

void CBitmapSlider::Report(UINT message) {
    // The parent gets the control id in wParam and the raw m_nPos in lParam, not the value GetPos
    // would give.
    if (CWnd* parent = GetParent())
        parent->PostMessage(message, GetDlgCtrlID(), m_nPos);
}

void CBitmapSlider::DrawPicture(CDC* dc, int along, int across, CBitmap& picture, CBitmap* mask, int srcAlong,
                                int extent) {
    if (extent <= 0 || !picture.GetSafeHandle())
        return;
    BITMAP info;
    picture.GetBitmap(&info);
    // The along and across coordinates swap for a vertical slider. extent is the size along the
    // axis, and the size across comes from the bitmap.
    const CRect dest = m_bVertical ? CRect(across, along, across + info.bmWidth, along + extent)
                                   : CRect(along, across, along + extent, across + info.bmHeight);
    const CPoint src = m_bVertical ? CPoint(0, srcAlong) : CPoint(srcAlong, 0);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    if (mask && mask->GetSafeHandle()) {
        CBitmap* old = mem.SelectObject(mask);
        // Monochrome to colour with white background and black text: mask 1 (key) leaves the
        // destination as it is, and mask 0 clears it to black. The picture is then ORed in.
        const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
        const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
        dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), &mem, src.x, src.y, SRCAND);
        dc->SetBkColor(oldBk);
        dc->SetTextColor(oldText);
        mem.SelectObject(&picture);
        dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), &mem, src.x, src.y, SRCPAINT);
        mem.SelectObject(old);
    } else {
        CBitmap* old = mem.SelectObject(&picture);
        dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), &mem, src.x, src.y, SRCCOPY);
        mem.SelectObject(old);
    }
}

void CBitmapSlider::OnPaint() {
    CPaintDC paint(this);
    CMemDC dc(&paint, &m_rcControl, m_bChannelTransparent);
    const Axis a = Primary();
    if (m_bChannelSet) {
        CBitmap* channelMask = m_bChannelTransparent ? &m_bmChannelMask : nullptr;
        if (m_bHasActiveChannel && m_bEnabled) {
            const int p = Pixel(m_nPos);
            // The plain channel is drawn from the thumb centre to the end, and the active channel
            // from the start up to the centre.
            DrawPicture(dc, p, 0, m_bmChannel, channelMask, p, a.length - p);
            DrawPicture(dc, 0, 0, m_bmChannelActive, m_bChannelTransparent ? &m_bmChannelActiveMask : nullptr,
                        0, p);
        } else {
            DrawPicture(dc, 0, 0, m_bmChannel, channelMask, 0, a.length);
        }
    }
    if (m_bThumbSet) {
        const int start = Pixel(m_nPos) - a.thumb / 2;
        // The disabled alternate picture wins. Otherwise the active thumb shows while dragging or
        // focused, and the plain thumb in every other case.
        if (!m_bEnabled && m_bThumbAlt) {
            DrawPicture(dc, start, a.across, m_bmThumbAlt, &m_bmThumbAltMask, 0, a.thumb);
        } else if (m_bHasActiveThumb && (m_bDragging || m_bFocused)) {
            DrawPicture(dc, start, a.across, m_bmThumbActive,
                        m_bThumbTransparent ? &m_bmThumbActiveMask : nullptr, 0, a.thumb);
        } else {
            DrawPicture(dc, start, a.across, m_bmThumb, m_bThumbTransparent ? &m_bmThumbMask : nullptr, 0,
                        a.thumb);
        }
    }
}

void CBitmapSlider::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bEnabled)
        return;
    SetCapture();
    SetFocus();
    m_bDragging = TRUE;
    const int centre = Pixel(m_nPos);
    const int along = Along(point);
    // A press on the thumb keeps the offset from its centre, so the thumb doesn't jump under the
    // pointer. A press beside it uses offset 0.
    m_nDragOffset = std::abs(along - centre) <= Primary().thumb / 2 ? along - centre : 0;
    const int target = ClampCentre(along - m_nDragOffset);
    if (target != centre) {
        // A press off the thumb moves one step toward the point and ends the drag there. The
        // change is left for the timer to report as tracking.
        m_nPos = PosFromPixel(target) < m_nPos ? m_nPos - 1 : m_nPos + 1;
        m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
        m_bDragging = FALSE;
        m_bChangePending = TRUE;
    }
    // The timer starts even when nothing changed. EndPress stops it on release.
    SetTimer(kTrackTimer, 50);
    Invalidate(TRUE);
    // The static's own processing: with SS_NOTIFY the parent hears of the click.
    CStatic::OnLButtonDown(flags, point);
}

void CBitmapSlider::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDragging) {
        const int target = ClampCentre(Along(point) - m_nDragOffset);
        if (target != Pixel(m_nPos)) {
            // During a drag the position follows the pointer, and the change is reported only by
            // the next timer tick.
            m_nPos = std::clamp(PosFromPixel(target), m_nMin, m_nMax);
            m_bChangePending = TRUE;
            Invalidate(TRUE);
        }
        CStatic::OnMouseMove(flags, point);
        return;
    }
    // When no drag is running, the move goes to m_moveNotice instead.
    m_moveNotice.Moved(*this, flags, point);
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint) {
    if (!m_bEnabled)
        return;
    // The release ends the drag and always sends a final position report.
    m_bDragging = FALSE;
    ::ReleaseCapture();
    EndPress();
}

// A drag whose mouse was taken from it (a window holding the slider was
// disabled under it) gets no release: it ends where the thumb is, as if
// released there, and the pointer no longer moves the thumb.
void CBitmapSlider::OnCaptureChanged(CWnd*) {
    if (!m_bDragging)
        return;
    m_bDragging = FALSE;
    EndPress();
}

void CBitmapSlider::EndPress() {
    Invalidate(TRUE);
    // Sends the final position, then drops any tracking change still pending so no late tracking
    // report follows it.
    Report(UM_SLIDER_POSITION);
    m_bChangePending = FALSE;
    KillTimer(kTrackTimer);
}

UINT CBitmapSlider::OnGetDlgCode() {
    // Lets a dialog pass the arrow keys to the slider instead of moving focus with them.
    return DLGC_WANTARROWS;
}

void CBitmapSlider::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_bEnabled)
        return;
    int pos = m_nPos;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        pos -= 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        pos += 1;
        break;
    case VK_HOME:
        pos = m_nMin;
        break;
    case VK_END:
        pos = m_nMax;
        break;
    case VK_PRIOR:
        // Page Up and Page Down move by m_nPage. Each key's result is clamped to the range.
        pos -= m_nPage;
        break;
    case VK_NEXT:
        pos += m_nPage;
        break;
    default:
        CStatic::OnKeyDown(key, repeat, flags);
        return;
    }
    m_nPos = std::clamp(pos, m_nMin, m_nMax);
    Invalidate(TRUE);
    // Keys report the final position at once, with no tracking step.
    Report(UM_SLIDER_POSITION);
    CStatic::OnKeyDown(key, repeat, flags);
}

void CBitmapSlider::OnSetFocus(CWnd* old) {
    CStatic::OnSetFocus(old);
    if (m_pBuddy)
        m_pBuddy->SetHighlight(TRUE);
    m_bFocused = TRUE;
    // Gaining focus sends a tracking report with the current position.
    Report(UM_SLIDER_TRACKING);
    Invalidate(TRUE);
}

void CBitmapSlider::OnKillFocus(CWnd* next) {
    CStatic::OnKillFocus(next);
    m_bFocused = FALSE;
    if (m_pBuddy)
        m_pBuddy->SetHighlight(FALSE);
    Invalidate(TRUE);
}

void CBitmapSlider::OnTimer(UINT_PTR id) {
    // At most one tracking report per 50 ms tick, and only after a change.
    if (id == kTrackTimer && m_bChangePending) {
        Report(UM_SLIDER_TRACKING);
        m_bChangePending = FALSE;
    }
    CStatic::OnTimer(id);
}

BOOL CBitmapSlider::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Only a single notch in either direction moves the thumb: down adds 1 to m_nPos and up
    // subtracts 1. A position report is sent for any delta.
    if (delta == -WHEEL_DELTA)
        m_nPos = std::clamp(m_nPos + 1, m_nMin, m_nMax);
    else if (delta == WHEEL_DELTA)
        m_nPos = std::clamp(m_nPos - 1, m_nMin, m_nMax);
    Invalidate(TRUE);
    Report(UM_SLIDER_POSITION);
    return CStatic::OnMouseWheel(flags, delta, point);
}

void CBitmapSlider::OnDestroy() {
    // Frees the GDI bitmaps held by the control, masks included.
    for (CBitmap* b :
         {&m_bmChannel, &m_bmChannelMask, &m_bmChannelActive, &m_bmChannelActiveMask, &m_bmThumb,
          &m_bmThumbMask, &m_bmThumbActive, &m_bmThumbActiveMask, &m_bmThumbAlt, &m_bmThumbAltMask})
        b->DeleteObject();
    CStatic::OnDestroy();
}

LRESULT CBitmapSlider::OnTakeFocus(WPARAM, LPARAM) {
    // Gives the focused look only: unlike OnSetFocus, it sets no buddy highlight and sends no
    // report.
    m_bFocused = TRUE;
    Invalidate(TRUE);
    return 0;
}
