// The default procedure of single-line edits.

#include "platform/sys/Gbk.h"
#include "platform/win/Caret.h"
#include "platform/win/ClassHelpers.h"
#include "platform/win/ClassProcs.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Cursor.h"
#include "platform/win/Edit.h"
#include "platform/win/KeyState.h"
#include "platform/win/UpDown.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace platform::win {

namespace {

// Edits: text, caret and selection of their own, drawn by the layer.

// An edit's limit counts the bytes the text has in the program's 8-bit
// code page; a character that has none there counts two.
int EncodedLength(const QString& text) {
    int length = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            ++length;
        else if (const auto gbk = platform::GbkLength(QString(c).toStdString()))
            length += int(*gbk);
        else
            length += 2;
    }
    return length;
}

struct EditState {
    QString text;
    int caret = 0;
    int anchor = 0;
    int limit = 30000;
    bool focus = false;
    bool modified = false;
};

class EditClass final : public WindowClass {
public:
    bool WantsDoubleClicks() const override { return true; }
    void Created(Window& w) override {
        auto& s = State<EditState>(w);
        s.text = QString::fromStdString(w.text);
        s.caret = s.anchor = int(s.text.size());
    }

    LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) override {
        auto& s = State<EditState>(w);
        switch (message) {
        case WM_SETTEXT:
            s.text = lParam ? QString::fromUtf8(reinterpret_cast<const char*>(lParam)) : QString();
            s.caret = s.anchor = int(s.text.size());
            s.modified = false;
            Changed(w, false);
            return TRUE;
        case EM_GETMODIFY:
            return s.modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            s.modified = wParam != 0;
            return 0;
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<CString*>(lParam);
            const CString t = s.text.toStdString();
            if (out)
                *out = t;
            return LRESULT(t.size());
        }
        case WM_GETTEXTLENGTH:
            return LRESULT(s.text.toStdString().size());
        case WM_CHAR: {
            if (w.style & ES_READONLY)
                return 0;
            const UINT ch = UINT(wParam);
            if (ch == VK_BACK) {
                if (s.caret != s.anchor)
                    DeleteSelection(s);
                else if (s.caret > 0) {
                    s.text.remove(s.caret - 1, 1);
                    s.anchor = --s.caret;
                } else
                    return 0; // nothing left of the caret: the text is unchanged
                Changed(w, true);
                return 0;
            }
            // Control characters (Enter, Escape, Tab, Ctrl with a letter, DEL)
            // are keys, never text.
            if (ch < 0x20 || ch == 0x7F)
                return 0;
            if ((w.style & ES_NUMBER) && (ch < '0' || ch > '9'))
                return 0;
            DeleteSelection(s);
            if (EncodedLength(s.text) + EncodedLength(QString(QChar(char16_t(ch)))) > s.limit)
                return 0;
            s.text.insert(s.caret, QChar(char16_t(ch)));
            s.anchor = ++s.caret;
            Changed(w, true);
            return 0;
        }
        case WM_PASTE: {
            if (w.style & ES_READONLY)
                return 0;
            QString pasted = QString::fromStdString(CurrentClipboard().Text());
            pasted = pasted.left(pasted.indexOf(QRegularExpression("[\\r\\n]")));
            DeleteSelection(s);
            // Whole characters, as many as the limit leaves room for.
            for (int room = s.limit - EncodedLength(s.text); EncodedLength(pasted) > room;)
                pasted.chop(1);
            s.text.insert(s.caret, pasted);
            s.caret = s.anchor = s.caret + int(pasted.size());
            Changed(w, true);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == 'V' && GetKeyState(VK_CONTROL) < 0)
                return Proc(w, WM_PASTE, 0, 0);
            switch (wParam) {
            case VK_UP:
            case VK_DOWN:
                // An up-down control with arrow keys steps through its buddy.
                if (const HWND upDown = UpDownOfBuddy(w.hwnd))
                    ::SendMessage(upDown, kUpDownBuddyKey, wParam, 0);
                return 0;
            case VK_LEFT:
                s.anchor = s.caret = std::max(0, s.caret - 1);
                break;
            case VK_RIGHT:
                s.anchor = s.caret = std::min(int(s.text.size()), s.caret + 1);
                break;
            case VK_HOME:
                s.anchor = s.caret = 0;
                break;
            case VK_END:
                s.anchor = s.caret = int(s.text.size());
                break;
            case VK_DELETE:
                if (w.style & ES_READONLY)
                    return 0;
                if (s.caret != s.anchor)
                    DeleteSelection(s);
                else if (s.caret < s.text.size())
                    s.text.remove(s.caret, 1);
                else
                    return 0; // nothing right of the caret
                Changed(w, true);
                return 0;
            default:
                return 0;
            }
            w.Invalidate(w.ClientRect(), true);
            return 0;
        case WM_LBUTTONDOWN: {
            const HWND hwnd = w.hwnd;
            if (::GetFocus() != hwnd)
                ::SetFocus(hwnd);
            Window* x = Window::From(hwnd);
            if (!x || ::GetFocus() != hwnd)
                return 0;
            auto& xs = State<EditState>(*x);
            xs.caret = xs.anchor = CharIndexAt(*x, GET_X_LPARAM(lParam));
            x->Invalidate(x->ClientRect(), true);
            return 0;
        }
        case WM_MOUSEMOVE:
            if ((wParam & MK_LBUTTON) && s.focus) {
                s.caret = CharIndexAt(w, GET_X_LPARAM(lParam));
                w.Invalidate(w.ClientRect(), true);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            s.focus = message == WM_SETFOCUS;
            if (s.focus) {
                ::CreateCaret(w.hwnd);
                ::ShowCaret(w.hwnd);
            } else if (platform::win::CaretOwner() == w.hwnd) {
                ::DestroyCaret();
            }
            const HWND hwnd = w.hwnd;
            Notify(w, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            if (Window* x = Window::From(hwnd))
                x->Invalidate(x->ClientRect(), true);
            return 0;
        }
        case EM_GETSEL:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = std::min(s.caret, s.anchor);
            if (lParam)
                *reinterpret_cast<int*>(lParam) = std::max(s.caret, s.anchor);
            return MAKELPARAM(std::min(s.caret, s.anchor), std::max(s.caret, s.anchor));
        case EM_SETSEL: {
            const int n = int(s.text.size());
            int a = int(wParam), b = int(lParam);
            if (a < 0) {
                a = b = s.caret;
            }
            if (b < 0 || b > n)
                b = n;
            s.anchor = std::clamp(a, 0, n);
            s.caret = std::clamp(b, 0, n);
            w.Invalidate(w.ClientRect(), true);
            return 0;
        }
        case EM_LINELENGTH:
            return LRESULT(s.text.size());
        case EM_LIMITTEXT:
            s.limit = wParam ? int(wParam) : 30000;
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
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = PaintBegin(w, ps);
            CDC* dc = CDC::FromHandle(hdc);
            HBRUSH brush = AskColours(
                w, (w.style & ES_READONLY) || !w.Enabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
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
            const CString shown = s.text.toStdString();
            platform::gdi::FontData narrow;
            HGDIOBJ wide = nullptr;
            if (auto narrowed = Narrowed(w)) {
                narrow.font = *narrowed;
                wide = dc->SelectObject(HGDIOBJ(&narrow));
            }
            const int margin = TextMargin(w.rect.width(), dc->GetTextExtent(shown).cx);
            RECT text{margin, 0, rc.right - margin, rc.bottom};
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
            // Text wider than the box shows from its first character, as
            // after the program set it, whatever the alignment.
            const bool fits = dc->GetTextExtent(shown).cx <= text.right - text.left;
            if (fits && (w.style & 3) == ES_CENTER)
                format |= DT_CENTER;
            else if (fits && (w.style & 3) == ES_RIGHT)
                format |= DT_RIGHT;
            dc->SetBkMode(TRANSPARENT);
            dc->DrawText(shown, &text, format);
            if (wide)
                dc->SelectObject(wide);
            EndPaintDc(w, hdc);
            return 0;
        }
        default:
            return WindowClass::Proc(w, message, wParam, lParam);
        }
    }

