#pragma once

// Single-line edit boxes.  Typed characters arrive as WM_CHAR (through the
// edit's message map); the default processing inserts them at the caret, and
// takes the control characters of Ctrl+A, C, V, X and Z as select all, copy,
// paste, cut and undo.  While focused an edit shows its selection and a
// blinking caret; with ES_AUTOHSCROLL a text wider than the box scrolls
// sideways to keep the caret in view.

#include "platform/win/Wnd.h"

// The modification flag: set by every change the user makes (typing,
// deleting, cutting, pasting, undoing), cleared when the program sets the
// text.  EN_UPDATE announces every change of the
// text, the program's too; EN_CHANGE only the user's.  A focused edit owns
// the caret (Caret.h).
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EN_UPDATE = 0x0400;
// The clipboard: Ctrl+X or Shift+Delete cut, Ctrl+C or Ctrl+Insert copy the
// selection; Ctrl+V or Shift+Insert paste the clipboard's first line in its
// place, as much of it as the limit leaves room for.  A read-only edit
// copies and changes nothing.
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
// Deletes the selection.
inline constexpr UINT WM_CLEAR = 0x0303;
// Takes back the last change (Ctrl+Z); a second undo takes the undo back.
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT EM_UNDO = 0x00C7;

// The desktop's menu of an edit: a right click (or Shift+F10) on an edit
// whose window lets the right button through opens Undo; Cut, Copy, Paste,
// Delete; Select All, each enabled as it would change something.  The menu
// comes as WM_CONTEXTMENU (lParam: the screen point, -1 for the keyboard's).
// Alt+BackSpace is undo too.
inline constexpr UINT WM_CONTEXTMENU = 0x007B;

namespace platform::win {
// The menu speaks the program's language: `chinese` points to its flag,
// read each time a menu opens (nullptr: English).
void SetEditMenuLanguage(const int* chinese);
} // namespace platform::win

class CEdit : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(const CString& text, BOOL canUndo = FALSE);
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL GetModify() const { return BOOL(const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(modified)); }
    // Length of the text in characters.
    int LineLength(int line = -1) const;
};
