/*
 * Implements CWnd over the Window records kept by handle: an object is either attached to a record
 * as its permanent object, or FromHandle gives a wrapper the record owns. Messages enter through
 * WindowProc, which records each one on a per-thread stack so Default can hand it to the record's
 * default procedure. OnWndMsg sends commands and notifications first back to the sending control
 * by reflection, then through the chain of message maps from the class's own to its bases. The
 * remaining members turn text, style, geometry, visibility, enabling, painting and timer calls
 * into changes on the record, its widget, or messages sent to it.
 */
#include "platform/win/Wnd.h"

#include "platform/gdi/Dc.h"
#include "platform/win/DataExchange.h"
#include "platform/win/InputState.h"
#include "platform/win/NonClient.h"
#include "platform/win/Window.h"
#include "platform/win/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

using platform::win::Window;
using platform::win::WM_CTLCOLOR_ANY;
using platform::win::WM_REFLECT_BASE;

namespace {

// One entry per message being dispatched on this thread. It is a stack because a handler that
// sends a message nests another dispatch inside its own, and the inner entry is popped before the
// outer handler goes on to call Default.
thread_local std::vector<MSG> t_current;

// Pushes the message for the length of one dispatch; the destructor pops it even when the handler
// leaves by an exception.
struct CurrentMessage {
    CurrentMessage(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) { t_current.push_back({hwnd, m, wp, lp, 0}); }
    ~CurrentMessage() { t_current.pop_back(); }
};

bool IsCtlColor(UINT m) {
    // The control-colour messages form one contiguous range, so a message's offset from
    // WM_CTLCOLORMSGBOX is the ctlColor index OnCtlColor receives.
    return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC;
}

// Searches the class's own map first, then each base through base(), so a derived entry shadows a
// base's. Within a map, entries are read until one without a thunk, and the first match wins.
// Commands and notifications match on message, code and an id within firstId..lastId. Every
// control-colour message matches the single entry written as WM_CTLCOLORMSGBOX with lastId
// WM_CTLCOLOR_ANY. Other messages match on the message alone.
const platform::win::MessageMapEntry* FindEntry(const platform::win::MessageMap* map, UINT message, UINT code,
                                                UINT id) {
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const auto* e = map->entries; e && e->thunk; ++e) {
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (e->message == message && e->code == code && id >= e->firstId && id <= e->lastId)
                    return e;
            } else if (IsCtlColor(message)) {
                if (e->message == WM_CTLCOLORMSGBOX && e->lastId == WM_CTLCOLOR_ANY)
                    return e;
            } else if (e->message == message) {
                return e;
            }
        }
    }
    return nullptr;
}

} // namespace

// Used only by their addresses, as the insertAfter markers SetWindowPos compares against.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;

// The root of every map chain: it has no entries and no base, so a search ends here.
const platform::win::MessageMap* CWnd::GetThisMessageMap() {
    static const platform::win::MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const platform::win::MessageMap map{nullptr, entries};
    return &map;
}

const platform::win::MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Only the object attached to its window destroys it; a FromHandle wrapper or a detached
    // object leaves the window alone.
    if (Window* w = Record(); w && w->wnd == this) {
        // The object is going away: the window loses it first, so its last
        // messages go to the class's default procedure.
        w->wnd = nullptr;
        const HWND hwnd = m_hWnd;
        // The handle is copied and cleared first, so calls made on this object while the record is
        // being destroyed find no record.
        m_hWnd = nullptr;
        platform::win::DestroyWindowRecord(hwnd);
    }
}

Window* CWnd::Record() const {
    return Window::From(m_hWnd);
}

// Returns the attached object when there is one. Otherwise it returns a plain CWnd owned by the
// record, made on first use and returned again by later calls; that wrapper lives as long as the
// record and has only the base map's handling.
CWnd* CWnd::FromHandle(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w)
        return nullptr;
    if (w->wnd)
        return w->wnd;
    if (!w->wrapper) {
        w->wrapper = std::make_unique<CWnd>();
        w->wrapper->m_hWnd = hwnd;
    }
    return w->wrapper.get();
}

// Returns only an attached object, never a wrapper. Reflection and item drawing use this, so a
// control seen only through FromHandle is never offered its own messages back.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    Window* w = Window::From(hwnd);
    return w ? w->wnd : nullptr;
}

// Fails when the handle has no record, this object already holds a handle, or the window already
// has an object: one object per window, one window per object.
BOOL CWnd::Attach(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w || m_hWnd || w->wnd)
        return FALSE;
    m_hWnd = hwnd;
    w->wnd = this;
    return TRUE;
}

