/*
 * Keeps the program's window records: Windows() maps each HWND to its Window, and a record is
 * found again through Window::From after anything that sends a message, because a handler can
 * destroy it. CreateWindowRecord builds a record, its HostWidget and its place among siblings,
 * then sends WM_CREATE and WM_SIZE; DestroyWindowRecord takes children down first and clears each
 * input reference to the window. Painting is deferred: Invalidate gathers a region, Update sends
 * WM_PAINT, and BeginPaintDc and EndPaintDc paint into the record's backing image; RenderWindow
 * paints a whole tree and composes it into one image.
 */
#include "platform/win/Window.h"

#include "platform/win/Cursor.h"
#include "platform/win/HostWidget.h"
#include "platform/win/IdleStep.h"
#include "platform/win/InputState.h"
#include "platform/win/KeyboardLoss.h"
#include "platform/win/KeysDown.h"
#include "platform/win/KeysToModalWindow.h"
#include "platform/win/NonClient.h"
#include "platform/win/NoticeHost.h"
#include "platform/win/WindowStates.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform::win {

namespace {

// PreTranslateMessage of the target window and then of its parents.
bool WalkPreTranslateTree(MSG& msg) {
    for (Window* w = Window::From(msg.hwnd); w; w = w->parent) {
        const HWND hwnd = w->hwnd;
        if (w->wnd && w->wnd->PreTranslateMessage(&msg))
            return true;
        // The handler may have destroyed the window; it is found again by handle, and the walk
        // stops with false once it is gone.
        w = Window::From(hwnd);
        if (!w)
            return false;
    }
    return false;
}

} // namespace

Registry& Windows() {
    // A function-local static, made on first use, so records can be made before anything else is
    // set up.
    static Registry r;
    return r;
}

// The top-level window a window sits in (itself when it is one).
Window* TopLevelOf(Window* w) {
    while (w && w->IsChild())
        w = w->parent;
    return w;
}

// The owned popup that holds `w`, if any.
Window* PopupOf(Window* w) {
    // Climbs only through children: a top-level window that is not a popup ends the search with
    // nullptr.
    for (; w; w = w->IsChild() ? w->parent : nullptr)
        if (w->IsOwnedPopup())
            return w;
    return nullptr;
}

// The top-level window that owns a top-level window.
Window* OwnerOf(const Window& w) {
    // Null for a child; for a top-level window, the top-level window its parent sits in, or null
    // when it has no parent.
    return w.IsChild() ? nullptr : TopLevelOf(w.parent);
}

Window::Window() = default;

Window::~Window() {
    // The record holds one reference on its font, taken in WM_SETFONT.
    if (font)
        font->Release();
}

Window* Window::From(HWND hwnd) {
    auto& reg = Windows();
    auto it = reg.windows.find(hwnd);
    return it == reg.windows.end() ? nullptr : it->second;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The guard lives for the whole handling, whether by the attached CWnd's WindowProc or by
    // DefaultProc.
    const HandlingMessage handling;
    if (wnd)
        return wnd->WindowProc(message, wParam, lParam);
    return DefaultProc(message, wParam, lParam);
}

void Window::Invalidate(const QRegion& region, bool erase) {
    // Only the client area counts: on a 100x50 window a region from (80,40) to (120,60) keeps
    // (80,40)-(99,49), and a region wholly outside changes nothing.
    const QRegion r = region.intersected(ClientRect());
    if (r.isEmpty())
        return;
    invalid |= r;
    eraseNeeded = eraseNeeded || erase;
    // Without WS_CLIPCHILDREN the parent's paint covers its children, so they
    // are painted again over it.
    if (!(style & WS_CLIPCHILDREN)) {
        // The region is moved into each child's coordinates: a child at (10,20) gets it shifted by
        // (-10,-20), and always with an erase.
        for (Window* c : children) {
            if (c->Visible() && c->IsChild() && r.intersects(c->rect))
                c->Invalidate(r.translated(-c->rect.topLeft()), true);
        }
    }
    // With redrawOff the region is still gathered; only the widget's update is held back.
    if (widget && !redrawOff)
        widget->update();
}

void Window::Update() {
    if (invalid.isEmpty() || !Visible() || redrawOff)
        return;
    const HWND self = hwnd;
    // `paints` rises each time BeginPaintDc runs, so an unchanged count means no handler began a
    // paint.
    const int before = paints;
    ::SendMessage(self, WM_PAINT, 0, 0);
    // A paint handler that does not validate must not loop forever.
    if (Window* w = From(self); w && w->paints == before)
        w->invalid = QRegion();
}

