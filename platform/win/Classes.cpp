// The default procedures of the system's window classes; buttons and edits
// have files of their own.

#include "platform/sys/MessageBox.h"
#include "platform/win/Button.h"
#include "platform/win/ClassHelpers.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/DialogManager.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"
#include "platform/win/TabCtrl.h"
#include "platform/win/UpDown.h"

#include <QFontMetrics>
#include <QString>

namespace platform::win {

namespace {

// Statics.

class StaticClass final : public WindowClass {
public:
    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = PaintBegin(w, ps);
            CDC* dc = CDC::FromHandle(hdc);
            HBRUSH brush = AskColours(w, WM_CTLCOLORSTATIC, hdc);
            RECT rc{0, 0, w.rect.width(), w.rect.height()};
            const DWORD type = w.style & SS_TYPEMASK;
            // Owner-drawn statics are drawn by the parent; a parentless one draws nothing.
            if (type == SS_OWNERDRAW) {
                DRAWITEMSTRUCT dis;
                dis.CtlType = ODT_STATIC;
                dis.CtlID = w.id;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.hwndItem = w.hwnd;
                dis.hDC = hdc;
                dis.rcItem = rc;
                if (w.parent)
                    ::SendMessage(w.parent->hwnd, WM_DRAWITEM, w.id, LPARAM(&dis));
            } else if (type == SS_BLACKFRAME) {
                CBrush black(RGB(0, 0, 0));
                dc->FrameRect(&rc, &black);
            } else {
                if (brush)
                    dc->FillRect(&rc, CBrush::FromHandle(brush));
                // Text wraps by default, aligned by the type; SS_CENTERIMAGE drops wrapping for
                // one vertically centred line, since DT_VCENTER acts on single lines only.
                UINT format = DT_WORDBREAK;
                if (type == SS_CENTER)
                    format |= DT_CENTER;
                else if (type == SS_RIGHT)
                    format |= DT_RIGHT;
                if (w.style & SS_CENTERIMAGE)
                    format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
                // A disabled static draws grey text.
                if (!w.Enabled())
                    dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
                dc->DrawText(w.text, &rc, format);
            }
            EndPaintDc(w, hdc);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // Clicks are reported only with SS_NOTIFY.
            if (w.style & SS_NOTIFY)
                Notify(w, STN_CLICKED);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_ERASEBKGND:
            return 1;
        default:
            return WindowClass::Proc(w, message, wParam, lParam);
        }
    }
};

// Tab controls.

struct TabState {
    // Items are copied in by value.
    std::vector<TCITEM> items;
    int current = -1;
    // A positive width or height replaces the measured one; a negative height hides the header
    // row.
    QSize itemSize{0, 0}; // fixed size when set
};

