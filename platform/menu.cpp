// Menus: menu objects built from the program's menu templates, their item states, and the Qt
// menu bar that shows one of them on a top-level window.
//
// The menu object is the truth; a QMenuBar is only a view of it, rebuilt whenever the menu is
// attached to a window and kept in step by EnableMenuItem. Choosing an item posts WM_COMMAND,
// as the original platform does, so the command runs from the message loop and not inside Qt's
// menu handling.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace qvp {
namespace {

constexpr UINT kDisabledBits = MF_GRAYED | MF_DISABLED;
// The flags an item keeps from its template; MF_END only shapes the template.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR;

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::vector<MenuItem> popup;  // the items of a pop-up
    QPointer<QAction> action;     // its view in the attached menu bar, if any
};

struct MenuObj : Object {
    static constexpr Kind kKind = Kind::Menu;
    MenuObj() : Object(kKind) {}
    std::vector<MenuItem> items;  // the top level (the bar)
    HWND owner = 0;               // the window whose bar shows this menu
    QPointer<QMenuBar> bar;
};

// Reads one level of the template from index i on: items up to and including the one marked
// MF_END, each pop-up followed by its own level. A template that ends early (no MF_END) simply
// ends the level there.
void ParseLevel(const MENUITEMTEMPLATE* items, int count, int& i, std::vector<MenuItem>& level) {
    while (i < count) {
        const MENUITEMTEMPLATE& t = items[i++];
        MenuItem item;
        item.flags = t.mtOption & kStateBits;
        item.id = (t.mtOption & (MF_POPUP | MF_SEPARATOR)) ? 0 : t.mtID;
        item.text = t.mtString ? t.mtString : "";
        if (t.mtOption & MF_POPUP) ParseLevel(items, count, i, item.popup);
        level.push_back(std::move(item));
        if (t.mtOption & MF_END) return;
    }
}