private:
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
    // keeps its width and shows from its first character.
    static std::optional<QFont> Narrowed(Window& w) {
        constexpr int kNarrowest = 80; // percent of the font's own width
        const auto& s = State<EditState>(w);
        QFont font = w.font ? w.font->font : QFont();
        const int box = w.rect.width();
        const int width = QFontMetrics(font).horizontalAdvance(s.text);
        if (width <= box || width * kNarrowest > box * 100)
            return std::nullopt;
        for (int stretch = box * 100 / width; stretch >= kNarrowest; --stretch) {
            font.setStretch(stretch);
            if (QFontMetrics(font).horizontalAdvance(s.text) <= box)
                return font;
        }
        return std::nullopt;
    }
    static QFont ShownFont(Window& w) {
        if (auto narrowed = Narrowed(w))
            return *narrowed;
        return w.font ? w.font->font : QFont();
    }
    static void DeleteSelection(EditState& s) {
        const int a = std::min(s.caret, s.anchor), b = std::max(s.caret, s.anchor);
        s.text.remove(a, b - a);
        s.caret = s.anchor = a;
    }
    static void Changed(Window& w, bool byUser) {
        auto& s = State<EditState>(w);
        w.text = s.text.toStdString();
        if (byUser)
            s.modified = true;
        w.Invalidate(w.ClientRect(), true);
        const HWND hwnd = w.hwnd;
        Notify(w, EN_UPDATE);
        if (Window* x = Window::From(hwnd); x && byUser)
            Notify(*x, EN_CHANGE);
    }
    // The gap between characters nearest to client x.
    static int CharIndexAt(Window& w, int x) {
        const auto& s = State<EditState>(w);
        const QFontMetrics fm(ShownFont(w));
        const int width = fm.horizontalAdvance(s.text);
        const int margin = TextMargin(w.rect.width(), width);
        int left = margin;
        if ((w.style & 3) == ES_CENTER)
            left = (w.rect.width() - width) / 2;
        else if ((w.style & 3) == ES_RIGHT)
            left = w.rect.width() - margin - width;
        int best = 0;
        for (int i = 1; i <= s.text.size(); ++i) {
            const int edge = left + fm.horizontalAdvance(s.text.left(i));
            const int prev = left + fm.horizontalAdvance(s.text.left(best));
            if (std::abs(edge - x) < std::abs(prev - x))
                best = i;
        }
        return best;
    }
};

} // namespace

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