// Gives up the handle without destroying the window. The record loses its object only if this is
// the one attached.
HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    if (Window* w = Record(); w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    return hwnd;
}

// PreSubclassWindow runs only after a successful attach, so an override already sees m_hWnd set.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

// Finds the item under the parent, through a wrapper if it has no object yet, and attaches this
// object to its handle. Fails with no parent, no such item, or an item that already has an object.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::PreCreateWindow(void*) {
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// Always a child window, since WS_CHILD is added to whatever style is given.
BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

// Fails when this object already has a window. The RECT's right and bottom are exclusive, so
// 10,20,110,70 becomes a 100x50 QRect at 10,20. A missing class name becomes "AfxWnd" and a
// missing title an empty one, and this object is handed to CreateWindowRecord along with the
// request.
BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd)
        return FALSE;
    PreCreateWindow(nullptr);
    const QRect r(QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top));
    const HWND hwnd = platform::win::CreateWindowRecord(exStyle, className ? className : "AfxWnd",
                                                        windowName ? windowName : "", style, r,
                                                        parent ? parent->m_hWnd : nullptr, id, this);
    return hwnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    platform::win::DestroyWindowRecord(m_hWnd);
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// The innermost message of this thread's dispatch, or null outside any WindowProc.
const MSG* CWnd::GetCurrentMessage() {
    return t_current.empty() ? nullptr : &t_current.back();
}

// Handlers call this to get the default behaviour for the message they are handling. Outside a
// dispatch there is nothing to default, and it returns 0.
LRESULT CWnd::Default() {
    const MSG* m = GetCurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Record();
    return w ? w->DefaultProc(message, wParam, lParam) : 0;
}

// The message stays on the stack through both the handler and the default procedure, so a Default
// call made inside a handler sees it.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage current(m_hWnd, message, wParam, lParam);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Commands and notifications never reach the FindEntry call here, because OnCommand and OnNotify
// do their own lookups with code and id. A found entry decides on its own: a thunk that declines
// leaves the message to the default procedure, without falling back to the control-colour or
// item-drawing routes below.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* map = GetMessageMap();
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    if (const auto* e = FindEntry(map, message, 0, 0)) {
        LRESULT r = 0;
        if (e->thunk(this, message, wParam, lParam, r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    // Without a handler of their own, windows hand these to the control.
    if (IsCtlColor(message)) {
        *result = LRESULT(OnCtlColor(CDC::FromHandle(HDC(wParam)), CWnd::FromHandle(HWND(lParam)),
                                     message - WM_CTLCOLORMSGBOX));
        return TRUE;
    }
    // A WM_DRAWITEM with no map entry is offered to the control being drawn. The answer is TRUE
    // when that control draws the item; otherwise the message goes to the default procedure.
    if (message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr;
        LRESULT r = 0;
        if (child && child->OnChildNotify(message, wParam, lParam, &r)) {
            *result = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

// The low word of wParam is the id and the high word the notification code; lParam holds the
// sending control's handle, or zero. The control gets the first chance by reflection, then this
// window's map, where an entry must match both code and id.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam) {
        if (CWnd* child = FromHandlePermanent(HWND(lParam))) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
    }
    if (const auto* e = FindEntry(GetMessageMap(), WM_COMMAND, code, id)) {
        LRESULT r = 0;
        return e->thunk(this, WM_COMMAND, wParam, lParam, r) ? TRUE : FALSE;
    }
    return FALSE;
}

// The NMHDR in lParam names the sender and its code. The sender's reflected handler goes first,
// then an entry of this window's map matching code and idFrom; either one's answer is left in
// *result.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (CWnd* child = FromHandlePermanent(hdr->hwndFrom)) {
        if (child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
            return TRUE;
    }
    if (const auto* e = FindEntry(GetMessageMap(), WM_NOTIFY, hdr->code, UINT(hdr->idFrom)))
        return e->thunk(this, WM_NOTIFY, 0, lParam, *result) ? TRUE : FALSE;
    return FALSE;
}

// By default a control answers its parent's notices with its own reflected map entries.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Looks in this control's maps for the message raised by WM_REFLECT_BASE; all control-colour
// messages share one reflected entry. For commands the entry's code must equal the high word of
// wParam, and for notifications NMHDR's code. Only the first matching entry is tried: if its thunk
// declines, the parent handles the message.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* map = GetMessageMap();
    UINT reflected = WM_REFLECT_BASE + message;
    if (IsCtlColor(message))
        reflected = WM_REFLECT_BASE + WM_CTLCOLOR_ANY;
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const auto* e = map->entries; e && e->thunk; ++e) {
            if (e->message != reflected)
                continue;
            if (message == WM_COMMAND && e->code != HIWORD(wParam))
                continue;
            if (message == WM_NOTIFY && (!lParam || e->code != reinterpret_cast<const NMHDR*>(lParam)->code))
                continue;
            LRESULT r = 0;
            if (e->thunk(this, message, wParam, lParam, r)) {
                if (result)
                    *result = r;
                return TRUE;
            }
            return FALSE;
        }
    }
    return FALSE;
}

