/*
 * Gives a dialog window the desktop dialog manager's keyboard handling. TranslateKey sorts a key
 * message into Tab, arrow, Enter, Escape or mnemonic handling, and each handler reports whether it
 * used the key. The controls are the dialog's direct child windows, taken in reverse order of the
 * record's children list. Tab moves, group moves and mnemonic searches all walk that list and wrap
 * at its ends. Each control answers WM_GETDLGCODE to say which keys it keeps. Commands reach the
 * dialog as WM_COMMAND with BN_CLICKED, naming the button when one exists.
 */
#include "platform/win/DialogManager.h"

#include "platform/sys/MessageBox.h"
#include "platform/win/KeyState.h"
#include "platform/win/Window.h"
#include "platform/win/Wnd.h"

#include <QString>

#include <algorithm>

namespace platform::win {

namespace {

UINT DialogCode(HWND hwnd, const MSG* msg = nullptr) {
    return UINT(::SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, LPARAM(msg)));
}

bool IsPushButton(UINT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

bool IsPushButton(const Window& w) {
    const DWORD type = w.style & BS_TYPEMASK;
    return w.className == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool CanTakeFocus(const Window& w) {
    return w.Visible() && w.Enabled();
}

// The letter after a single '&' of a caption, in upper case; none for a
// caption without one ("&&" shows an ampersand).
QChar MnemonicOf(const CString& text) {
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Trace "Save &&&As": the '&' at 5 is followed by '&', so i skips to 6, and the '&' at 7 then
    // yields 'A'. A trailing '&' yields nothing.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&')
            continue;
        if (s[i + 1] != '&')
            return s[i + 1].toUpper();
        ++i;
    }
    return {};
}

} // namespace

bool DialogManager::IsDialog(const Window* w) {
    return w && w->className == "#32770";
}

Window* DialogManager::Record() const {
    return Window::From(m_hwnd);
}

std::vector<Window*> DialogManager::Controls() const {
    std::vector<Window*> controls;
    if (Window* d = Record())
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
            if ((*it)->IsChild())
                controls.push_back(*it);
    return controls;
}

Window* DialogManager::ControlOf(HWND hwnd) const {
    // Climbs from the window to the ancestor that sits directly in the dialog. The walk gives null
    // once it reaches a window that is not a child, so the dialog itself and outside windows have
    // no control.
    for (Window* w = Window::From(hwnd); w && w->IsChild(); w = w->parent)
        if (w->parent->hwnd == m_hwnd)
            return w;
    return nullptr;
}

bool DialogManager::Contains(HWND hwnd) const {
    return hwnd == m_hwnd || ControlOf(hwnd) != nullptr;
}

bool DialogManager::InHiddenControl(HWND hwnd) const {
    bool hidden = false;
    // True when any window on the way up to the dialog's direct control is hidden. A window
    // outside the dialog counts as not hidden.
    for (const Window* w = Window::From(hwnd); w && w->IsChild(); w = w->parent) {
        hidden = hidden || !w->Visible();
        if (w->parent->hwnd == m_hwnd)
            return hidden;
    }
    return false;
}

void DialogManager::TakeKeysFromHiddenControl() const {
    if (!InHiddenControl(::GetFocus()))
        return;
    if (const HWND first = NextTabItem(nullptr, false))
        Focus(first);
    else
        ::SetFocus(m_hwnd);
}

HWND DialogManager::NextTabItem(HWND from, bool previous) const {
    const std::vector<Window*> controls = Controls();
    const int n = int(controls.size());
    const auto at = std::find(controls.begin(), controls.end(), ControlOf(from));
    // With no current control, forward starts at -1 and backward at n, so the first step lands on
    // index 0 or n-1. The double modulo keeps negative sums in range: start 0 going back gives (-1
    // % 5 + 5) % 5 = 4. With no controls the loop never runs, so no division by zero occurs.
    const int start = at == controls.end() ? (previous ? n : -1) : int(at - controls.begin());
    for (int step = 1; step <= n; ++step) {
        const Window* w = controls[std::size_t(((start + (previous ? -step : step)) % n + n) % n)];
        if ((w->style & WS_TABSTOP) && CanTakeFocus(*w))
            return w->hwnd;
    }
    return nullptr;
}

HWND DialogManager::NextGroupItem(HWND from, bool previous) const {
    const std::vector<Window*> controls = Controls();
    const auto at = std::find(controls.begin(), controls.end(), ControlOf(from));
    if (at == controls.end())
        return nullptr;
    // The first control starts a group whatever its style.
    const int index = int(at - controls.begin());
    int first = index;
    // A group runs from the nearest WS_GROUP at or before the control up to the next one after it.
    // For WS_GROUP on controls 2 and 5 and a focus at 3, first is 2 and end is 5. Forward then
    // picks 4 ((1 + 1) % 3), and backward picks 2 ((1 + 2) % 3). A group of one yields null.
    while (first > 0 && !(controls[std::size_t(first)]->style & WS_GROUP))
        --first;
    int end = index + 1;
    while (end < int(controls.size()) && !(controls[std::size_t(end)]->style & WS_GROUP))
        ++end;
    const int size = end - first;
    for (int step = 1; step < size; ++step) {
        const int offset = (index - first + (previous ? size - step : step)) % size;
        const Window* w = controls[std::size_t(first + offset)];
        // Hidden or disabled controls are skipped, as are nested dialogs and anything reporting
        // DLGC_STATIC.
        if (CanTakeFocus(*w) && !IsDialog(w) && !(DialogCode(w->hwnd) & DLGC_STATIC))
            return w->hwnd;
    }
    return nullptr;
}

void DialogManager::Focus(HWND control) const {
    ::SetFocus(control);
    // Edit-like controls reporting DLGC_HASSETSEL get all their text selected as the focus
    // arrives. This is done only while the control still has a record.
    if (Window::From(control) && (DialogCode(control) & DLGC_HASSETSEL))
        ::SendMessage(control, EM_SETSEL, 0, -1);
}

int DialogManager::DefaultId() const {
    const auto answer = std::uintptr_t(::SendMessage(m_hwnd, DM_GETDEFID, 0, 0));
    // DM_GETDEFID carries the id in its low word only when the high word is DC_HASDEFID; otherwise
    // IDOK stands as the default.
    return HIWORD(answer) == DC_HASDEFID ? int(LOWORD(answer)) : IDOK;
}

void DialogManager::ShowDefault(HWND focus) const {
    const std::vector<Window*> controls = Controls();
    const Window* owner = nullptr;
    // A push button that is itself a direct control and holds the focus is drawn as default.
    // Otherwise the push button with DefaultId is. Every other push button is drawn plain, and
    // BM_SETSTYLE goes out only where the type differs.
    if (Window* f = Window::From(focus); f && IsPushButton(*f) && ControlOf(focus) == f)
        owner = f;
    const int id = owner ? 0 : DefaultId();
    for (const Window* c : controls)
        if (!owner && int(c->id) == id && IsPushButton(*c))
            owner = c;
    for (Window* c : controls) {
        if (!IsPushButton(*c))
            continue;
        const DWORD type = c == owner ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if ((c->style & BS_TYPEMASK) != type)
            ::SendMessage(c->hwnd, BM_SETSTYLE, (c->style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
    }
}

bool DialogManager::TranslateKey(const MSG& msg) const {
    if (!Contains(msg.hwnd))
        return false;
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
        return Mnemonic(msg);
    if (msg.message != WM_KEYDOWN)
        return false;
    switch (msg.wParam) {
    case VK_TAB:
        return Tab(msg);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return Arrow(msg);
    case VK_RETURN:
        return Enter(msg);
    case VK_ESCAPE:
        // Escape is left to a control that wants every key.
        return !(DialogCode(msg.hwnd, &msg) & DLGC_WANTALLKEYS) && Escape();
    default:
        return false;
    }
}

bool DialogManager::Tab(const MSG& msg) const {
    if (DialogCode(msg.hwnd, &msg) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
        return false;
    // A negative GetKeyState means Shift is held, which moves backward. The key is used even when
    // no control can take the focus.
    if (const HWND next = NextTabItem(msg.hwnd, GetKeyState(VK_SHIFT) < 0))
        Focus(next);
    return true;
}

bool DialogManager::Arrow(const MSG& msg) const {
    const Window* control = ControlOf(msg.hwnd);
    if (!control || (DialogCode(msg.hwnd, &msg) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)))
        return false;
    const HWND next = NextGroupItem(msg.hwnd, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    if (!next)
        return true;
    Focus(next);
    // A radio button is chosen as the focus comes to it.
    if (Window::From(next) && (DialogCode(next) & DLGC_RADIOBUTTON))
        ::SendMessage(next, BM_CLICK, 0, 0);
    return true;
}

bool DialogManager::Enter(const MSG& msg) const {
    const UINT code = DialogCode(msg.hwnd, &msg);
    if (code & DLGC_WANTALLKEYS)
        return false;
    const Window* focus = Window::From(msg.hwnd);
    // A focused push button is pressed itself: BN_CLICKED goes to its parent with its own id.
    // Otherwise the dialog's default id is used.
    if (IsPushButton(code) && msg.hwnd != m_hwnd && focus->parent) {
        ::SendMessage(focus->parent->hwnd, WM_COMMAND, MAKEWPARAM(focus->id, BN_CLICKED), LPARAM(msg.hwnd));
        return true;
    }
    const int id = DefaultId();
    const std::vector<Window*> controls = Controls();
    const auto button =
        std::find_if(controls.begin(), controls.end(), [id](const Window* c) { return int(c->id) == id; });
    // A disabled default button is not pressed; a dialog without any still
    // hears its IDOK.
    if (button == controls.end())
        ::SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    else if ((*button)->Enabled())
        ::SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM((*button)->hwnd));
    return true;
}

bool DialogManager::Escape() const {
    // Whatever state (or absence) of a Cancel button: a dialog that hides
    // and disables its buttons still ends on Escape.
    const std::vector<Window*> controls = Controls();
    const auto cancel = std::find_if(controls.begin(), controls.end(),
                                     [](const Window* c) { return int(c->id) == IDCANCEL; });
    ::SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  LPARAM(cancel == controls.end() ? nullptr : (*cancel)->hwnd));
    return true;
}

bool DialogManager::Mnemonic(const MSG& msg) const {
    // Control characters such as Tab, Enter and Escape as WM_CHAR are never mnemonics.
    if (msg.wParam < 0x20)
        return false;
    // The dialog nearest to the focus answers; one around it does not look
    // among its own controls for the letter.
    const Window* inner = Window::From(msg.hwnd);
    while (inner && !IsDialog(inner))
        inner = inner->IsChild() ? inner->parent : nullptr;
    if (!inner || inner->hwnd != m_hwnd)
        return false;
    // Without Alt only a control that types no characters gives the letter
    // up.
    if (msg.message == WM_CHAR && (DialogCode(msg.hwnd, &msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))
        return false;
    const QChar letter = QChar(char16_t(msg.wParam)).toUpper();
    const std::vector<Window*> controls = Controls();
    const int n = int(controls.size());
    const auto at = std::find(controls.begin(), controls.end(), ControlOf(msg.hwnd));
    const int start = at == controls.end() ? -1 : int(at - controls.begin());
    // The search starts after the control holding the focus and wraps, so repeating a letter
    // shared by several captions cycles through them.
    for (int step = 1; step <= n; ++step) {
        const Window* c = controls[std::size_t((start + step + n) % n)];
        if (!CanTakeFocus(*c) || MnemonicOf(c->text) != letter)
            continue;
        const UINT code = DialogCode(c->hwnd);
        // A Static with SS_NOPREFIX shows its '&' literally, so it is not treated as a label.
        if ((code & DLGC_STATIC) && !(c->className == "Static" && (c->style & SS_NOPREFIX))) {
            // A label names the control after it.
            if (const HWND next = NextTabItem(c->hwnd, false))
                Focus(next);
            return true;
        }
        if (code & DLGC_BUTTON) {
            const HWND button = c->hwnd;
            // Check boxes and radio buttons take the focus before the click; push buttons are
            // clicked where they are.
            if (!IsPushButton(code))
                Focus(button);
            if (Window::From(button))
                ::SendMessage(button, BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

} // namespace platform::win