void Window::SetVisible(bool visible) {
    if (visible == Visible())
        return;
    ::SendMessage(hwnd, WM_SHOWWINDOW, visible, 0);
    if (visible) {
        // A window the keys may go to: what is held down now is no typing
        // of its.
        if (!IsChild() && !IsOwnedPopup() && !IsNotice(*this))
            HoldKeysAtOpen();
        style |= WS_VISIBLE;
        Invalidate(ClientRect(), true);
    } else {
        style &= ~WS_VISIBLE;
        // Hiding the focused window passes focus to its parent, or to none for a window without
        // one.
        if (Input().focus && (Input().focus == hwnd))
            ::SetFocus(parent ? parent->hwnd : nullptr);
        else if (IsOwnedPopup() && Input().focus)
            // The keys must not go on to a control of a popup no one sees.
            for (Window* f = From(Input().focus); f; f = f->IsChild() ? f->parent : nullptr)
                if (f == this) {
                    ::SetFocus(parent->hwnd);
                    break;
                }
    }
    // The parent repaints the area the child covers, on showing and on hiding alike.
    if (parent && IsChild())
        parent->Invalidate(QRegion(rect), true);
    SyncWidget();
    if (!visible && !IsChild())
        MoveNoticesOff(*this);
}

LRESULT WindowClass::Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        bool erased = false;
        // Beginning and ending a paint with nothing drawn still clears the invalid region, so
        // Update does not try again.
        HDC dc = BeginPaintDc(w, nullptr, &erased);
        EndPaintDc(w, dc);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Plain windows and dialogs erase with the dialog colour.
        HBRUSH brush = GetSysColorBrush(COLOR_3DFACE);
        // Only records of class #32770 ask WM_CTLCOLORDLG; a null answer keeps the face brush.
        if (w.className == "#32770") {
            HBRUSH asked =
                reinterpret_cast<HBRUSH>(::SendMessage(w.hwnd, WM_CTLCOLORDLG, wParam, LPARAM(w.hwnd)));
            if (asked)
                brush = asked;
        }
        CDC* dc = CDC::FromHandle(HDC(wParam));
        // Fills the window's full size from (0,0); returning 1 tells BeginPaintDc the background
        // is done.
        RECT rc{0, 0, w.rect.width(), w.rect.height()};
        dc->FillRect(&rc, CBrush::FromHandle(brush));
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        CDC* dc = CDC::FromHandle(HDC(wParam));
        // Edits and list boxes get the window colours; every other kind gets the dialog face.
        if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
            dc->SetBkColor(GetSysColor(COLOR_WINDOW));
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            return LRESULT(GetSysColorBrush(COLOR_WINDOW));
        }
        dc->SetBkColor(GetSysColor(COLOR_3DFACE));
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        return LRESULT(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_SETCURSOR:
        // The parent may decide first; else the arrow.
        if (w.IsChild() && w.parent && ::SendMessage(w.parent->hwnd, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    case WM_SETTEXT: {
        // A null text pointer sets the empty string; only a top-level widget shows the text as its
        // title.
        w.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w.widget && w.widget->isWindow())
            w.widget->setWindowTitle(QString::fromStdString(w.text));
        w.Invalidate(w.ClientRect(), true);
        return TRUE;
    }
    case WM_GETTEXT: {
        // lParam here is a CString to fill, not a character buffer; the result is the length
        // either way.
        auto* out = reinterpret_cast<CString*>(lParam);
        if (out)
            *out = w.text;
        return LRESULT(w.text.size());
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w.text.size());
    case WM_SETFONT: {
        // The new font is referenced before the old one is released, so setting the font a window
        // already has never drops it to zero references; a nonzero lParam repaints.
        HFONT f = reinterpret_cast<HFONT>(wParam);
        if (f)
            f->AddRef();
        if (w.font)
            w.font->Release();
        w.font = f;
        if (lParam)
            w.Invalidate(w.ClientRect(), true);
        return 0;
    }
    case WM_GETFONT:
        return LRESULT(w.font);
    case WM_ENABLE:
        w.Invalidate(w.ClientRect(), true);
        return 0;
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go up to the parent.
        if (w.IsChild() && w.parent)
            return ::SendMessage(w.parent->hwnd, message, wParam, lParam);
        return 0;
    case WM_CLOSE:
        DestroyWindowRecord(w.hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ::SendMessage(w.hwnd, WM_CLOSE, 0, 0);
        } else if ((wParam & 0xFFF0) == SC_MINIMIZE && w.widget && w.widget->isWindow()) {
            MinimizeTopLevel(w);
        }
        return 0;
    case WM_GETDLGCODE:
        return 0;
    default:
        return 0;
    }
}

