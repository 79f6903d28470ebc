// The default procedure of buttons.

#include "platform/win/Button.h"
#include "platform/win/ClassHelpers.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/DialogManager.h"
#include "platform/win/WindowSystem.h"

namespace platform::win {

namespace {

// Buttons.

struct ButtonState {
    // Holds the check value as BM_GETCHECK returns it; BM_GETSTATE ORs the pushed and focus bits
    // onto it.
    int check = BST_UNCHECKED;
    // Drawn sunken while set; a mouse press sets it while the pointer is inside the button, and a
    // space key press sets it too.
    bool pushed = false;
    // Set only while a left-button press owns the capture; mouse moves and the button-up act only
    // while it holds.
    bool tracking = false;
    bool focus = false;
};

// Keeps its per-window state in a ButtonState made on first use by State, and reads the button
// type from the style's low bits on every message, so BM_SETSTYLE takes effect at once.
class ButtonClass final : public WindowClass {
public:
    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        auto& s = State<ButtonState>(w);
        const DWORD type = w.style & BS_TYPEMASK;
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A group box takes neither clicks, focus nor capture.
            if (type == BS_GROUPBOX)
                return 0;
            // The double click is reported only for these kinds, then goes on as an ordinary
            // press, so the second click still pushes the button.
            if (message == WM_LBUTTONDBLCLK && (type == BS_OWNERDRAW || type == BS_RADIOBUTTON ||
                                                type == BS_AUTORADIOBUTTON || (w.style & BS_NOTIFY)))
                Notify(w, BN_DOUBLECLICKED);
            // Focus is asked for only when another window holds it.
            if (::GetFocus() != w.hwnd)
                ::SetFocus(w.hwnd);
            ::SetCapture(w.hwnd);
            s.tracking = true;
            SetPushed(w, true);
            return 0;
        case WM_MOUSEMOVE:
            // While tracking, pushed follows the pointer: dragging out raises the button, coming
            // back pushes it again.
            if (s.tracking)
                SetPushed(w, w.ClientRect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        case WM_LBUTTONUP: {
            // A button-up whose press began elsewhere does nothing.
            if (!s.tracking)
                return 0;
            s.tracking = false;
            // Whether it clicks is read before the button rises: a release outside the button,
            // where pushed is already false, raises it without a click.
            const bool click = s.pushed;
            SetPushed(w, false);
            // w is not touched after ReleaseCapture; the window is found again from its saved
            // handle, and when From finds none the click is dropped.
            const HWND hwnd = w.hwnd;
            ReleaseCapture();
            Window* x = Window::From(hwnd);
            if (click && x)
                Clicked(*x);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Capture taken by another window ends the press with no click; a change that gives
            // the capture to this button itself is ignored.
            if (s.tracking && HWND(lParam) != w.hwnd) {
                s.tracking = false;
                SetPushed(w, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam != VK_SPACE)
                return 0;
            // Where a popup the click opens takes the input only while the
            // event behind it is fresh, the press clicks; its release and
            // its repeats do nothing more.
            if (ClickAtKeyPress()) {
                // Bit 30 is the key's previous state, set on autorepeats, so only the first press
                // of a held space clicks.
                if (!(lParam & (LPARAM(1) << 30)) && !s.pushed)
                    Clicked(w);
                return 0;
            }
            // Here the space only pushes; the click comes with WM_KEYUP.
            SetPushed(w, true);
            return 0;
        case WM_KEYUP:
            // The release clicks only while still pushed, so a press that WM_KILLFOCUS raised in
            // between ends without a click.
            if (wParam == VK_SPACE && s.pushed) {
                SetPushed(w, false);
                Clicked(w);
            }
            return 0;
        case WM_SETFOCUS:
            s.focus = true;
            w.Invalidate(w.ClientRect(), false);
            // A push button that takes the focus in a dialog takes the default look.
            if (IsPush(type) && DialogManager::IsDialog(w.parent))
                DialogManager(w.parent->hwnd).ShowDefault(w.hwnd);
            return 0;
        case WM_KILLFOCUS: {
            s.focus = false;
            w.Invalidate(w.ClientRect(), false);
            // A press held on the keyboard ends without a click.
            if (s.pushed && !s.tracking)
                SetPushed(w, false);
            // The default look goes back to the dialog's default button when
            // the focus moves to another of the dialog's controls; a dialog
            // that loses the keys altogether keeps its look.
            const HWND to = HWND(wParam);
            if (IsPush(type) && DialogManager::IsDialog(w.parent) &&
                DialogManager(w.parent->hwnd).Contains(to))
                DialogManager(w.parent->hwnd).ShowDefault(to);
            return 0;
        }
        // Tells the dialog's keyboard handling what kind of control this is: group boxes count as
        // statics, radios as radio buttons, and push buttons by whether they are the default.
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX)
                return DLGC_STATIC;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (type == BS_DEFPUSHBUTTON)
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON)
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case BM_GETCHECK:
            return s.check;
        case BM_SETCHECK:
            // Repaints only when the value changes.
            if (s.check != int(wParam)) {
                s.check = int(wParam);
                w.Invalidate(w.ClientRect(), false);
            }
            return 0;
        case BM_GETSTATE:
            // For example, a checked, pushed and focused button answers BST_CHECKED | BST_PUSHED |
            // BST_FOCUS.
            return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0);
        case BM_SETSTATE:
            SetPushed(w, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Only the low word, where the button type lives, is replaced; the window style bits
            // in the high word stay. A nonzero lParam repaints with erasing.
            w.style = (w.style & 0xFFFF0000) | (DWORD(wParam) & 0xFFFF);
            if (lParam)
                w.Invalidate(w.ClientRect(), true);
            return 0;
        // Clicks without the pushed look, with the same toggling and notice as a mouse click.
        case BM_CLICK:
            Clicked(w);
            return 0;
        // Paint fills, or leaves, the background itself, so the erase is reported as done.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(w);
            return 0;
        default:
            return WindowClass::Proc(w, message, wParam, lParam);
        }
    }

private:
    // Push buttons are the kinds that take the dialog's default look when focused.
    static bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

