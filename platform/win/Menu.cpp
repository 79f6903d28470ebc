/*
 * Builds menus from text templates as trees of MenuData and gives CMenu its operations over them.
 * A CMenu holds an HMENU, a pointer to a MenuData, and owns it only when LoadMenu made it; a popup
 * is reached through a wrapper CMenu stored in the popup's own MenuData. TrackPopupMenu hands the
 * tree to the installed tracker, by default a Qt menu run until it closes. It then drops a choice
 * of a disabled item or for an owner that takes no input, and posts the command. Each Qt menu
 * carries its owner window as a property, and EndMenusOf finds and closes menus by it.
 */
#include "platform/win/Menu.h"

#include "platform/res/Resources.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/DrawnFrame.h"
#include "platform/win/InputState.h"
#include "platform/win/KeyboardLoss.h"
#include "platform/win/KeysDown.h"
#include "platform/win/UnreportedPlace.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/WindowTree.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <atomic>
#include <charconv>

namespace platform::win {

MenuData::MenuData() = default;
// Defined here, where CMenu is complete, because destroying the `wrapper` unique_ptr needs its
// full type.
MenuData::~MenuData() = default;

// Reads the source one line at a time, keeping in `open` the stack of menus being filled, with the
// root at the bottom. For example, "MENU 1", "POPUP A", "MENUITEM x 5", "END" gives a root whose
// only item is popup A, holding command 5. Line numbers in errors count every line from 1, blank
// and comment lines included.
std::optional<std::unique_ptr<MenuData>> ParseMenuTemplate(const CString& source, CString* error) {
    auto root = std::make_unique<MenuData>();
    std::vector<MenuData*> open{root.get()};
    bool haveMenu = false;
    int lineNo = 0;
    auto fail = [&](const CString& why) -> std::optional<std::unique_ptr<MenuData>> {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    std::size_t start = 0;
    // Using `<=` means a last line with no newline is still read, and after a trailing newline one
    // more, empty, line is read.
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == CString::npos)
            end = source.size();
        const std::vector<CString> f = SplitTemplateLine(source.substr(start, end - start));
        // When `end` is the size, this makes `start` size + 1, which ends the loop.
        start = end + 1;
        ++lineNo;
        if (f.empty() || f[0].starts_with('#'))
            continue;
        // The MENU operand is not checked, and a repeated MENU is accepted.
        if (f[0] == "MENU") {
            haveMenu = true;
        } else if (!haveMenu) {
            return fail("no MENU statement");
        } else if (f[0] == "POPUP" && f.size() >= 2) {
            MenuItem item;
            item.text = f[1];
            item.popup = std::make_unique<MenuData>();
            MenuData* popup = item.popup.get();
            open.back()->items.push_back(std::move(item));
            // The stack holds the heap MenuData objects, not the items, so a later push_back that
            // reallocates the parent's `items` leaves these pointers valid; `popup` was taken
            // before the move empties item.popup.
            open.push_back(popup);
        } else if (f[0] == "MENUITEM" && f.size() == 2 && f[1] == "SEPARATOR") {
            MenuItem item;
            item.state = MF_SEPARATOR;
            open.back()->items.push_back(std::move(item));
        } else if (f[0] == "MENUITEM" && f.size() >= 3) {
            MenuItem item;
            item.text = f[1];
            // The whole field must be an unsigned decimal that fits: "41x" stops at 'x', "-1" does
            // not parse, and an overflow gives result_out_of_range, so each of them fails.
            const auto [rest, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), item.id);
            if (ec != std::errc() || rest != f[2].data() + f[2].size())
                return fail("bad command id " + f[2]);
            open.back()->items.push_back(std::move(item));
        } else if (f[0] == "END") {
            // Only the root is left, so this END closes nothing.
            if (open.size() == 1)
                return fail("END without POPUP");
            open.pop_back();
        } else {
            return fail("unknown statement " + f[0]);
        }
    }
    if (!haveMenu)
        return fail("no MENU statement");
    if (open.size() != 1)
        return fail("POPUP without END");
    return root;
}

namespace {

// The window a Qt menu was opened for.
constexpr const char* kMenuOwner = "kt_menuOwner";

// The keys held as the menu opens act in it only once pressed anew.
class HeldKeysIgnored final : public QObject {
public:
    // The held keys are recorded before the menu runs. Only menus that exist now are filtered, so
    // Fill must already have built the submenus.
    explicit HeldKeysIgnored(QMenu& menu) {
        HoldKeysAtOpen();
        menu.installEventFilter(this);
        for (QMenu* sub : menu.findChildren<QMenu*>())
            sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, e);
        // A key event is swallowed when HeldSinceOpen says it belongs to a key held since the
        // opening; every other event passes.
        return HeldSinceOpen(*static_cast<QKeyEvent*>(e));
    }
};

