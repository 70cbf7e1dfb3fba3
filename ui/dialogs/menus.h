#pragma once

#include "ui/pages/controlId.h" // findMenuItem, setMenuItemChecked

#include <span>

class QAction;
class QMenu;
class QWidget;

// The popup menus of the two lists, as one table. In a text "~" marks the
// mnemonic and a tab separates the key hint, which is only
// shown (the program binds no key of its own to these items).
struct MenuItemResource {
    int id = 0; // 0 with no text: a separator
    const char *text = nullptr;
    int submenuId = 0; // the menu this item opens, or 0
    bool checkable = false;
};

struct MenuResource {
    int id;
    std::span<const MenuItemResource> items;
};

// Every menu of the program: 602, 700, 271, 274 and the view submenu 701.
std::span<const MenuResource> menuResources();
const MenuResource *findMenuResource(int menuId);

// A new popup menu built from the table, a child of parent; release it with
// deleteLater once the popup has ended. Each action carries its item id as
// controlId; the menu's triggered(QAction *) tells of every item chosen, in
// its submenus too, and whoever shows the menu connects to it. nullptr for an
// unknown menu.
QMenu *loadMenu(int menuId, QWidget *parent);