HDC BeginPaintDc(Window& w, RECT* paintRect, bool* erased) {
    // The region is taken and the record's cleared at once, so invalidations a paint handler makes
    // are kept for a later Update.
    const QRegion region = w.invalid.isEmpty() ? QRegion() : w.invalid;
    w.invalid = QRegion();
    ++w.paints;
    // The DC is the caller's until EndPaintDc deletes it.
    auto* dc = new gdi::DcData;
    dc->windowSurface = &w.backing;
    dc->baseClip = region;
    const HWND hwnd = w.hwnd;
    // The callback holds the handle, not the record, so drawing after the window is gone updates
    // nothing.
    dc->onDrawn = [hwnd] {
        if (Window* x = Window::From(hwnd); x && x->widget)
            x->widget->update();
    };
    // What the parent shows under a child is what the child paints over.
    if (w.IsChild() && w.parent && !w.parent->backing.isNull()) {
        QPainter p(&w.backing);
        p.setClipRegion(region);
        // The parent's backing is drawn shifted by the child's place: for a child at (10,20),
        // parent pixel (10,20) lands on the child's (0,0), clipped to the region.
        p.drawImage(-w.rect.topLeft(), w.parent->backing);
    }
    const bool erase = w.eraseNeeded;
    w.eraseNeeded = false;
    bool done = false;
    // Only a paint owed an erase sends WM_ERASEBKGND; `erased` reports whether the handler
    // returned nonzero.
    if (erase)
        done = ::SendMessage(w.hwnd, WM_ERASEBKGND, WPARAM(dc), 0) != 0;
    if (erased)
        *erased = done;
    if (paintRect) {
        // RECT is exclusive: a region bounded by (0,0)-(9,4) gives {0,0,10,5}, and an empty region
        // gives all zeros.
        const QRect b = region.boundingRect();
        *paintRect = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
    return dc;
}

void EndPaintDc(Window& w, HDC dc) {
    delete dc;
    if (w.widget)
        w.widget->update();
}

HDC ClientDc(Window& w) {
    // Unlike BeginPaintDc: no clip, no erase and no paint count; drawing goes straight into the
    // backing.
    auto* dc = new gdi::DcData;
    dc->windowSurface = &w.backing;
    const HWND hwnd = w.hwnd;
    dc->onDrawn = [hwnd] {
        if (Window* x = Window::From(hwnd); x && x->widget)
            x->widget->update();
    };
    return dc;
}

HWND CreateWindowRecord(DWORD exStyle, const CString& className, const CString& text, DWORD style,
                        const QRect& rect, HWND parentHwnd, UINT id, CWnd* attach) {
    // The pre-translate hook is installed once, when the first window is made.
    static const bool hooked = [] {
        SetPreTranslateHook(&WalkPreTranslateTree);
        return true;
    }();
    (void)hooked;
    auto* w = new Window;
    w->className = className;
    w->cls = &ClassByName(className);
    w->exStyle = exStyle;
    w->style = style;
    w->id = id;
    w->text = text;
    w->rect = rect;
    w->parent = Window::From(parentHwnd);
    w->backing = BackingImage(rect.size());
    // A new record is wholly invalid and owes an erase, so its first Update paints all of it.
    w->invalid = QRegion(w->ClientRect());
    w->eraseNeeded = true;
    w->hwnd = RegisterMessageTarget(w);
    RunIdleStepInEventLoop();
    // Registered before any message is sent, so handlers of WM_CREATE find the record through
    // Window::From.
    Windows().windows[w->hwnd] = w;
    if (w->parent) {
        // A new child goes to the bottom of its siblings.
        auto& c = w->parent->children;
        // Children run bottom to top: the front is the bottom, and DestroyWindowRecord takes them
        // from the back.
        c.insert(c.begin(), w);
    }
    // Widgets are made only under a QApplication; without one a record has no widget and its
    // painting stays in the backing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QWidget* parentWidget = w->parent && w->IsChild() ? w->parent->widget : nullptr;
        WatchKeyboardLoss();
        WatchKeysOfBlockedWindows();
        w->widget = new HostWidget(w, parentWidget);
        if (w->IsOwnedPopup())
            MakeOwnedPopup(*w);
        else if (w->parent && !w->IsChild())
            MakeOwnedWindow(*w);
        else if (!w->IsChild())
            w->widget->setWindowFlags(Qt::Window | TopLevelWindowFlags(style, exStyle));
        if (!parentWidget && !text.empty())
            w->widget->setWindowTitle(QString::fromStdString(text));
        w->widget->setGeometry(rect);
        // The new child widget goes below its siblings, as the front of `children` does.
        if (parentWidget)
            w->widget->lower();
    }
    w->cls->Created(*w);
    if (attach) {
        attach->m_hWnd = w->hwnd;
        w->wnd = attach;
    }
    const HWND hwnd = w->hwnd;
    // An answer of -1 to WM_CREATE refuses the window: it is destroyed and nullptr returned.
    if (::SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindowRecord(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the record itself.
    if (Window* x = Window::From(hwnd)) {
        ::SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(rect.width(), rect.height()));
        x->SyncWidget();
    }
    return hwnd;
}

void DestroyWindowRecord(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w || w->destroying)
        return;
    // Marked first, so a destroy reached again while its messages run, from a handler or a child,
    // returns at once.
    w->destroying = true;
    auto& input = Input();
    if (input.capture == hwnd)
        ReleaseCapture();
    ::SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Children go from the top down, each taking its own children first, between this window's
    // WM_DESTROY and WM_NCDESTROY.
    while (!w->children.empty())
        DestroyWindowRecord(w->children.back()->hwnd);
    ::SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // No input state may keep a handle that is about to name nothing.
    if (input.focus == hwnd)
        input.focus = nullptr;
    if (input.disabledWithKeys == hwnd)
        input.disabledWithKeys = nullptr;
    if (input.mouseWindow == hwnd)
        input.mouseWindow = nullptr;
    if (input.lastPressWindow == hwnd)
        input.lastPressWindow = nullptr;
    if (input.pressCapture == hwnd)
        input.pressCapture = nullptr;
    if (w->hoverTimer)
        KillTimer(nullptr, w->hoverTimer);
    UnregisterMessageTarget(hwnd);
    Windows().windows.erase(hwnd);
    if (w->parent) {
        auto& c = w->parent->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
        if (w->Visible() && w->IsChild())
            w->parent->Invalidate(QRegion(w->rect), true);
    }
    if (w->wnd) {
        CWnd* attached = w->wnd;
        w->wnd = nullptr;
        // The CWnd outlives the record and is left with no handle.
        attached->m_hWnd = nullptr;
    }
    // A notice shown over this window goes with its own record, not with
    // this window's widget.
    MoveNoticesOff(*w);
    if (w->widget) {
        static_cast<HostWidget*>(w->widget)->Forget();
        // Hidden now and deleted once the event loop runs again, taken out of its parent's
        // children meanwhile.
        w->widget->hide();
        w->widget->deleteLater();
        w->widget->setParent(nullptr);
    }
    delete w;
}

