// The list menus: their items in order with their texts, the view
// submenu, the items told by the menu's triggered, the Mini icons check mark.
#include "ui/dialogs/menus.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One expected menu item. A nonzero submenu is the id of the menu in kMenus whose items must hang
// from it.
struct Item {
    int id; // 0: a separator
    const char *text;
    int submenu = 0;
};

// Serves as the list of menus to load and as the lookup for submenus: 701 has its own entry and is
// also reached from 700 and 274. In a text, the part after the tab is the key hint.
const struct {
    int menu;
    std::vector<Item> items;
} kMenus[] = {
    {602, {{603, "&Play"}, {604, "&Stop"}}},
    {700, {{702, "&Refresh"}, {706, "&Mini icons"}, {701, "&View", 701}}},
    {271, {{501, "&Delete\tDelete"}}},
    {274, {{401, "&Add...\tInsert"}, {706, "&Mini icons"}, {701, "&View", 701}}},
    {701,
     {{703, "&Icon view"},
      {704, "&Name view"},
      {705, "&Detail view"},
      {0, ""},
      {710, "Select &all\tCtrl+/"},
      {711, "Dese&lect all\tCtrl+\\"}}},
};

// The ids of the items a menu tells of, as a page's slot sees them.
void record(QMenu *menu, QObject *receiver, std::vector<int> &seen)
{
    // The receiver is the context, so the connection ends when it is destroyed. The vector is held
    // by reference and must live as long as the menu can still send.
    QObject::connect(menu, &QMenu::triggered, receiver,
                     [&seen](QAction *action) { seen.push_back(controlId(action)); });
}

// Checks one menu and calls itself for each submenu. It ends at 701, which has no submenu of its
// own.
void expectItems(const QMenu *menu, const std::vector<Item> &items)
{
    const QList<QAction *> actions = menu->actions();
    // Stops here on a wrong count, since the loop below indexes both lists alike.
    ASSERT_EQ(actions.size(), qsizetype(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        QAction *action = actions[qsizetype(i)];
        EXPECT_EQ(action->isSeparator(), items[i].id == 0);
        if (items[i].id == 0)
            continue;
        EXPECT_EQ(controlId(action), items[i].id);
        EXPECT_EQ(action->text(), QString::fromUtf8(items[i].text));
        // The key hints are text only.
        EXPECT_TRUE(action->shortcut().isEmpty());
        // The Mini icons item is the only one that carries a check mark.
        EXPECT_EQ(action->isCheckable(), items[i].id == 706);
        if (items[i].submenu) {
            ASSERT_NE(action->menu(), nullptr);
            for (const auto &sub : kMenus) {
                if (sub.menu == items[i].submenu)
                    expectItems(action->menu(), sub.items);
            }
        } else {
            EXPECT_EQ(action->menu(), nullptr);
        }
    }
}

} // namespace

TEST(Menus, ItemsInOrderWithTheirTexts)
{
    PageDialog owner(100);
    for (const auto &m : kMenus) {
        SCOPED_TRACE(m.menu);
        // The menu also has a parent, but it is deleted here first and so leaves the parent's
        // children in time.
        std::unique_ptr<QMenu> menu(loadMenu(m.menu, &owner));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->parent(), &owner);
        expectItems(menu.get(), m.items);
    }
    EXPECT_EQ(loadMenu(100, &owner), nullptr);
}

TEST(Menus, EveryItemIsToldByItsMenuWithItsId)
{
    PageDialog owner(300);
    std::vector<int> seen;
    std::vector<int> expected;
    for (const auto &m : kMenus) {
        std::unique_ptr<QMenu> menu(loadMenu(m.menu, &owner));
        record(menu.get(), &owner, seen);
        for (const Item &item : m.items) {
            // Separators and items that open a submenu are no commands. The submenu's own items
            // are triggered when the loop reaches 701.
            if (item.id == 0 || item.submenu)
                continue;
            QAction *action = findMenuItem(menu.get(), item.id);
            ASSERT_NE(action, nullptr) << item.id;
            // Slots run before trigger() returns, so both vectors grow in step and can be compared
            // in order.
            action->trigger();
            expected.push_back(item.id);
        }
    }
    EXPECT_EQ(seen, expected);
}

// The page connects to its popup only: the view submenu's items reach it
// through the popup's triggered.
TEST(Menus, SubmenuItemsAreToldByThePopup)
{
    PageDialog owner(300);
    // Both menus that contain the View submenu.
    for (const int popup : {700, 274}) {
        SCOPED_TRACE(popup);
        std::unique_ptr<QMenu> menu(loadMenu(popup, &owner));
        std::vector<int> seen;
        record(menu.get(), &owner, seen);
        for (const int item : {703, 704, 705, 710, 711})
            findMenuItem(menu.get(), item)->trigger();
        EXPECT_EQ(seen, (std::vector<int>{703, 704, 705, 710, 711}));
    }
}

TEST(Menus, MiniIconsCheckMark)
{
    PageDialog owner(300);
    std::unique_ptr<QMenu> background(loadMenu(274, &owner));
    QAction *mini = findMenuItem(background.get(), 706);
    ASSERT_NE(mini, nullptr);
    EXPECT_FALSE(mini->isChecked());
    setMenuItemChecked(background.get(), 706, true);
    EXPECT_TRUE(mini->isChecked());
    setMenuItemChecked(background.get(), 706, false);
    EXPECT_FALSE(mini->isChecked());

    // A record menu has no 706: setting the mark changes nothing there.
    std::unique_ptr<QMenu> record(loadMenu(271, &owner));
    // An id that is not in the menu is ignored.
    setMenuItemChecked(record.get(), 706, true);
    for (QAction *action : record->actions())
        EXPECT_FALSE(action->isChecked());
}

TEST(Menus, ItemsInsideTheViewSubmenuAreFound)
{
    PageDialog owner(100);
    std::unique_ptr<QMenu> menu(loadMenu(700, &owner));
    QAction *selectAll = findMenuItem(menu.get(), 710);
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->text(), "Select &all\tCtrl+/");
    // Item 603 exists, but in menu 602: the search stays within the menu it is given.
    EXPECT_EQ(findMenuItem(menu.get(), 603), nullptr);
}

// The menu's parent and the receiver of its signal are two objects here, so each can go while the
// menu lives on.
TEST(Menus, AMenuOutlivingItsPageSendsNothing)
{
    auto owner = std::make_unique<PageDialog>(100);
    auto page = std::make_unique<QObject>();
    QMenu *menu = loadMenu(602, owner.get());
    std::vector<int> seen;
    record(menu, page.get(), seen);
    // Taken from its parent, the menu is no longer deleted with owner; kept owns it from here on.
    menu->setParent(nullptr);
    std::unique_ptr<QMenu> kept(menu);
    findMenuItem(menu, 603)->trigger();
    EXPECT_EQ(seen, std::vector<int>{603});

    page.reset();
    owner.reset();
    // The connection went with page, so these two triggers add nothing and seen still holds the
    // single 603.
    findMenuItem(menu, 603)->trigger();
    findMenuItem(menu, 604)->trigger();
    EXPECT_EQ(seen, std::vector<int>{603}) << "nothing reaches a page that has gone";
}