// The command item idItem anywhere in the menu, pop-ups included (depth first, in order).
MenuItem* FindByCommand(std::vector<MenuItem>& level, UINT id) {
    for (MenuItem& item : level) {
        if (item.flags & MF_POPUP) {
            if (MenuItem* found = FindByCommand(item.popup, id)) return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// The level (the bar or a pop-up) that holds command item id, the item's index there, and the
// pop-up whose level it is (nullptr for the bar).
std::vector<MenuItem>* FindLevelOf(std::vector<MenuItem>& level, UINT id, size_t& index,
                                   MenuItem*& popup) {
    for (size_t i = 0; i < level.size(); ++i) {
        MenuItem& item = level[i];
        if (item.flags & MF_POPUP) {
            if (std::vector<MenuItem>* found = FindLevelOf(item.popup, id, index, popup)) {
                if (!popup) popup = &item;
                return found;
            }
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            index = i;
            return &level;
        }
    }
    return nullptr;
}

// A command item or separator as InsertMenu and ModifyMenu describe it.
bool MakeItem(UINT uFlags, UINT id, LPCSTR text, MenuItem& item) {
    if (uFlags & (MF_POPUP | MF_BYPOSITION)) return false;
    item.flags = uFlags & (kDisabledBits | MF_CHECKED | MF_SEPARATOR);
    item.id = (uFlags & MF_SEPARATOR) ? 0 : id;
    item.text = (uFlags & MF_SEPARATOR) || !text ? "" : text;
    item.popup.clear();
    item.action = nullptr;
    return true;
}

// The view of a changed level is built again: an item that came or went has no action yet.
void Rebuild(HMENU hmenu, MenuObj* menu, MenuItem* popup);

MenuItem* FindItem(MenuObj* menu, UINT idItem, UINT uFlags) {
    if (!menu) return nullptr;
    if (uFlags & MF_BYPOSITION)
        return idItem < menu->items.size() ? &menu->items[idItem] : nullptr;
    return FindByCommand(menu->items, idItem);
}

void ShowState(MenuItem& item) {
    if (!item.action) return;
    item.action->setEnabled(!(item.flags & kDisabledBits));
    // An item checked once keeps room for its mark, as on the original platform.
    if (item.flags & MF_CHECKED) item.action->setCheckable(true);
    if (item.action->isCheckable()) item.action->setChecked(item.flags & MF_CHECKED);
}

// The item whose action is `action`, for the trigger handler.
MenuItem* FindByAction(std::vector<MenuItem>& level, const QAction* action) {
    for (MenuItem& item : level) {
        if (item.action == action) return &item;
        if (MenuItem* found = FindByAction(item.popup, action)) return found;
    }
    return nullptr;
}

void AddItems(HMENU hmenu, std::vector<MenuItem>& level, QMenu* menu, QMenuBar* bar);

QAction* MakeAction(HMENU hmenu, MenuItem& item, QWidget* parent) {
    // "&" marks the mnemonic in Qt as well; the text after "\t" is shown in the shortcut
    // column. No QShortcut is registered: the accelerator table does that job.
    auto* action = new QAction(QString::fromUtf8(item.text.c_str()), parent);
    if (item.flags & MF_CHECKED) action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action, [hmenu, action](bool) {
        MenuObj* menu = Find<MenuObj>(hmenu);
        if (!menu || !menu->owner) return;
        MenuItem* item = FindByAction(menu->items, action);
        if (!item) return;
        // Qt toggles a checkable action by itself; the program decides the check mark.
        ShowState(*item);
        if (item->flags & kDisabledBits) return;
        PostMessage(menu->owner, WM_COMMAND, item->id, 0);
    });
    return action;
}

void AddItem(HMENU hmenu, MenuItem& item, QMenu* menu, QMenuBar* bar) {
    QWidget* parent = menu ? static_cast<QWidget*>(menu) : static_cast<QWidget*>(bar);
    if (item.flags & MF_SEPARATOR) {
        item.action = menu ? menu->addSeparator() : bar->addSeparator();
        return;
    }
    if (item.flags & MF_POPUP) {
        auto* sub = new QMenu(QString::fromUtf8(item.text.c_str()), parent);
        AddItems(hmenu, item.popup, sub, nullptr);
        item.action = menu ? menu->addMenu(sub) : bar->addMenu(sub);
    } else {
        QAction* action = MakeAction(hmenu, item, parent);
        if (menu) menu->addAction(action); else bar->addAction(action);
        item.action = action;
    }
    ShowState(item);
}

void AddItems(HMENU hmenu, std::vector<MenuItem>& level, QMenu* menu, QMenuBar* bar) {
    for (MenuItem& item : level) AddItem(hmenu, item, menu, bar);
}

void ForgetActions(std::vector<MenuItem>& level) {
    for (MenuItem& item : level) {
        item.action = nullptr;
        ForgetActions(item.popup);
    }
}

QMainWindow* MainFrame(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w ? qobject_cast<QMainWindow*>(w->frame.data()) : nullptr;
}

// Takes a menu off the window that shows it, if the bar there is still its own.
void Detach(MenuObj* menu) {
    if (QMainWindow* frame = MainFrame(menu->owner))
        if (menu->bar && frame->menuWidget() == menu->bar) frame->setMenuBar(nullptr);
    ForgetActions(menu->items);
    menu->owner = 0;
    menu->bar = nullptr;
}

// Only the pop-up's own QMenu is filled again, so that the bar (and the window's client area
// under it) stays as it is; a change of the bar itself builds the whole bar.
void Rebuild(HMENU hmenu, MenuObj* menu, MenuItem* popup) {
    if (!menu->owner || !menu->bar) return;
    QMenu* view = popup && popup->action ? popup->action->menu() : nullptr;
    if (!view) {
        AttachMenuBar(menu->owner, hmenu);
        return;
    }
    ForgetActions(popup->popup);
    for (QMenu* sub : view->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    view->clear();
    AddItems(hmenu, popup->popup, view, nullptr);
}

}  // namespace

void AttachMenuBar(HWND hwnd, HMENU hmenu) {
    QMainWindow* frame = MainFrame(hwnd);
    if (!frame) return;
    MenuObj* menu = Find<MenuObj>(hmenu);
    // Whatever menu this window showed before is no longer on it.
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind != Kind::Menu) return;
        auto* other = static_cast<MenuObj*>(o);
        if (other != menu && other->owner == hwnd) {
            ForgetActions(other->items);
            other->owner = 0;
            other->bar = nullptr;
        }
    });
    if (!menu) {
        frame->setMenuBar(nullptr);  // the old bar goes with deleteLater
        return;
    }
    // One menu shows on one window; attaching it elsewhere moves it.
    if (menu->owner && menu->owner != hwnd) Detach(menu);
    ForgetActions(menu->items);
    auto* bar = new QMenuBar(frame);
    AddItems(hmenu, menu->items, nullptr, bar);
    frame->setMenuBar(bar);
    menu->owner = hwnd;
    menu->bar = bar;
}

}  // namespace qvp

using qvp::Find;
using qvp::MenuObj;

HMENU LoadMenu(HINSTANCE, LPCSTR lpszMenuName) {
    // The program's menus are named; a numbered name has no template.
    if (!lpszMenuName || IS_INTRESOURCE(lpszMenuName)) return 0;
    const MENUTEMPLATE* tmpl = FindMenuTemplate(lpszMenuName);
    if (!tmpl) return 0;
    auto menu = std::make_unique<MenuObj>();
    int i = 0;
    if (tmpl->items && tmpl->cItems > 0) qvp::ParseLevel(tmpl->items, tmpl->cItems, i, menu->items);
    return qvp::AddObject(std::move(menu));
}

