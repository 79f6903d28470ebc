// The default procedure of single-line edits.

#include "platform/win/Caret.h"
#include "platform/win/ClassHelpers.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Cursor.h"
#include "platform/win/Edit.h"
#include "platform/win/EditLine.h"
#include "platform/win/InputMethod.h"
#include "platform/win/KeyState.h"
#include "platform/win/Menu.h"
#include "platform/win/UpDown.h"

#include <QFile>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace platform::win {

namespace {

const int* s_chinese = nullptr;

// Edits: text, caret and selection of their own, drawn by the layer.

struct EditState {
    EditLine line;
    int scroll = 0; // pixels of a scrolled text hidden left of the box
    bool focus = false;
    bool modified = false;
    bool dragging = false; // a press in the edit selects until its release
    // The first half of a character outside the basic plane, which comes
    // as two WM_CHARs; kept until the second half completes it.
    char16_t highSurrogate = 0;
    // While a paste types its characters: how many the text took, and
    // whether the limit refused one, which ends the paste.
    bool pasting = false;
    int pasted = 0;
    bool full = false;
};

// Where the text shows in the box.
struct Layout {
    QFont font;
    int margin = 0;
    int width = 0; // the text's, in `font`
    bool fits = true;
    double left = 0; // x of the text's start
};

class EditClass final : public WindowClass {
public:
    bool WantsDoubleClicks() const override { return true; }
    void Created(Window& w) override { State<EditState>(w).line.SetText(QString::fromStdString(w.text)); }

    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        auto& s = State<EditState>(w);
        switch (message) {
        case WM_SETTEXT:
            s.line.SetText(lParam ? QString::fromUtf8(reinterpret_cast<const char*>(lParam)) : QString());
            s.scroll = 0;
            s.modified = false;
            // Unfocused, a text wider than the box shows from its start.
            Changed(w, false, s.focus);
            return TRUE;
        case EM_GETMODIFY:
            return s.modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            s.modified = wParam != 0;
            return 0;
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<CString*>(lParam);
            const CString t = s.line.Text().toStdString();
            if (out)
                *out = t;
            return LRESULT(t.size());
        }
        case WM_GETTEXTLENGTH:
            return LRESULT(s.line.Text().toStdString().size());
        case WM_CHAR:
            Char(w, UINT(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(w, UINT(wParam));
            return 0;
        case kCompositionChanged:
            Refresh(w, true);
            return 0;
        case WM_COPY:
            if (s.line.HasSelection())
                CurrentClipboard().SetText(s.line.Selected().toStdString());
            return 0;
        case WM_CUT: {
            const HWND hwnd = w.hwnd;
            Proc(w, WM_COPY, 0, 0);
            if (Window* x = Window::From(hwnd))
                Proc(*x, WM_CLEAR, 0, 0);
            return 0;
        }
        case WM_CLEAR:
            if (!(w.style & ES_READONLY) && s.line.DeleteSelection())
                Changed(w, true, true);
            return 0;
        case WM_PASTE:
            Paste(w);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            if (w.style & ES_READONLY)
                return FALSE;
            if (s.line.Undo())
                Changed(w, true, true);
            return TRUE;
        case WM_SYSCHAR:
            // Alt with a key belongs to the window's menus, never to the
            // text; Alt+BackSpace alone is the desktop's other undo.
            if (wParam == VK_BACK) {
                Proc(w, WM_UNDO, 0, 0);
                return 0;
            }
            return WindowClass::Proc(w, message, wParam, lParam);
        // The right button keeps the caret and the selection where they are:
        // what the menu offers acts on them.
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return 0;
        case WM_RBUTTONUP: {
            const QPoint screen = w.ScreenOrigin() + QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ::SendMessage(w.hwnd, WM_CONTEXTMENU, WPARAM(w.hwnd), MAKELPARAM(screen.x(), screen.y()));
            return 0;
        }
        case WM_CONTEXTMENU:
            ContextMenu(w, lParam);
            return 0;
        case WM_LBUTTONDOWN: {
            const HWND hwnd = w.hwnd;
            if (::GetFocus() != hwnd)
                ::SetFocus(hwnd);
            Window* x = Window::From(hwnd);
            if (!x || ::GetFocus() != hwnd)
                return 0;
            auto& xs = State<EditState>(*x);
            xs.line.MoveCaret(GapAt(*x, GET_X_LPARAM(lParam)), (wParam & MK_SHIFT) != 0);
            xs.dragging = true;
            ::SetCapture(hwnd);
            Refresh(*x, true);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s.dragging) {
                s.line.MoveCaret(GapAt(w, GET_X_LPARAM(lParam)), true);
                Refresh(w, true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s.dragging) {
                s.dragging = false;
                if (::GetCapture() == w.hwnd)
                    ::ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (HWND(lParam) != w.hwnd)
                s.dragging = false;
            return 0;
        case WM_LBUTTONDBLCLK:
            if (s.focus) {
                const auto [start, end] = s.line.WordAt(CharAt(w, GET_X_LPARAM(lParam)));
                s.line.Select(start, end);
                Refresh(w, true);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            s.focus = message == WM_SETFOCUS;
            if (s.focus) {
                ::CreateCaret(w.hwnd, nullptr, 1, CaretBox(w).height());
                // The view stays where it is: a click places the caret
                // where it points.
                Refresh(w, false);
                ::ShowCaret(w.hwnd);
            } else {
                s.dragging = false;
                if (::GetCapture() == w.hwnd)
                    ::ReleaseCapture();
                if (CaretOwner() == w.hwnd)
                    ::DestroyCaret();
            }
            const HWND hwnd = w.hwnd;
            Notify(w, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            if (Window* x = Window::From(hwnd))
                x->Invalidate(x->ClientRect(), true);
            return 0;
        }
        case WM_NCDESTROY:
            if (CaretOwner() == w.hwnd)
                ::DestroyCaret();
            return WindowClass::Proc(w, message, wParam, lParam);
        case EM_GETSEL:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = s.line.SelStart();
            if (lParam)
                *reinterpret_cast<int*>(lParam) = s.line.SelEnd();
            return MAKELPARAM(s.line.SelStart(), s.line.SelEnd());
        case EM_SETSEL: {
            const int n = int(s.line.Text().size());
            int a = int(wParam), b = int(lParam);
            if (a < 0)
                a = b = s.line.Caret();
            if (b < 0 || b > n)
                b = n;
            s.line.Select(a, b);
            Refresh(w, true);
            return 0;
        }
        case EM_LINELENGTH:
            return LRESULT(s.line.Text().size());
        case EM_LIMITTEXT:
            s.line.SetLimit(wParam ? int(wParam) : 30000);
            return 0;
        case EM_SETREADONLY:
            if (wParam)
                w.style |= ES_READONLY;
            else
                w.style &= ~ES_READONLY;
            w.Invalidate(w.ClientRect(), true);
            return TRUE;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        case WM_SETCURSOR:
            ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
            return TRUE;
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
    void Char(Window& w, UINT ch) {
        auto& s = State<EditState>(w);
        const char16_t high = std::exchange(s.highSurrogate, 0);
        switch (ch) {
        case 0x01: // Ctrl+A
            s.line.Select(0, int(s.line.Text().size()));
            Refresh(w, true);
            return;
        case 0x03: // Ctrl+C
            Proc(w, WM_COPY, 0, 0);
            return;
        case 0x16: // Ctrl+V
            Proc(w, WM_PASTE, 0, 0);
            return;
        case 0x18: // Ctrl+X
            Proc(w, WM_CUT, 0, 0);
            return;
        case 0x1A: // Ctrl+Z
            Proc(w, WM_UNDO, 0, 0);
            return;
        default:
            break;
        }
        // Other control characters (Enter, Escape, Tab, DEL) are keys, never
        // text.
        const bool typed = ch == VK_BACK || (ch >= 0x20 && ch != 0x7F);
        if (!typed || (w.style & ES_READONLY))
            return;
        if (ch != VK_BACK && (w.style & ES_NUMBER) && (ch < '0' || ch > '9'))
            return;
        // A character is measured against the limit whole, as a paste
        // measures it: half of one is never stored.  Half a pair alone is
        // no text.
        QString character{QChar(char16_t(ch))};
        if (QChar::isHighSurrogate(ch)) {
            s.highSurrogate = char16_t(ch);
            return;
        }
        if (QChar::isLowSurrogate(ch)) {
            if (!high)
                return;
            character.prepend(QChar(high));
        }
        if (s.pasting) {
            if (s.line.TypePasted(character))
                ++s.pasted;
            else
                s.full = true;
            return;
        }
        if (ch == VK_BACK ? s.line.BackSpace() : s.line.Type(character))
            Changed(w, true, true);
        else
            Refresh(w, true);
    }

    // The clipboard's first line goes in as its characters would be typed,
    // each through the window's own WM_CHAR, so that whatever the edit
    // refuses typed (a character its name cannot store, a letter in a
    // number) it refuses pasted; the text changes and is announced once,
    // one step of undo.  Control characters are keys, never text.  The
    // first character the limit refuses ends the paste: a long text costs
    // no more than the part kept.
    void Paste(Window& w) {
        if (w.style & ES_READONLY)
            return;
        QString text = QString::fromStdString(CurrentClipboard().Text());
        if (const auto end =
                std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
            end != text.cend())
            text.truncate(end - text.cbegin());
        if (text.isEmpty())
            return;
        const HWND hwnd = w.hwnd;
        {
            auto& s = State<EditState>(w);
            s.line.EndRun();
            s.highSurrogate = 0;
            s.pasting = true;
            s.pasted = 0;
            s.full = false;
        }
        Window* x = &w;
        for (const QChar c : std::as_const(text)) {
            const char16_t unit = c.unicode();
            if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0))
                continue;
            ::SendMessage(hwnd, WM_CHAR, unit, 1);
            x = Window::From(hwnd);
            if (!x || State<EditState>(*x).full || !State<EditState>(*x).pasting)
                break;
        }
        if (!x)
            return;
        auto& s = State<EditState>(*x);
        const bool changed = s.pasting && s.pasted > 0;
        s.pasting = false;
        s.highSurrogate = 0;
        s.line.EndRun();
        if (changed)
            Changed(*x, true, true);
    }

    void KeyDown(Window& w, UINT key) {
        auto& s = State<EditState>(w);
        EditLine& line = s.line;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // Without Shift an arrow ends a selection at its own side.
        const bool collapse = !shift && !ctrl && line.HasSelection();
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            // An up-down control with arrow keys steps through its buddy.
            if (const HWND upDown = UpDownOfBuddy(w.hwnd))
                ::SendMessage(upDown, kUpDownBuddyKey, key, 0);
            return;
        case VK_LEFT:
            if (collapse)
                line.MoveCaret(line.SelStart(), false);
            else
                line.MoveCaret(ctrl ? line.WordLeft(line.Caret()) : line.Caret() - 1, shift);
            break;
        case VK_RIGHT:
            if (collapse)
                line.MoveCaret(line.SelEnd(), false);
            else
                line.MoveCaret(ctrl ? line.WordRight(line.Caret()) : line.Caret() + 1, shift);
            break;
        case VK_HOME:
            line.MoveCaret(0, shift);
            break;
        case VK_END:
            line.MoveCaret(int(line.Text().size()), shift);
            break;
        case VK_F1 + 9: // Shift+F10 opens the menu, as a right click would
            if (shift && !ctrl)
                ::SendMessage(w.hwnd, WM_CONTEXTMENU, WPARAM(w.hwnd), LPARAM(-1));
            return;
        case VK_INSERT:
            if (ctrl && !shift)
                Proc(w, WM_COPY, 0, 0);
            else if (shift && !ctrl)
                Proc(w, WM_PASTE, 0, 0);
            return;
        case VK_DELETE:
            if (shift && !ctrl) {
                Proc(w, WM_CUT, 0, 0);
                return;
            }
            if (w.style & ES_READONLY)
                return;
            if (line.Delete())
                Changed(w, true, true);
            else
                Refresh(w, true);
            return;
        default:
            return;
        }
        Refresh(w, true);
    }

    // The desktop's menu of the edit, at a screen point (LPARAM -1: under
    // the caret, for the keyboard), each item enabled as what it does would
    // change something.  The edit takes the focus first, as its keys act
    // where it has it; a window gone while the menu ran takes no command.
    static void ContextMenu(Window& w, LPARAM at) {
        const HWND hwnd = w.hwnd;
        if (::GetFocus() != hwnd)
            ::SetFocus(hwnd);
        Window* x = Window::From(hwnd);
        if (!x)
            return;
        QPoint screen(GET_X_LPARAM(at), GET_Y_LPARAM(at));
        if (at == LPARAM(-1))
            screen = x->ScreenOrigin() + CaretBox(*x).bottomLeft();
        // The desktop's own texts, not the program's resources: read from
        // the embedded tree itself, so that no resource provider hides them.
        QFile file(s_chinese && *s_chinese ? ":/res/menus/edit_menu_zh.txt" : ":/res/menus/edit_menu_en.txt");
        if (!file.open(QIODevice::ReadOnly))
            return;
        auto parsed = ParseMenuTemplate(file.readAll().toStdString());
        if (!parsed || (*parsed)->items.empty() || !(*parsed)->items[0].popup)
            return;
        CMenu menu;
        menu.m_hMenu = (*parsed)->items[0].popup.get();
        const auto& s = State<EditState>(*x);
        const bool editable = !(x->style & ES_READONLY);
        const bool selection = s.line.HasSelection();
        const int length = int(s.line.Text().size());
        const std::pair<UINT, bool> enabled[] = {
            {WM_UNDO, editable && s.line.CanUndo()},
            {WM_CUT, editable && selection},
            {WM_COPY, selection},
            {WM_PASTE, editable && !CurrentClipboard().Text().empty()},
            {WM_CLEAR, editable && selection},
            {EM_SETSEL, s.line.SelStart() != 0 || s.line.SelEnd() != length},
        };
        for (const auto& [command, on] : enabled)
            menu.EnableMenuItem(command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        const UINT chosen = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                     screen.x(), screen.y(), CWnd::FromHandle(hwnd)));
        menu.m_hMenu = nullptr;
        if (!chosen || !Window::From(hwnd))
            return;
        if (chosen == EM_SETSEL)
            ::SendMessage(hwnd, EM_SETSEL, 0, -1);
        else
            ::SendMessage(hwnd, chosen, 0, 0);
    }

    static QFont BaseFont(const Window& w) { return w.font ? w.font->font : QFont(); }

    // The gap kept between the text and the box's sides.  A narrow box gives
    // up its gap before its text: a value that fits the box shows whole.
    static int TextMargin(int boxWidth, int textWidth) {
        constexpr int kMargin = 2;
        if (textWidth > boxWidth - 2 * kMargin && textWidth <= boxWidth)
            return (boxWidth - textWidth) / 2;
        return kMargin;
    }
    // A value a little wider than the box, a number with its unit, is drawn
    // narrower rather than cut.  Text far wider (a long line being typed)
    // keeps its width.
    static std::optional<QFont> Narrowed(Window& w) {
        constexpr int kNarrowest = 80; // percent of the font's own width
        const auto& s = State<EditState>(w);
        QFont font = BaseFont(w);
        const int box = w.rect.width();
        const int width = QFontMetrics(font).horizontalAdvance(s.line.Text());
        if (width <= box || width * kNarrowest > box * 100)
            return std::nullopt;
        for (int stretch = box * 100 / width; stretch >= kNarrowest; --stretch) {
            font.setStretch(stretch);
            if (QFontMetrics(font).horizontalAdvance(s.line.Text()) <= box)
                return font;
        }
        return std::nullopt;
    }

    // A text that fits keeps its alignment.  One wider than the box shows
    // from its first character, unless the edit scrolls: then from where
    // the scroll put it, and never with room to spare after its end.
    static Layout LayoutOf(Window& w) {
        const auto& s = State<EditState>(w);
        Layout l;
        l.font = Narrowed(w).value_or(BaseFont(w));
        l.width = QFontMetrics(l.font).horizontalAdvance(s.line.Text());
        const int box = w.rect.width();
        l.margin = TextMargin(box, l.width);
        const int room = box - 2 * l.margin;
        l.fits = l.width <= room;
        if (!l.fits) {
            const int most = (w.style & ES_AUTOHSCROLL) ? std::max(0, l.width - room + 1) : 0;
            l.left = l.margin - std::clamp(s.scroll, 0, most);
        } else if ((w.style & 3) == ES_CENTER) {
            l.left = l.margin + (room - l.width) / 2.0;
        } else if ((w.style & 3) == ES_RIGHT) {
            l.left = box - l.margin - l.width;
        } else {
            l.left = l.margin;
        }
        return l;
    }
    // The x of the gap before character `i`.
    static int GapX(Window& w, const Layout& l, int i) {
        const QString& text = State<EditState>(w).line.Text();
        return int(std::lround(l.left + QFontMetrics(l.font).horizontalAdvance(text.left(i))));
    }
    // The gap between characters nearest to client x.
    static int GapAt(Window& w, int x) {
        const Layout l = LayoutOf(w);
        const int n = int(State<EditState>(w).line.Text().size());
        int best = 0;
        for (int i = 1; i <= n; ++i)
            if (std::abs(GapX(w, l, i) - x) < std::abs(GapX(w, l, best) - x))
                best = i;
        return best;
    }
    // The character under client x.
    static int CharAt(Window& w, int x) {
        const Layout l = LayoutOf(w);
        const int n = int(State<EditState>(w).line.Text().size());
        for (int i = 0; i < n; ++i)
            if (x < GapX(w, l, i + 1))
                return i;
        return std::max(0, n - 1);
    }
    // The line of text, as tall as the font, centred in the box.
    static QRect LineBox(Window& w, const Layout& l) {
        const int height = std::min(QFontMetrics(l.font).height(), w.rect.height());
        return QRect(0, (w.rect.height() - height) / 2, w.rect.width(), height);
    }
    static QRect CaretBox(Window& w) {
        const Layout l = LayoutOf(w);
        const QRect line = LineBox(w, l);
        // A caret past the box's side (a text that does not scroll) stays
        // at the side.
        const int side = std::clamp(w.rect.width() - l.margin, 0, std::max(0, w.rect.width() - 1));
        const auto& s = State<EditState>(w);
        int x = GapX(w, l, s.line.Caret());
        // Over a composition the caret is the input method's, in it.
        if (const Composition c = CompositionOf(w.hwnd); !c.text.isEmpty())
            x = GapX(w, l, s.line.SelStart()) + QFontMetrics(l.font).horizontalAdvance(c.text.left(c.cursor));
        return QRect(std::clamp(x, std::min(l.margin, side), side), line.top(), 1, line.height());
    }

    // The text being composed covers the edit's text from the selection's
    // start, underlined: it is not yet the edit's.
    static void PaintComposition(CDC& dc, Window& w, const Layout& l, HBRUSH brush) {
        const Composition c = CompositionOf(w.hwnd);
        if (c.text.isEmpty())
            return;
        const QRect line = LineBox(w, l);
        const int from = GapX(w, l, State<EditState>(w).line.SelStart());
        const int width = QFontMetrics(l.font).horizontalAdvance(c.text);
        RECT box{from, line.top(), from + width + 1, line.bottom() + 1};
        if (brush)
            dc.FillRect(&box, CBrush::FromHandle(brush));
        box.top = 0;
        box.bottom = w.rect.height();
        dc.DrawText(c.text.toStdString(), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        dc.FillSolidRect(from, line.bottom(), width, 1, dc.GetTextColor());
    }

    // Scrolls a text wider than the box so that the caret is in view, by as
    // little as that takes.
    static void ScrollToCaret(Window& w) {
        auto& s = State<EditState>(w);
        const Layout l = LayoutOf(w);
        if (l.fits || !(w.style & ES_AUTOHSCROLL)) {
            s.scroll = 0;
            return;
        }
        const int room = std::max(1, w.rect.width() - 2 * l.margin);
        const int caret = QFontMetrics(l.font).horizontalAdvance(s.line.Text().left(s.line.Caret()));
        s.scroll = std::clamp(s.scroll, caret - room + 1, caret);
    }
    // Shows a change of the text or the selection; the caret follows, lit.
    static void Refresh(Window& w, bool toCaret) {
        if (toCaret)
            ScrollToCaret(w);
        w.Invalidate(w.ClientRect(), true);
        if (CaretOwner() == w.hwnd) {
            const QRect caret = CaretBox(w);
            ::SetCaretPos(caret.x(), caret.y());
        }
    }
    static void Changed(Window& w, bool byUser, bool toCaret) {
        auto& s = State<EditState>(w);
        w.text = s.line.Text().toStdString();
        if (byUser)
            s.modified = true;
        Refresh(w, toCaret);
        const HWND hwnd = w.hwnd;
        Notify(w, EN_UPDATE);
        if (Window* x = Window::From(hwnd); x && byUser)
            Notify(*x, EN_CHANGE);
    }

    static void DrawText(CDC& dc, Window& w, const Layout& l, const CString& text) {
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        const int right = w.rect.width() - l.margin;
        RECT box{l.margin, 0, right, w.rect.height()};
        if (!l.fits)
            box.left = int(std::lround(l.left));
        else if ((w.style & 3) == ES_CENTER)
            format |= DT_CENTER;
        else if ((w.style & 3) == ES_RIGHT)
            format |= DT_RIGHT;
        dc.DrawText(text, &box, format);
    }

    static void Paint(Window& w) {
        auto& s = State<EditState>(w);
        PAINTSTRUCT ps;
        HDC hdc = PaintBegin(w, ps);
        CDC* dc = CDC::FromHandle(hdc);
        HBRUSH brush =
            AskColours(w, (w.style & ES_READONLY) || !w.Enabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
        // A disabled edit's text is grey whatever colour its parent chose.
        if (!w.Enabled())
            dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        RECT rc{0, 0, w.rect.width(), w.rect.height()};
        if (brush)
            dc->FillRect(&rc, CBrush::FromHandle(brush));
        if (w.exStyle & WS_EX_CLIENTEDGE)
            dc->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        else if (w.style & WS_BORDER) {
            CBrush black(RGB(0, 0, 0));
            dc->FrameRect(&rc, &black);
        }
        const Layout l = LayoutOf(w);
        const CString shown = s.line.Text().toStdString();
        platform::gdi::FontData font;
        font.font = l.font;
        const HGDIOBJ old = dc->SelectObject(HGDIOBJ(&font));
        const int saved = dc->SaveDC();
        // A text cut at the box's sides keeps clear of its gaps.
        if (!l.fits)
            dc->IntersectClipRect(l.margin, 0, w.rect.width() - l.margin, w.rect.height());
        dc->SetBkMode(TRANSPARENT);
        DrawText(*dc, w, l, shown);
        if (s.focus && s.line.HasSelection()) {
            const QRect line = LineBox(w, l);
            const int from = GapX(w, l, s.line.SelStart()), to = GapX(w, l, s.line.SelEnd());
            dc->IntersectClipRect(from, line.top(), to, line.bottom() + 1);
            dc->FillSolidRect(from, line.top(), to - from, line.height(), GetSysColor(COLOR_HIGHLIGHT));
            dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawText(*dc, w, l, shown);
        }
        dc->RestoreDC(saved);
        const int composing = dc->SaveDC();
        dc->IntersectClipRect(l.margin, 0, w.rect.width() - l.margin, w.rect.height());
        dc->SetBkMode(TRANSPARENT);
        PaintComposition(*dc, w, l, brush);
        dc->RestoreDC(composing);
        if (CaretDrawn(w.hwnd)) {
            const RECT c = CaretRect();
            dc->PatBlt(c.left, c.top, c.right - c.left, c.bottom - c.top, DSTINVERT);
        }
        dc->SelectObject(old);
        EndPaintDc(w, hdc);
    }
};

} // namespace

void SetEditMenuLanguage(const int* chinese) {
    s_chinese = chinese;
}

WindowClass& EditProc() {
    static EditClass edit;
    return edit;
}

} // namespace platform::win

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", "", style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end));
}

void CEdit::SetSel(int start, int end, BOOL) {
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
}

void CEdit::ReplaceSel(const CString& text, BOOL) {
    for (QChar c : QString::fromStdString(text))
        SendMessage(WM_CHAR, c.unicode(), 1);
}

int CEdit::LineLength(int) const {
    return int(const_cast<CEdit*>(this)->SendMessage(EM_LINELENGTH));
}
