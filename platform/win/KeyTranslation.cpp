/*
 * Translates Qt's key and mouse events into the values the system's messages carry. Every function
 * here only computes a value from the event, except SyncModifierKeys, which writes Shift, Ctrl and
 * Alt through SetKeyDown so that later key-state queries agree with the event being handled.
 */
#include "platform/win/KeyTranslation.h"

#include "platform/win/KeyState.h"

#include <QKeyEvent>

namespace platform::win {

UINT VirtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        // Qt's codes for digits and letters are their ASCII codes, which the virtual keys of
        // digits and capital letters share, so the value passes through unchanged: Qt::Key_A
        // (0x41) gives 0x41.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return UINT(qtKey);
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return UINT(qtKey);
        // Both sets number the function keys in order, so the offset carries over: Key_F3 gives
        // VK_F1 + 2.
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
            return VK_F1 + UINT(qtKey - Qt::Key_F1);
        return 0;
    }
}

QString CharactersOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers();
    switch (e.key()) {
    // These four keys give their control characters whatever the modifiers, because they are
    // checked before Ctrl: Ctrl+Return still types 0x0D.
    case Qt::Key_Backspace:
        return QString(QChar(char16_t(0x08)));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(char16_t(0x09)));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(char16_t(0x0D)));
    case Qt::Key_Escape:
        return QString(QChar(char16_t(0x1B)));
    default:
        break;
    }
    // With Ctrl held, a letter gives its control character. Key_C (0x43) minus Key_A (0x41) plus 1
    // is 3. Any other key with Ctrl types nothing.
    if (mods & Qt::ControlModifier) {
        if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
            return QString(QChar(char16_t(e.key() - Qt::Key_A + 1)));
        return {};
    }
    QString typed;
    // C0 controls and the range 0x7F to 0x9F are dropped, so Delete's DEL and the arrows' control
    // text leave an empty string.
    for (const QChar c : e.text()) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && !(u >= 0x7F && u < 0xA0))
            typed += c;
    }
    return typed;
}

bool IsSystemKey(Qt::KeyboardModifiers mods) {
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
}

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    // Only the left and right buttons, Shift and Ctrl set flags; Alt and any other button add
    // nothing.
    UINT keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

void SyncModifierKeys(Qt::KeyboardModifiers mods) {
    // Each modifier is set on or off at every call, so one released where the layer did not see it
    // reads as up again.
    SetKeyDown(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
    SetKeyDown(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
    SetKeyDown(VK_MENU, (mods & Qt::AltModifier) != 0);
}

} // namespace platform::win