// The program's tracker: a Qt menu, run until it closes.
class QtMenuTracker final : public PopupMenuTracker {
public:
    UINT Track(const MenuData& menu, POINT screen, UINT, HWND owner) override {
        // The menu belongs to the owner's top-level window: a popup of it,
        // placed where the program asked in that window's terms.
        Window* top = TopLevelOf(Window::From(owner));
        QWidget* topWidget = top && top->widget && top->widget->isWindow() ? top->widget : nullptr;
        // Only on native Wayland does the menu get the top-level widget as its parent; elsewhere
        // it has none.
        QMenu qmenu(NativeWayland() ? topWidget : nullptr);
        qmenu.setProperty(kMenuOwner, QVariant::fromValue(quintptr(owner)));
        Fill(qmenu, menu);
        const QPoint at = top ? PopupPosition(topWidget, WidgetScreenOrigin(*top), QPoint(screen.x, screen.y))
                              : QPoint(screen.x, screen.y);
        // The window system moving the owner leaves the menu away from it:
        // the menu closes, choosing nothing.  A size the window system gives
        // ends it where the window takes the size (HostWidget), as it ends
        // the lists.
        if (QWindow* ownerWindow = topWidget ? topWidget->windowHandle() : nullptr)
            for (const auto changed : {&QWindow::xChanged, &QWindow::yChanged})
                QObject::connect(ownerWindow, changed, &qmenu, &QMenu::close);
        // The menu takes the keyboard: the keys down now come up in it.
        const HeldKeysIgnored held(qmenu);
        KeyboardGoesElsewhere();
        QAction* chosen = qmenu.exec(at);
        // Choosing a submenu's own entry never ends exec; a command yields the id that Fill
        // stored.
        return chosen ? chosen->data().toUInt() : 0;
    }

private:
    // Recursive, in template order. A popup's own state bits are not applied. MF_DISABLED alone
    // leaves the action enabled; TrackPopupMenu discards that choice afterwards. An item is
    // checkable only while it is checked.
    static void Fill(QMenu& qmenu, const MenuData& menu) {
        for (const MenuItem& item : menu.items) {
            const QString text = QString::fromStdString(item.text);
            if (item.popup) {
                QMenu* sub = qmenu.addMenu(text);
                Fill(*sub, *item.popup);
                continue;
            }
            if (item.state & MF_SEPARATOR) {
                qmenu.addSeparator();
                continue;
            }
            QAction* action = qmenu.addAction(text);
            action->setData(item.id);
            action->setEnabled((item.state & MF_GRAYED) == 0);
            action->setCheckable((item.state & MF_CHECKED) != 0);
            action->setChecked((item.state & MF_CHECKED) != 0);
        }
    }
};

// Null selects the built-in Qt tracker; exchange lets a test install its own tracker and later
// restore the previous one.
std::atomic<PopupMenuTracker*> s_tracker{nullptr};

PopupMenuTracker& Tracker() {
    static QtMenuTracker qt;
    PopupMenuTracker* t = s_tracker.load();
    return t ? *t : qt;
}

// Depth-first in item order, so with duplicate ids the first one found wins. A popup item never
// matches by its own id.
MenuItem* FindById(MenuData& menu, UINT id) {
    for (MenuItem& item : menu.items) {
        if (item.popup) {
            if (MenuItem* inner = FindById(*item.popup, id))
                return inner;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

// Only visible menus tagged with kMenuOwner whose owner sits in `outer` are closed. Submenus close
// first. Closing makes exec return null, so Track returns 0.
void EndMenusOf(HWND outer) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        const QVariant owner = menu ? menu->property(kMenuOwner) : QVariant();
        if (!owner.isValid() || !menu->isVisible() || !SitsIn(HWND(owner.value<quintptr>()), outer))
            continue;
        for (QMenu* sub : menu->findChildren<QMenu*>())
            sub->close();
        menu->close();
    }
}

// Searches in the same order as FindById and removes only the first match; it returns at once
// because `it` is invalid after the erase.
bool RemoveById(MenuData& menu, UINT id) {
    for (auto it = menu.items.begin(); it != menu.items.end(); ++it) {
        if (!it->popup && it->id == id) {
            menu.items.erase(it);
            return true;
        }
        if (it->popup && RemoveById(*it->popup, id))
            return true;
    }
    return false;
}

PopupMenuTracker* InstallPopupMenuTracker(PopupMenuTracker* tracker) {
    return s_tracker.exchange(tracker);
}

} // namespace platform::win

using platform::win::MenuData;
using platform::win::MenuItem;

CMenu::~CMenu() {
    DestroyMenu();
}

