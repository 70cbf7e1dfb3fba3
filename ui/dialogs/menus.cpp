/*
 * Holds the menus as constant tables and builds a QMenu from one of them on request. loadMenu
 * finds the table by its id, and fillMenu turns the entries into actions, calling itself for
 * submenus. Menus and actions are tagged with their ids, but no signal is connected here, so
 * reacting to a choice is up to the caller.
 */
#include "ui/dialogs/menus.h"

#include "ui/dialogs/dialogBuilder.h"
#include "ui/pages/controlId.h"

#include <QCoreApplication>
#include <QMenu>
#include <array>

namespace {

constexpr MenuItemResource kTrackMenu[] = {
    {603, QT_TRANSLATE_NOOP("QUENDRIL", "~Play")},
    {604, QT_TRANSLATE_NOOP("QUENDRIL", "~Stop")},
};

// The third value names a submenu, the fourth makes an item checkable. Entry 701 opens menu 701,
// so the action and its submenu carry the same id.
constexpr MenuItemResource kTrackListMenu[] = {
    {702, QT_TRANSLATE_NOOP("QUENDRIL", "~Refresh")},
    {706, QT_TRANSLATE_NOOP("QUENDRIL", "~Mini icons"), 0, true},
    {701, QT_TRANSLATE_NOOP("QUENDRIL", "~View"), 701},
};

constexpr MenuItemResource kWavFileMenu[] = {
    {501, QT_TRANSLATE_NOOP("QUENDRIL", "~Delete\tDelete")},
};

constexpr MenuItemResource kWavListMenu[] = {
    {401, QT_TRANSLATE_NOOP("QUENDRIL", "~Add...\tInsert")},
    {706, QT_TRANSLATE_NOOP("QUENDRIL", "~Mini icons"), 0, true},
    {701, QT_TRANSLATE_NOOP("QUENDRIL", "~View"), 701},
};

constexpr MenuItemResource kViewMenu[] = {
    {703, QT_TRANSLATE_NOOP("QUENDRIL", "~Icon view")},
    {704, QT_TRANSLATE_NOOP("QUENDRIL", "~Name view")},
    {705, QT_TRANSLATE_NOOP("QUENDRIL", "~Detail view")},
    {},
    {710, QT_TRANSLATE_NOOP("QUENDRIL", "Select ~all\tCtrl+/")},
    {711, QT_TRANSLATE_NOOP("QUENDRIL", "Dese~lect all\tCtrl+\\")},
};

constexpr std::array kMenus = {
    MenuResource{602, kTrackMenu},   MenuResource{700, kTrackListMenu}, MenuResource{271, kWavFileMenu},
    MenuResource{274, kWavListMenu}, MenuResource{701, kViewMenu},
};

void fillMenu(QMenu *menu, const MenuResource &resource)
{
    for (const MenuItemResource &item : resource.items) {
        // An entry without text, written {} in the tables, stands for a separator and gets no id.
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.submenuId) {
            QMenu *submenu = menu->addMenu(dialogBuilder::mnemonicText(item.text));
            setControlId(submenu, item.submenuId);
            // An id without a table leaves the submenu empty. Tables must not refer to each other
            // in a ring, or this recursion would not end.
            if (const MenuResource *sub = findMenuResource(item.submenuId))
                fillMenu(submenu, *sub);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(dialogBuilder::mnemonicText(item.text));
        }
        setControlId(action, item.id);
        action->setCheckable(item.checkable);
    }
}

} // namespace

std::span<const MenuResource> menuResources()
{
    return kMenus;
}

const MenuResource *findMenuResource(int menuId)
{
    for (const MenuResource &menu : kMenus) {
        if (menu.id == menuId)
            return &menu;
    }
    return nullptr;
}

QMenu *loadMenu(int menuId, QWidget *parent)
{
    // Looked up before anything is created, so an unknown id leaves no menu behind. Without a
    // parent, the caller has to delete the returned menu.
    const MenuResource *resource = findMenuResource(menuId);
    if (!resource)
        return nullptr;
    auto *menu = new QMenu(parent);
    setControlId(menu, menuId);
    fillMenu(menu, *resource);
    return menu;
}
