// The list menus: their items in order with the design's texts, the view
// submenu, commands to the owner, the Mini icons check mark.
#include "resources/menus.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Describes one expected menu entry. A non-zero submenu is the id of the menu that the entry
// opens, looked up in the same table.
struct Item {
    int id; // 0: a separator
    const char *text;
    int submenu = 0;
};

// The expected contents of each menu. 701 is the id of both the "&View" item and the menu it
// opens, so that menu is checked on its own and again inside 700 and 274.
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

struct Recorder final : PageProcedure {
    std::vector<int> commands;
    void command(PageDialog &, int id) override { commands.push_back(id); }
};

// Compares position by position and calls itself for an entry with a submenu: for 700 it reaches
// item 701 and then checks the six entries of menu 701. That menu opens no further one, so the
// recursion ends there.
void expectItems(const QMenu *menu, const std::vector<Item> &items)
{
    const QList<QAction *> actions = menu->actions();
    // Must be fatal, because the loop below indexes actions by the position in the expected table.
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
    // Declared before the menus it is parent to, so each menu is deleted first and removes itself
    // from its parent.
    PageDialog owner(100);
    for (const auto &m : kMenus) {
        SCOPED_TRACE(m.menu);
        std::unique_ptr<QMenu> menu(loadMenu(m.menu, &owner));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->parent(), &owner);
        expectItems(menu.get(), m.items);
    }
    // An id that names no menu yields null, not an empty menu.
    EXPECT_EQ(loadMenu(100, &owner), nullptr);
}

TEST(Menus, EveryItemSendsItsIdToTheOwner)
{
    PageDialog owner(300);
    auto recorder = std::make_unique<Recorder>();
    Recorder *seen = recorder.get();
    owner.setProcedure(std::move(recorder));
    std::vector<int> expected;
    for (const auto &m : kMenus) {
        std::unique_ptr<QMenu> menu(loadMenu(m.menu, &owner));
        for (const Item &item : m.items) {
            if (item.id == 0 || item.submenu)
                continue;
            QAction *action = findMenuItem(menu.get(), item.id);
            ASSERT_NE(action, nullptr) << item.id;
            action->trigger();
            expected.push_back(item.id);
        }
    }
    EXPECT_EQ(seen->commands, expected);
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
    setMenuItemChecked(record.get(), 706, true);
    for (QAction *action : record->actions())
        EXPECT_FALSE(action->isChecked());
}

TEST(Menus, ItemsInsideTheViewSubmenuAreFound)
{
    PageDialog owner(100);
    std::unique_ptr<QMenu> menu(loadMenu(700, &owner));
    // 710 lies in the view submenu, so the search has to go below the top level. 603 belongs to
    // menu 602 and must not be found from here.
    QAction *selectAll = findMenuItem(menu.get(), 710);
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->text(), "Select &all\tCtrl+/");
    EXPECT_EQ(findMenuItem(menu.get(), 603), nullptr);
}

TEST(Menus, AMenuOutlivingItsOwnerSendsNothing)
{
    auto owner = std::make_unique<PageDialog>(100);
    QMenu *menu = loadMenu(602, owner.get());
    menu->setParent(nullptr);
    std::unique_ptr<QMenu> kept(menu);
    owner.reset();
    findMenuItem(menu, 603)->trigger(); // must not reach a destroyed page
    SUCCEED();
}