// By default no message is filtered out before dispatch.
BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Identity, style and text.

int CWnd::GetDlgCtrlID() const {
    Window* w = Record();
    return w ? int(w->id) : 0;
}

int CWnd::SetDlgCtrlID(int id) {
    Window* w = Record();
    if (!w)
        return 0;
    const int old = int(w->id);
    w->id = UINT(id);
    return old;
}

// Children are searched from the back, which is the top of their order since SetWindowPos puts
// wndTop there. Among children sharing an id, the topmost is found.
CWnd* CWnd::GetDlgItem(int id) const {
    Window* w = Record();
    if (!w)
        return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->id == UINT(id))
            return FromHandle((*it)->hwnd);
    return nullptr;
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

// Climbs parents while the window is a child, so a top-level window returns itself.
CWnd* CWnd::GetTopLevelParent() const {
    Window* w = Record();
    while (w && w->IsChild())
        w = w->parent;
    return w ? FromHandle(w->hwnd) : nullptr;
}

// True for any descendant of this window, however deep, found by walking up from wnd. A window is
// not its own child, and null gives FALSE.
BOOL CWnd::IsChild(const CWnd* wnd) const {
    for (Window* w = wnd ? wnd->Record() : nullptr; w; w = w->parent)
        if (w->parent && w->parent->hwnd == m_hWnd)
            return TRUE;
    return FALSE;
}

DWORD CWnd::GetStyle() const {
    Window* w = Record();
    return w ? w->style : 0;
}

DWORD CWnd::GetExStyle() const {
    Window* w = Record();
    return w ? w->exStyle : 0;
}

// Returns whether the style changed, not the old style. SWP_FRAMECHANGED repaints the client area
// with erase.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    Window* w = Record();
    if (!w)
        return FALSE;
    const DWORD old = w->style;
    w->style = (w->style & ~remove) | add;
    if (flags & SWP_FRAMECHANGED)
        w->Invalidate(w->ClientRect(), true);
    return old != w->style;
}

// The flags are not looked at; only the stored extended style changes.
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    Window* w = Record();
    if (!w)
        return FALSE;
    const DWORD old = w->exStyle;
    w->exStyle = (w->exStyle & ~remove) | add;
    return old != w->exStyle;
}

void CWnd::SetWindowText(const CString& text) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, LPARAM(text.c_str()));
}

// lParam carries the CString itself rather than a sized buffer. The string is emptied first, so a
// window that answers nothing leaves it empty.
void CWnd::GetWindowText(CString& text) const {
    text.clear();
    ::SendMessage(m_hWnd, WM_GETTEXT, 0, LPARAM(&text));
}

CString CWnd::GetWindowText() const {
    CString text;
    GetWindowText(text);
    return text;
}