namespace {
void PaintTree(Window* w) {
    if (!w->Visible())
        return;
    // At most three rounds, so a control that invalidates itself on every paint cannot hold up the
    // walk; the record is found again after each.
    const HWND hwnd = w->hwnd;
    // A paint may invalidate again (a control that resizes itself to its picture).
    for (int i = 0; i < 3 && w && !w->invalid.isEmpty(); ++i) {
        w->Update();
        w = Window::From(hwnd);
    }
    if (!w)
        return;
    // A copy, since painting may add or destroy children.
    const std::vector<Window*> children = w->children;
    for (Window* c : children)
        PaintTree(c);
}

// A child shows only inside its parent, as on the screen.
void Compose(QPainter& p, const Window* w, QPoint at) {
    p.save();
    // IntersectClip narrows the clip left by each ancestor, so a child is cut to every parent
    // above it.
    p.setClipRect(QRect(at, w->backing.size()), Qt::IntersectClip);
    p.drawImage(at, w->backing);
    for (const Window* c : w->children) {
        if (c->Visible() && c->IsChild())
            Compose(p, c, at + c->rect.topLeft());
    }
    p.restore();
}
} // namespace

QImage RenderWindow(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w)
        return {};
    const bool wasVisible = w->Visible();
    w->style |= WS_VISIBLE; // a hidden top-level window is rendered as if shown
    PaintTree(w);
    w = Window::From(hwnd);
    if (!w)
        return {};
    if (!wasVisible)
        w->style &= ~WS_VISIBLE;
    // RGB32 output of the record's backing size; children are composed in `children` order, bottom
    // first.
    QImage out(w->backing.size(), QImage::Format_RGB32);
    QPainter p(&out);
    Compose(p, w, QPoint(0, 0));
    return out;
}

} // namespace platform::win

using platform::win::Window;

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Window::From(hwnd);
    return w && w->Enabled();
}

BOOL IsWindowVisible(HWND hwnd) {
    // False when the window or any parent it is a child of is hidden; the walk stops at a
    // top-level window and does not look at owners.
    for (Window* w = Window::From(hwnd); w; w = w->IsChild() ? w->parent : nullptr)
        if (!w->Visible())
            return FALSE;
    // An unknown handle is never visible.
    return Window::From(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
    Window* w = Window::From(hwnd);
    return w && w->parent ? w->parent->hwnd : nullptr;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* w = Window::From(hwnd);
    if (!w)
        return FALSE;
    // RECT is exclusive and QRect inclusive: {0,0,10,5} becomes (0,0)-(9,4), 10 by 5; a null rect
    // means the whole client area.
    const QRect r = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                         : w->ClientRect();
    w->Invalidate(QRegion(r), erase != 0);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Window::From(hwnd);
    if (!w)
        return FALSE;
    w->Update();
    return TRUE;
}