class TabClass final : public WindowClass {
public:
    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        auto& s = State<TabState>(w);
        switch (message) {
        case TCM_INSERTITEM: {
            const auto* item = reinterpret_cast<const TCITEM*>(lParam);
            // The index is clamped into the list: 5 with two items appends at 2, and -1 inserts at
            // 0.
            const int index = std::clamp(int(wParam), 0, int(s.items.size()));
            s.items.insert(s.items.begin() + index, *item);
            // The first item becomes current; an insert at or before the current tab moves current
            // on, so the same tab stays selected: current 1 with an insert at 0 becomes 2.
            if (s.current < 0)
                s.current = 0;
            else if (index <= s.current && s.items.size() > 1)
                ++s.current;
            w.Invalidate(w.ClientRect(), true);
            return index;
        }
        case TCM_DELETEALLITEMS:
            s.items.clear();
            s.current = -1;
            w.Invalidate(w.ClientRect(), true);
            return TRUE;
        case TCM_GETITEMCOUNT:
            return LRESULT(s.items.size());
        case TCM_GETCURSEL:
            return s.current;
        case TCM_SETCURSEL: {
            const int old = s.current;
            // An index past the end is refused with -1 and current stays; otherwise the previous
            // current is returned.
            if (int(wParam) >= int(s.items.size()))
                return -1;
            s.current = int(wParam);
            w.Invalidate(w.ClientRect(), true);
            return old;
        }
        case TCM_GETITEMRECT: {
            const int index = int(wParam);
            if (index < 0 || index >= int(s.items.size()))
                return FALSE;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(w, index);
            return TRUE;
        }
        case TCM_SETITEMSIZE:
            s.itemSize = QSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            w.Invalidate(w.ClientRect(), true);
            return 0;
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            const int row = RowHeight(w);
            // TRUE grows a display rectangle to the window's, FALSE shrinks a window rectangle to
            // the display area: 4 pixels at the sides and bottom, row height plus 2 at the top.
            // With a row of 19, 0,0,200,150 shrinks to 4,21,196,146.
            if (wParam) {
                r->left -= 4;
                r->right += 4;
                r->bottom += 4;
                r->top -= row + 2;
            } else {
                r->left += 4;
                r->right -= 4;
                r->bottom -= 4;
                r->top += row + 2;
            }
            return 0;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            for (int i = 0; i < int(s.items.size()); ++i)
                if (CRect(ItemRect(w, i)).PtInRect(info->pt))
                    return i;
            return -1;
        }
        // A click on no tab or on the current one does nothing; a nonzero answer to
        // TCN_SELCHANGING vetoes the change.
        case WM_LBUTTONDOWN: {
            TCHITTESTINFO info{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
            const int hit = int(Proc(w, TCM_HITTEST, 0, LPARAM(&info)));
            if (hit < 0 || hit == s.current)
                return 0;
            NMHDR hdr{w.hwnd, w.id, TCN_SELCHANGING};
            const HWND hwnd = w.hwnd;
            if (w.parent && ::SendMessage(w.parent->hwnd, WM_NOTIFY, w.id, LPARAM(&hdr)))
                return 0;
            // After the parent's handling, the window is found again from its saved handle and its
            // state fetched through it; when From finds none, nothing more happens.
            Window* x = Window::From(hwnd);
            if (!x)
                return 0;
            State<TabState>(*x).current = hit;
            x->Invalidate(x->ClientRect(), true);
            hdr.code = TCN_SELCHANGE;
            if (x->parent)
                ::SendMessage(x->parent->hwnd, WM_NOTIFY, x->id, LPARAM(&hdr));
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = PaintBegin(w, ps);
            CDC* dc = CDC::FromHandle(hdc);
            RECT page{0, 0, w.rect.width(), w.rect.height()};
            // The frame starts 2 pixels above the display area, just under the header row.
            Proc(w, TCM_ADJUSTRECT, FALSE, LPARAM(&page));
            RECT frame{0, page.top - 2, w.rect.width(), w.rect.height()};
            dc->Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            for (int i = 0; i < int(s.items.size()); ++i) {
                CRect r(ItemRect(w, i));
                // The current tab is drawn 2 pixels larger on each side.
                if (i == s.current)
                    r.InflateRect(2, 2);
                if (w.style & TCS_OWNERDRAWFIXED) {
                    DRAWITEMSTRUCT dis;
                    dis.CtlType = ODT_TAB;
                    dis.CtlID = w.id;
                    dis.itemID = UINT(i);
                    dis.itemAction = ODA_DRAWENTIRE;
                    dis.itemState = i == s.current ? ODS_SELECTED : 0;
                    dis.hwndItem = w.hwnd;
                    dis.hDC = hdc;
                    dis.rcItem = r;
                    // The parent gets the item's lParam as its item data.
                    dis.itemData = ULONG_PTR(s.items[i].lParam);
                    if (w.parent)
                        ::SendMessage(w.parent->hwnd, WM_DRAWITEM, w.id, LPARAM(&dis));
                } else {
                    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
                    dc->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
                    dc->SetBkMode(TRANSPARENT);
                    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
                    dc->DrawText(s.items[i].text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                }
            }
            EndPaintDc(w, hdc);
            return 0;
        }
        case WM_ERASEBKGND: {
            CDC* dc = CDC::FromHandle(HDC(wParam));
            RECT rc{0, 0, w.rect.width(), w.rect.height()};
            // The whole control is filled with the 3D face colour before painting.
            dc->FillSolidRect(&rc, GetSysColor(COLOR_3DFACE));
            return 1;
        }
        default:
            return WindowClass::Proc(w, message, wParam, lParam);
        }
    }

private:
    // A fixed height wins; otherwise the font's height plus 6.
    static int RowHeight(Window& w) {
        auto& s = State<TabState>(w);
        if (s.itemSize.height() > 0)
            return s.itemSize.height();
        // A negative height folds the header row away: the display area
        // starts right under the frame's top edge.
        if (s.itemSize.height() < 0)
            return 0;
        const QFont f = w.font ? w.font->font : QFont();
        return QFontMetrics(f).height() + 6;
    }
    // Tabs run left to right from x = 2, each of the fixed width or its text's width plus 12, at
    // least 40. With widths 50 and 40, tab 1 spans 52 to 92. The loop has no end of its own, so
    // index must be within the list.
    static RECT ItemRect(Window& w, int index) {
        auto& s = State<TabState>(w);
        const QFont f = w.font ? w.font->font : QFont();
        const QFontMetrics fm(f);
        int x = 2;
        const int h = RowHeight(w);
        for (int i = 0;; ++i) {
            const int width =
                s.itemSize.width() > 0
                    ? s.itemSize.width()
                    : std::max(fm.horizontalAdvance(QString::fromStdString(s.items[i].text)) + 12, 40);
            if (i == index)
                return RECT{x, 2, x + width, 2 + h};
            x += width;
        }
    }
};

