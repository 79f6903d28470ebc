#pragma once

// The keyboard interface the desktop gives every dialog.  Tab and Shift+Tab
// walk the enabled, visible tab stops in the template's order and wrap; the
// arrow keys walk the controls of one group (a WS_GROUP control up to the
// next one); Enter presses the focused push button, else the dialog's default
// button; Escape cancels; Alt with a caption's underlined letter presses
// that button or focuses the control a label names.  A control keeps the
// keys its WM_GETDLGCODE answer asks for.  While a push button has the focus
// it wears the default look; the dialog's default button gets it back when
// the focus leaves the buttons.

#include "platform/sys/Messages.h"
#include "platform/win/WinDefs.h"

#include <vector>

namespace platform::win {

struct Window;

class DialogManager {
public:
    explicit DialogManager(HWND dialog) : m_hwnd(dialog) {}

    // Acts on a keyboard message for the dialog or a control inside it; true
    // when it took the message, false when the message goes on to its window.
    bool TranslateKey(const MSG& msg) const;

    // The tab stop after (or before) `from`'s control, wrapping; `from`
    // itself when it is the only one; the first (last) one when `from` is
    // not in the dialog; null when the dialog has none.
    HWND NextTabItem(HWND from, bool previous) const;
    // The control after (or before) `from`'s control in its group that can
    // take the focus, wrapping inside the group; null when there is none.
    HWND NextGroupItem(HWND from, bool previous) const;
    // Gives `control` the focus as a key does: an edit gets its whole text
    // selected.
    void Focus(HWND control) const;
    // The id of the dialog's default button; IDOK when none was named.
    int DefaultId() const;
    // Puts the default look on `focus` when it is a push button of the
    // dialog, else back on the dialog's default button.
    void ShowDefault(HWND focus) const;

    // The dialog itself or a window inside it.
    bool Contains(HWND hwnd) const;
    // A window inside the dialog that it or a window between them hides.
    bool InHiddenControl(HWND hwnd) const;
    // Keys left in a control the dialog hides would change a value no one
    // sees: they go where the dialog takes them, its first tab stop, else
    // the dialog itself.
    void TakeKeysFromHiddenControl() const;

    static bool IsDialog(const Window* w);

private:
    Window* Record() const;
    // The dialog's controls in the template's order.
    std::vector<Window*> Controls() const;
    // The control of the dialog that is or holds `hwnd`; null for the dialog
    // itself and for windows outside it.
    Window* ControlOf(HWND hwnd) const;
    bool Tab(const MSG& msg) const;
    bool Arrow(const MSG& msg) const;
    bool Enter(const MSG& msg) const;
    bool Escape() const;
    bool Mnemonic(const MSG& msg) const;

    HWND m_hwnd;
};

} // namespace platform::win