    // The desktop's focus rectangle: every other pixel of the outline
    // inverted, so it shows on any face.
    static void DrawFocusRect(CDC& dc, const CRect& r) {
        // (x + y) even picks a checkerboard half of the pixels: (5,7) is inverted and (5,6) is
        // not. XOR with 0xFFFFFF flips each colour channel, and a pixel GetPixel cannot read is
        // left alone.
        auto invert = [&dc](int x, int y) {
            if ((x + y) % 2 == 0)
                if (const COLORREF c = dc.GetPixel(x, y); c != CLR_INVALID)
                    dc.SetPixel(x, y, c ^ 0xFFFFFF);
        };
        for (int x = r.left; x < r.right; ++x) {
            invert(x, r.top);
            invert(x, r.bottom - 1);
        }
        // The side columns skip the top and bottom rows, whose corners the first loop already did;
        // inverting a pixel twice would restore it.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            invert(r.left, y);
            invert(r.right - 1, y);
        }
    }

    // Update paints at once, so the pushed look shows before any notice that follows is handled.
    static void SetPushed(Window& w, bool pushed) {
        auto& s = State<ButtonState>(w);
        if (s.pushed == pushed)
            return;
        s.pushed = pushed;
        w.Invalidate(w.ClientRect(), false);
        w.Update();
    }