int CWnd::GetWindowTextLength() const {
    return int(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, WPARAM(font ? font->GetHandle() : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// Geometry.

void CWnd::GetWindowRect(RECT* rect) const {
    Window* w = Record();
    if (!w) {
        *rect = RECT{};
        return;
    }
    // The outer rect includes the frame. RECT's right and bottom lie one past the last pixel,
    // hence left plus width.
    const QRect r = platform::win::OuterRect(*w);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CWnd::GetClientRect(RECT* rect) const {
    // Client coordinates always start at 0,0; only the size comes from the record.
    Window* w = Record();
    *rect = w ? RECT{0, 0, w->rect.width(), w->rect.height()} : RECT{};
}

void CWnd::ScreenToClient(POINT* point) const {
    // Without a record the point is left unchanged.
    if (Window* w = Record()) {
        const QPoint o = w->ScreenOrigin();
        point->x -= o.x();
        point->y -= o.y();
    }
}

void CWnd::ScreenToClient(RECT* rect) const {
    POINT tl{rect->left, rect->top}, br{rect->right, rect->bottom};
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
}

void CWnd::ClientToScreen(POINT* point) const {
    if (Window* w = Record()) {
        const QPoint o = w->ScreenOrigin();
        point->x += o.x();
        point->y += o.y();
    }
}

void CWnd::ClientToScreen(RECT* rect) const {
    POINT tl{rect->left, rect->top}, br{rect->right, rect->bottom};
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
}

// Goes through screen coordinates: this window's client to the screen, then to `to`'s client. A
// null `to` leaves the rect in screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const {
    ClientToScreen(rect);
    if (to)
        to->ScreenToClient(rect);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // x, y, width and height describe the outer rect, frame included; ClientRectFor turns it into
    // the client rect the record keeps.
    if (Window* w = Record())
        w->SetRect(platform::win::ClientRectFor(*w, QRect(x, y, width, height)), repaint != 0);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Record();
    if (!w)
        return FALSE;
    // Only a top-level window with a widget becomes topmost, and only once. The flag is set here
    // and never cleared.
    if (!(flags & SWP_NOZORDER) && insertAfter == &wndTopMost && !w->IsChild() && w->widget &&
        !(w->exStyle & WS_EX_TOPMOST)) {
        w->exStyle |= WS_EX_TOPMOST;
        // Changing a window's flags hides it; it comes back as it was.
        const bool shown = w->widget->isVisible();
        w->widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown)
            w->widget->show();
    }
    // Z order among siblings is the order of the parent's children list, with its back as the top.
    // The widget is raised or lowered to match, and a child's area in the parent is repainted.
    if (!(flags & SWP_NOZORDER) && w->parent && (insertAfter == &wndTop || insertAfter == &wndBottom)) {
        auto& c = w->parent->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
        if (insertAfter == &wndTop) {
            c.push_back(w);
            if (w->widget)
                w->widget->raise();
        } else {
            c.insert(c.begin(), w);
            if (w->widget)
                w->widget->lower();
        }
        if (w->IsChild())
            w->parent->Invalidate(QRegion(w->rect), true);
    }
    // Position and size are the window's, frame included.
    QRect outer = w->rect.marginsAdded(platform::win::FrameMargins(*w));
    if (!(flags & SWP_NOMOVE))
        outer.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        outer.setSize(QSize(cx, cy));
    const QRect r = platform::win::ClientRectFor(*w, outer);
    // SetRect runs only when the client rect really changes.
    if (r != w->rect)
        w->SetRect(r, !(flags & SWP_NOREDRAW));
    if (flags & SWP_FRAMECHANGED)
        w->Invalidate(w->ClientRect(), true);
    // Showing or hiding comes after the move, so a window shown here appears at its new place.
    if (flags & SWP_SHOWWINDOW)
        w->SetVisible(true);
    if (flags & SWP_HIDEWINDOW)
        w->SetVisible(false);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    Window* w = Record();
    // Child windows are left where they are.
    if (!w || w->IsChild())
        return;
    // Over its owner, on the screen that shows the most of the owner;
    // without an owner, in the middle of the work area.
    Window* owner = alternateOwner ? Window::From(alternateOwner->GetSafeHwnd()) : w->parent;
    QRect over;
    QRect work;
    if (owner) {
        over = platform::win::OuterRect(*owner);
        work = platform::win::WorkAreaShowing(over);
    } else {
        // The work-area RECT is exclusive at right and bottom, while a QRect built from two
        // corners wants the last pixel, hence the minus one.
        RECT area{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        over = work = QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
    }
    const QRect outer = platform::win::OuterRect(*w);
    const QPoint topLeft = platform::win::CentredWithin(over, outer.size(), work);
    // Keeps the outer size and changes only the place, without asking for a repaint.
    w->SetRect(platform::win::ClientRectFor(*w, QRect(topLeft, outer.size())), false);
}

// State.

BOOL CWnd::ShowWindow(int command) {
    // Returns the visibility before the call. Every command other than SW_HIDE shows the window.
    // For a top-level widget, SW_MINIMIZE also minimises it, and SW_RESTORE acts only on a
    // minimised one.
    Window* w = Record();
    if (!w)
        return FALSE;
    const bool was = w->Visible();
    w->SetVisible(command != SW_HIDE);
    if (w->widget && w->widget->isWindow()) {
        if (command == SW_MINIMIZE)
            platform::win::MinimizeTopLevel(*w);
        else if (command == SW_RESTORE && w->widget->isMinimized())
            w->widget->showNormal();
    }
    return was;
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    Window* w = Record();
    if (!w)
        return FALSE;
    // Returns whether the window was disabled before. Asking for the state it already has changes
    // and sends nothing.
    const bool wasDisabled = !w->Enabled();
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (!enable) {
        platform::win::BeforeDisable(m_hWnd);
        // The record is looked up again because BeforeDisable can leave the handle without one; in
        // that case the call stops here.
        if (!(w = Record()))
            return wasDisabled;
    }
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // The order is: style, then keys and mouse taken away, the widget's state, WM_ENABLE, and,
    // when enabling, the keys returned only after the window's handler has seen it enabled.
    if (!enable) {
        platform::win::KeysLeaveDisabled(m_hWnd);
        platform::win::MouseLeavesDisabled(m_hWnd);
    }
    w->SyncWidget();
    ::SendMessage(m_hWnd, WM_ENABLE, enable, 0);
    if (enable)
        platform::win::KeysBackToEnabled(m_hWnd);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

void CWnd::SetRedraw(BOOL redraw) {
    if (Window* w = Record()) {
        w->redrawOff = !redraw;
        // Turning redraw back on asks the widget to repaint, so whatever changed while it was off
        // shows.
        if (redraw && w->widget)
            w->widget->update();
    }
}

// Painting.

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::ValidateRect(const RECT* rect) {
    Window* w = Record();
    if (!w)
        return;
    // A null rect validates everything. Otherwise the RECT's exclusive right and bottom become the
    // inclusive corner QRect wants, so 0,0,10,10 removes a 10x10 square.
    if (!rect)
        w->invalid = QRegion();
    else
        w->invalid -=
            QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(const RECT* rect, void*, UINT flags) {
    Window* w = Record();
    if (!w)
        return FALSE;
    // Invalidating or validating happens before any update, so RDW_UPDATENOW paints what this call
    // just invalidated. With RDW_ALLCHILDREN the update goes down the tree depth-first.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE)
        ValidateRect(rect);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        std::function<void(Window*)> update = [&](Window* x) {
            // Update may run handlers that destroy windows. The handle is therefore kept and the
            // record found again, and the children are copied before recursing so changes to the
            // list cannot disturb the loop.
            const HWND h = x->hwnd;
            x->Update();
            if (!(flags & RDW_ALLCHILDREN))
                return;
            if (Window* y = Window::From(h))
                for (Window* c : std::vector<Window*>(y->children))
                    update(c);
        };
        update(w);
    }
    return TRUE;
}

namespace {
// A DC made by GetDC: the object is returned to ReleaseDC.
class WindowDc final : public CDC {
public:
    explicit WindowDc(HDC dc) {
        Attach(dc);
        m_ownsDc = true;
    }
};
} // namespace

// Each call returns a new heap object. It must be handed back to ReleaseDC, which deletes it, and
// not be used afterwards.
CDC* CWnd::GetDC() {
    Window* w = Record();
    if (!w)
        return nullptr;
    return new WindowDc(platform::win::ClientDc(*w));
}

int CWnd::ReleaseDC(CDC* dc) {
    // Deletes whatever it is given, so only a GetDC result may be passed; it always reports 1.
    delete dc;
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    // Runs the exchange in the direction saveAndValidate asks, and returns TRUE whatever
    // DoDataExchange does.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// The base class has nothing to exchange.
void CWnd::DoDataExchange(CDataExchange*) {}

// Default handlers.

void CWnd::OnPaint() {
    // Each default handler passes the message currently being dispatched to the default procedure
    // through Default, so it must run inside that message's WindowProc. Its own arguments are
    // ignored in favour of the recorded message.
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return BOOL(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseLeave() {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return BOOL(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return BOOL(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return UINT(Default());
}
int CWnd::OnCreate(void*) {
    return int(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // ctlColor is the offset from WM_CTLCOLORMSGBOX and rebuilds the message. A control other than
    // this window that has its own object gets the first chance by reflection, and its answer is
    // taken as the brush. Otherwise the default procedure answers, with the control's handle as
    // lParam.
    const UINT message = WM_CTLCOLORMSGBOX + ctlColor;
    if (wnd && wnd != this) {
        if (CWnd* child = FromHandlePermanent(wnd->m_hWnd)) {
            LRESULT r = 0;
            if (child->OnChildNotify(message, WPARAM(dc->GetSafeHdc()), LPARAM(m_hWnd), &r))
                return reinterpret_cast<HBRUSH>(r);
        }
    }
    return reinterpret_cast<HBRUSH>(
        DefWindowProc(message, WPARAM(dc->GetSafeHdc()), LPARAM(wnd ? wnd->m_hWnd : nullptr)));
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    // The item's control draws it by reflection when it has an object and handles the message;
    // otherwise the message goes to the default procedure.
    if (CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr) {
        LRESULT r = 0;
        if (child->OnChildNotify(WM_DRAWITEM, 0, LPARAM(dis), &r))
            return;
    }
    Default();
}