// The parse error text is discarded. release() hands the tree to the raw m_hMenu, and m_bOwns
// makes DestroyMenu delete it.
BOOL CMenu::LoadMenu(UINT id) {
    if (m_hMenu)
        return FALSE;
    auto source = platform::res::Provider().Source(id, "MENU");
    if (!source)
        return FALSE;
    auto menu = platform::win::ParseMenuTemplate(*source);
    if (!menu)
        return FALSE;
    m_hMenu = menu->release();
    m_bOwns = true;
    return TRUE;
}

// Deleting an owned root frees its whole subtree, the popup wrappers included, so any CMenu* from
// GetSubMenu dangles afterwards. A wrapper owns nothing and only clears its pointer.
BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    if (m_bOwns)
        delete m_hMenu;
    m_hMenu = nullptr;
    m_bOwns = false;
    return TRUE;
}

// Counts this level only; -1 when no menu is held.
int CMenu::GetMenuItemCount() const {
    return m_hMenu ? int(m_hMenu->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int pos) const {
    const MenuItem* item = Find(UINT(pos), MF_BYPOSITION);
    return item && !item->popup ? item->id : UINT(-1);
}

// The wrapper is made on first request and stored in the popup, so each call returns the same
// CMenu. It does not own the popup, and it lives as long as the popup does.
CMenu* CMenu::GetSubMenu(int pos) const {
    MenuItem* item = Find(UINT(pos), MF_BYPOSITION);
    if (!item || !item->popup)
        return nullptr;
    MenuData& popup = *item->popup;
    if (!popup.wrapper) {
        popup.wrapper = std::make_unique<CMenu>();
        popup.wrapper->m_hMenu = &popup;
    }
    return popup.wrapper.get();
}

// Returns 0 both for no item and for an empty text.
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    const MenuItem* found = Find(item, flags);
    text = found ? found->text : CString();
    return int(text.size());
}

// `check` both addresses the item (MF_BYPOSITION) and gives the new bit. For example,
// MF_BYPOSITION|MF_CHECKED on position 2 sets only MF_CHECKED and returns 0 or 8, the bit as it
// was before.
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    MenuItem* found = Find(item, check);
    if (!found)
        return UINT(-1);
    const UINT old = found->state & MF_CHECKED;
    found->state = (found->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    MenuItem* found = Find(item, enable);
    if (!found)
        return UINT(-1);
    // MF_ENABLED is 0, so it clears both bits.
    const UINT mask = MF_GRAYED | MF_DISABLED;
    const UINT old = found->state & mask;
    found->state = (found->state & ~mask) | (enable & mask);
    return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const MenuItem* found = Find(item, flags);
    if (!found)
        return UINT(-1);
    // MF_POPUP is never stored in the state; it is derived from the item having a popup.
    return found->state | (found->popup ? MF_POPUP : 0);
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT newId, const CString& text) {
    MenuItem* found = Find(item, flags);
    if (!found)
        return FALSE;
    found->id = newId;
    found->text = text;
    // Only these three bits are kept, so a separator becomes a string item.
    found->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // Destroys any submenu, its wrapper CMenu included.
    found->popup.reset();
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT item, UINT flags) {
    if (!m_hMenu)
        return FALSE;
    // By position looks only at this level; by command searches the popups too.
    if (flags & MF_BYPOSITION) {
        if (item >= m_hMenu->items.size())
            return FALSE;
        m_hMenu->items.erase(m_hMenu->items.begin() + item);
        return TRUE;
    }
    return platform::win::RemoveById(*m_hMenu, item) ? TRUE : FALSE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
    if (!m_hMenu || !owner || !owner->GetSafeHwnd())
        return FALSE;
    const HWND hwnd = owner->GetSafeHwnd();
    // The program placed the menu by its window's record, which takes the
    // window's true place first: the menu goes as far.
    QPoint at(x, y);
    if (platform::win::Window* top = platform::win::PlacingWindow(platform::win::Window::From(hwnd)))
        at += platform::win::FollowServerPlace(*top);
    // The Qt tracker ignores `flags`.
    UINT chosen = platform::win::Tracker().Track(*m_hMenu, POINT{at.x(), at.y()}, flags, hwnd);
    // A disabled item can be clicked (MF_DISABLED alone looks enabled) but chooses nothing; nor
    // does anything reach an owner disabled meanwhile.
    if (chosen && !platform::win::TakesInput(hwnd))
        chosen = 0;
    if (const MenuItem* item = chosen ? platform::win::FindById(*m_hMenu, chosen) : nullptr;
        item && (item->state & (MF_GRAYED | MF_DISABLED)))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    // Posted rather than sent, so the owner gets the command after Track has returned. Without
    // TPM_RETURNCMD the result is TRUE even when nothing was chosen.
    if (chosen)
        ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

// MF_BYPOSITION indexes this level only; by command the whole tree is searched.
MenuItem* CMenu::Find(UINT item, UINT flags) const {
    if (!m_hMenu)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < m_hMenu->items.size() ? &m_hMenu->items[item] : nullptr;
    return platform::win::FindById(*m_hMenu, item);
}