    // An auto checkbox goes from any nonzero check to unchecked and from unchecked to checked. An
    // auto radio checks itself and unchecks each auto radio of the same class under the same
    // parent. BN_CLICKED comes last, so the parent sees the new state.
    static void Clicked(Window& w) {
        const DWORD type = w.style & BS_TYPEMASK;
        auto& s = State<ButtonState>(w);
        if (type == BS_AUTOCHECKBOX) {
            s.check = s.check ? BST_UNCHECKED : BST_CHECKED;
            w.Invalidate(w.ClientRect(), false);
        } else if (type == BS_AUTORADIOBUTTON) {
            s.check = BST_CHECKED;
            w.Invalidate(w.ClientRect(), false);
            if (w.parent)
                for (Window* sib : w.parent->children)
                    if (sib != &w && sib->className == w.className &&
                        (sib->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        ::SendMessage(sib->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        Notify(w, BN_CLICKED);
    }

    static void Paint(Window& w) {
        auto& s = State<ButtonState>(w);
        PAINTSTRUCT ps;
        HDC hdc = PaintBegin(w, ps);
        CDC* dc = CDC::FromHandle(hdc);
        const DWORD type = w.style & BS_TYPEMASK;
        // Checkboxes, radios and group boxes ask for static colours; push buttons ask for button
        // colours.
        const bool checkLike = type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW;
        HBRUSH brush = AskColours(w, checkLike ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN, hdc);
        // The window's size with origin 0,0, in client coordinates.
        RECT rc{0, 0, w.rect.width(), w.rect.height()};
        if (type == BS_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_BUTTON;
            dis.CtlID = w.id;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState =
                (s.pushed ? ODS_SELECTED : 0) | (w.Enabled() ? 0 : ODS_DISABLED) | (s.focus ? ODS_FOCUS : 0);
            dis.hwndItem = w.hwnd;
            dis.hDC = hdc;
            dis.rcItem = rc;
            // Without a parent nothing draws an owner-drawn button.
            if (w.parent)
                ::SendMessage(w.parent->hwnd, WM_DRAWITEM, w.id, LPARAM(&dis));
        } else if (!checkLike) {
            dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
            CRect edge(rc);
            // The default button wears a black frame around its edges; held
            // down it lies flat inside the frame.
            const bool isDefault = type == BS_DEFPUSHBUTTON;
            if (isDefault) {
                CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
                dc->FrameRect(&edge, &frame);
                // The default button's frame takes one pixel, and the bevels are drawn inside it.
                edge.DeflateRect(1, 1);
            }
            // Pushed default: a flat shadow frame. Pushed plain: the bevel reversed. Raised: an
            // outer and an inner bevel.
            if (s.pushed && isDefault) {
                CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
                dc->FrameRect(&edge, &shadow);
            } else if (s.pushed) {
                dc->Draw3dRect(&edge, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            } else {
                dc->Draw3dRect(&edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
                RECT inner{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
                dc->Draw3dRect(&inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
            }
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(GetSysColor(w.Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            CRect text(rc);
            // Held down, the caption moves one pixel right and down.
            if (s.pushed)
                text.OffsetRect(1, 1);
            dc->DrawText(w.text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (s.focus) {
                CRect focus(rc);
                // The focus rectangle lies 4 pixels inside the edges.
                focus.DeflateRect(4, 4);
                DrawFocusRect(*dc, focus);
            }
        } else if (type == BS_GROUPBOX) {
            if (brush)
                dc->FillRect(&rc, CBrush::FromHandle(brush));
            const CSize ext = dc->GetTextExtent(w.text);
            // The frame starts at half the caption's height, so its top edge runs through the
            // caption's middle; the label sits 8 pixels in, 4 pixels wider than its text.
            RECT frame{0, ext.cy / 2, rc.right, rc.bottom};
            dc->Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            RECT label{8, 0, 8 + ext.cx + 4, ext.cy};
            dc->DrawText(w.text, &label, DT_LEFT | DT_SINGLELINE);
        } else {
            // The colour request may answer a hollow brush: the parent's
            // picture then stays under the caption.
            if (brush)
                dc->FillRect(&rc, CBrush::FromHandle(brush));
            // A 13-pixel box centred vertically: a height of 20 gives top 3, so the box spans 3 to
            // 16.
            const int box = 13;
            const int top = (rc.bottom - box) / 2;
            RECT boxRect{0, top, box, top + box};
            const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
            CBrush white(RGB(255, 255, 255));
            CPen border(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            CBrush* oldBrush = dc->SelectObject(&white);
            CPen* oldPen = dc->SelectObject(&border);
            if (radio)
                dc->Ellipse(boxRect.left, boxRect.top, boxRect.right, boxRect.bottom);
            else
                dc->Rectangle(&boxRect);
            if (s.check) {
                CBrush black(RGB(0, 0, 0));
                dc->SelectObject(&black);
                if (radio)
                    dc->Ellipse(4, top + 4, 9, top + 9);
                else
                    dc->FillSolidRect(3, top + 3, 7, 7, RGB(0, 0, 0));
                // black ends with this block, so it must not stay selected when it is destroyed.
                dc->SelectObject(&white);
            }
            dc->SelectObject(oldBrush);
            dc->SelectObject(oldPen);
            // The check mark's fill left its colour as the background's;
            // the caption shows the face under it.
            dc->SetBkMode(TRANSPARENT);
            // The caption starts 4 pixels right of the box.
            RECT text{box + 4, 0, rc.right, rc.bottom};
            dc->DrawText(w.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            if (s.focus) {
                // Around the caption.
                CRect caption(text);
                // DT_CALCRECT only measures the caption; the rectangle is then centred vertically
                // like the text and grown by one pixel.
                dc->DrawText(w.text, &caption, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
                caption.OffsetRect(0, (rc.bottom - caption.Height()) / 2 - caption.top);
                caption.InflateRect(1, 1);
                DrawFocusRect(*dc, caption);
            }
        }
        EndPaintDc(w, hdc);
    }
};

} // namespace

// One instance serves every button; per-window data lives in each window's class state.
WindowClass& ButtonProc() {
    static ButtonClass button;
    return button;
}

} // namespace platform::win

// Creates a window of class "Button", which ClassByName maps to this procedure.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}

// Draws nothing; a derived wrapper overrides it to draw an owner-drawn button.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// WM_DRAWITEM reaching OnChildNotify goes to DrawItem and counts as handled; any other message
// goes to CWnd's handling.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