BOOL SetMenu(HWND hwnd, HMENU hmenu) {
    qvp::WindowObj* w = qvp::FindWindowObj(hwnd);
    if (!w || (w->style & WS_CHILD) || w->isControl) return FALSE;
    if (hmenu && !Find<MenuObj>(hmenu)) return FALSE;
    w->menu = hmenu;
    qvp::AttachMenuBar(hwnd, hmenu);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    qvp::WindowObj* w = qvp::FindWindowObj(hwnd);
    return w ? w->menu : 0;
}

int EnableMenuItem(HMENU hmenu, UINT idItem, UINT uEnable) {
    qvp::MenuItem* item = qvp::FindItem(Find<MenuObj>(hmenu), idItem, uEnable);
    if (!item) return -1;
    int previous = item->flags & qvp::kDisabledBits;
    item->flags = (item->flags & ~qvp::kDisabledBits) | (uEnable & qvp::kDisabledBits);
    qvp::ShowState(*item);
    return previous;
}

int CheckMenuItem(HMENU hmenu, UINT idItem, UINT uCheck) {
    qvp::MenuItem* item = qvp::FindItem(Find<MenuObj>(hmenu), idItem, uCheck);
    if (!item || (item->flags & (MF_POPUP | MF_SEPARATOR))) return -1;
    const int previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~UINT(MF_CHECKED)) | (uCheck & MF_CHECKED);
    qvp::ShowState(*item);
    return previous;
}

UINT GetMenuState(HMENU hmenu, UINT idItem, UINT uFlags) {
    qvp::MenuItem* item = qvp::FindItem(Find<MenuObj>(hmenu), idItem, uFlags);
    if (!item) return (UINT)-1;
    // A pop-up reports its item count in the high byte, as on the original platform.
    if (item->flags & MF_POPUP) return (UINT)(item->flags | ((item->popup.size() & 0xFF) << 8));
    return item->flags;
}

namespace {

// Finds the level that holds the item with command uPosition (by command only), lets Change
// alter it at the item's index and rebuilds that pop-up; FALSE when there is no such item or
// Change refuses.
template <typename CHANGE>
BOOL ChangeMenuLevel(HMENU hmenu, UINT uPosition, UINT uFlags, CHANGE Change) {
    MenuObj* menu = Find<MenuObj>(hmenu);
    size_t index = 0;
    qvp::MenuItem* popup = nullptr;
    std::vector<qvp::MenuItem>* level =
        menu && !(uFlags & MF_BYPOSITION) ? qvp::FindLevelOf(menu->items, uPosition, index, popup)
                                          : nullptr;
    if (!level || !Change(*level, level->begin() + static_cast<std::ptrdiff_t>(index))) return FALSE;
    qvp::Rebuild(hmenu, menu, popup);
    return TRUE;
}

}  // namespace

BOOL InsertMenu(HMENU hmenu, UINT uPosition, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
    return ChangeMenuLevel(hmenu, uPosition, uFlags, [&](auto& level, auto at) {
        qvp::MenuItem item;
        if (!qvp::MakeItem(uFlags, uIDNewItem, lpNewItem, item)) return false;
        level.insert(at, std::move(item));
        return true;
    });
}

BOOL ModifyMenu(HMENU hmenu, UINT uPosition, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
    return ChangeMenuLevel(hmenu, uPosition, uFlags, [&](auto&, auto at) {
        qvp::MenuItem item;
        if (!qvp::MakeItem(uFlags, uIDNewItem, lpNewItem, item)) return false;
        *at = std::move(item);
        return true;
    });
}

BOOL DeleteMenu(HMENU hmenu, UINT uPosition, UINT uFlags) {
    return ChangeMenuLevel(hmenu, uPosition, uFlags, [](auto& level, auto at) {
        level.erase(at);
        return true;
    });
}

int GetMenuString(HMENU hmenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag) {
    if (lpString && nMaxCount > 0) lpString[0] = '\0';
    qvp::MenuItem* item = qvp::FindItem(Find<MenuObj>(hmenu), uIDItem, uFlag);
    if (!item || !lpString || nMaxCount <= 0) return 0;
    const size_t n = std::min(item->text.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpString, item->text.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

BOOL DestroyMenu(HMENU hmenu) {
    MenuObj* menu = Find<MenuObj>(hmenu);
    if (!menu) return FALSE;
    if (qvp::WindowObj* w = qvp::FindWindowObj(menu->owner))
        if (w->menu == hmenu) w->menu = 0;
    qvp::Detach(menu);
    qvp::RemoveObject(hmenu);
    return TRUE;
}