// A dialog's close box cancels it, as Esc does.  The dialog keeps the id
// of its default button, which Enter presses while the focus is on no push
// button.
struct DialogState {
    // The id of the dialog's default button.
    int defaultId = 0; // 0: none named
};

class DialogClass final : public WindowClass {
public:
    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_CLOSE:
            ::SendMessage(w.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case DM_GETDEFID: {
            const int id = State<DialogState>(w).defaultId;
            // The id goes in the low word and DC_HASDEFID in the high word; 0 when none is named.
            return id ? LRESULT(MAKEWPARAM(unsigned(id), DC_HASDEFID)) : 0;
        }
        case DM_SETDEFID:
            State<DialogState>(w).defaultId = int(wParam);
            // The default look is worked out again for whatever has the focus now.
            DialogManager(w.hwnd).ShowDefault(::GetFocus());
            return TRUE;
        default:
            return WindowClass::Proc(w, message, wParam, lParam);
        }
    }
};
// Sends every message to WindowClass's default handling.
class PlainClass final : public WindowClass {};

} // namespace

// Names match without case, except "#32770", which must match exactly; an unknown name gets the
// plain class. Each class instance is made once and shared.
WindowClass& ClassByName(const CString& name) {
    static StaticClass stat;
    static TabClass tab;
    static DialogClass dialog;
    static PlainClass plain;
    const QString n = QString::fromStdString(name);
    if (n.compare("Button", Qt::CaseInsensitive) == 0)
        return ButtonProc();
    if (n.compare("Static", Qt::CaseInsensitive) == 0)
        return stat;
    if (n.compare("Edit", Qt::CaseInsensitive) == 0)
        return EditProc();
    if (n.compare("SysTabControl32", Qt::CaseInsensitive) == 0)
        return tab;
    if (n.compare("ListBox", Qt::CaseInsensitive) == 0)
        return ListBoxProc();
    if (n.compare("msctls_progress32", Qt::CaseInsensitive) == 0)
        return ProgressProc();
    if (n.compare(QLatin1String(UPDOWN_CLASS), Qt::CaseInsensitive) == 0)
        return UpDownClass();
    if (n == "#32770")
        return dialog;
    return plain;
}

} // namespace platform::win

// The wrappers.

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, const char* text) {
    TCITEM item;
    // A null text inserts an empty caption.
    item.text = text ? text : "";
    return InsertItem(index, &item);
}

int CTabCtrl::InsertItem(int index, const TCITEM* item) {
    return int(SendMessage(TCM_INSERTITEM, WPARAM(index), LPARAM(item)));
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
