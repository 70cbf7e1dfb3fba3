/*
 * Drives a real list on a shown page with mouse clicks and keys, and checks the popup menus,
 * source emphasis, view commands and edits that follow. A right click goes from the list's signal
 * to openListPopup, while Shift+F10 and Shift+F9 go through the key handler to listKeyDown; both
 * ways share one ListPopup. Choosing a menu item comes back through the menu's triggered to the
 * test page, which records the id and hands it to listViewCommand. The fixture builds page, list,
 * model and behaviour anew for every test, and a view has to be set before any click point is
 * worked out, since the row rectangles depend on it.
 */
#include "ui/lists/listCommands.h"

#include "ui/dialogs/icons.h"
#include "ui/dialogs/menus.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kListId = 32776;
constexpr int kRecordMenu = 271;
constexpr int kBackgroundMenu = 274;

// A page that routes its list's signals to the shared behaviour as the CD
// and WAV pages do, and remembers what reached it.
class BehaviourPage final : public QObject {
public:
    // Shared by the mouse and the key path, so the row and menu of the latest popup can be read
    // here whichever way it was opened.
    ListPopup popup;
    bool miniIcons = false;
    ModelList *list = nullptr;
    std::vector<int> commands;
    std::vector<int> editColumns;    // the column of every edit offered to the page
    std::function<void()> onCommand; // runs inside every command

    explicit BehaviourPage(ModelList *owned) : list(owned)
    {
        // The loader connects each menu as it is made, so a menu opened by key reports its items
        // to command() just as one opened by mouse does.
        popup.loadMenu = [this](int menuId, QWidget *parent) {
            QMenu *menu = loadMenu(menuId, parent);
            // With this as the context object the connection ends with the page. A null menu is
            // passed on unconnected.
            if (menu)
                connect(menu, &QMenu::triggered, this, [this](QAction *action) { command(controlId(action)); });
            return menu;
        };
        // The check mark is set second because openListPopup is what puts a menu into popup.
        // Shift+F10 does not come through here: listKeyDown gets the flag as an argument instead.
        connect(list, &ModelList::contextMenuRequested, this, [this](int row, const QPoint &at) {
            openListPopup(list, row, kRecordMenu, kBackgroundMenu, popup, at);
            setMiniIconsCheck(popup, miniIcons);
        });
        // Every edit is refused.
        list->setEditFilter([this](int, int column, const QString &, std::size_t) {
            // The column is noted before the refusal, so a test can tell an edit that was refused
            // from one that was never offered.
            editColumns.push_back(column);
            return false;
        });
    }

    // The id is recorded first, then the test's hook runs, then the view changes. The result of
    // listViewCommand is ignored, since ids such as 501 are not view commands. A 706 flips
    // miniIcons through the reference.
    void command(int id)
    {
        commands.push_back(id);
        if (onCommand)
            onCommand();
        listViewCommand(list, id, miniIcons);
    }
};

enum class View { Icon, Name, Details };

// Gives the complete attribute word for a view. Name view carries CV_FLOW and details view carries
// the titles bit, the same bits that commands 704 and 705 set.
std::uint32_t attributesOf(View view)
{
    switch (view) {
    case View::Icon:
        return CV_ICON;
    case View::Name:
        return CV_NAME | CV_FLOW;
    case View::Details:
        break;
    }
    return CV_DETAIL | CA_DETAILSVIEWTITLES;
}

// Holds a page of five records, file0.wav to file4.wav, with helpers that click, choose and read
// back the emphasis. The raw pointers belong to page_ and are dead once it is reset.
class ListBehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        page_ = std::make_unique<PageDialog>(999);
        list_ = new ModelList(page_.get());
        setControlId(list_, kListId);
        model_ = new QStandardItemModel(0, 3, page_.get());
        model_->setHorizontalHeaderLabels({QStringLiteral("Icon"), QStringLiteral("Filename"), QStringLiteral("Size")});
        // Only the Filename item stays editable, so an edit can start in column 1 alone. Row 3,
        // for example, reads file3.wav with size 300.
        for (int i = 0; i < 5; ++i) {
            auto *size = new QStandardItem;
            size->setData(i * 100, Qt::DisplayRole);
            size->setEditable(false);
            auto *icon = new QStandardItem;
            icon->setEditable(false);
            model_->appendRow({icon, new QStandardItem(QStringLiteral("file%1.wav").arg(i)), size});
        }
        list_->setModel(model_, 1);
        list_->setIcons(0, [](const QModelIndex &) { return resourceIcon(1002); });
        behaviour_ = new BehaviourPage(list_);
        // Parented to the page, so that TearDown deletes it together with the list whose signals
        // it handles.
        behaviour_->setParent(page_.get());
        // The current info is read first and the mask names the two fields changed here, so the
        // rest keeps its values.
        ContainerInfo info = list_->containerInfo();
        info.lastLeftField = 1;
        info.splitBar = 120;
        list_->setContainerInfo(info, CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        // The flag is read at the time of the key press, so a test may set miniIcons after SetUp
        // and still see it in the menu.
        list_->setKeyHandler([this](QKeyEvent &event) {
            return listKeyDown(list_, event, kRecordMenu, kBackgroundMenu, behaviour_->popup, behaviour_->miniIcons);
        });
        // A fixed place and size keep the click points predictable: emptyPoint() relies on there
        // being free space below the five rows.
        page_->move(0, 0);
        page_->resize(560, 400);
        list_->setGeometry(0, 0, 560, 400);
        page_->show();
        // Clicks are sent to the native window and compared in global coordinates, so the window
        // has to be on screen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    }

    // Popups are closed while the page and its list still exist, because the end of a popup takes
    // the emphasis off the list.
    void TearDown() override
    {
        closePopups();
        page_.reset();
    }

    // Replaces the whole attribute word rather than adding bits, so what an earlier view set does
    // not linger.
    void setAttributes(std::uint32_t attributes)
    {
        ContainerInfo info = list_->containerInfo();
        info.attributes = attributes;
        list_->setContainerInfo(info, CMA_FLWINDOWATTR);
    }

    // Pending events are handled before returning, so that the layout is settled when a test asks
    // for a row's rectangle.
    void setView(View view)
    {
        setAttributes(attributesOf(view));
        QApplication::processEvents();
    }

    QString text(int row) const { return model_->index(row, 1).data().toString(); }

    // Adds to the selection without clearing it. The order given does not matter, as rows are
    // reported in ascending order.
    void select(std::initializer_list<int> indexes)
    {
        for (const int i : indexes)
            list_->setRowSelected(i, true);
    }

    bool hasSource(int index) const { return list_->isRowSource(index); }

    // Collects the marked rows in ascending order, so tests can compare with a plain vector. The
    // emphasis of the list itself is separate: see hasListSource().
    std::vector<int> sourceRecords() const
    {
        std::vector<int> marked;
        for (int i = 0; i < list_->rowCount(); ++i) {
            if (hasSource(i))
                marked.push_back(i);
        }
        return marked;
    }

    // Presses mouse button 2 at a point of the list through the window, as
    // the window system does, so the press also brings the context menu event.
    void rightClick(const QPoint &listPoint)
    {
        QWidget *window = list_->window();
        ASSERT_NE(window->windowHandle(), nullptr);
        // Kept for the tests that expect the menu exactly at the pointer.
        lastClickGlobal_ = list_->mapToGlobal(listPoint);
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, list_->mapTo(window, listPoint));
        QApplication::processEvents();
    }

    QPoint centreOf(int index) const { return list_->rowTextRect(index).center(); }

    // Near the lower right corner: in the 560 by 400 list this is (530, 360), clear of the records
    // in all three views.
    QPoint emptyPoint() const { return QPoint(list_->width() - 30, list_->height() - 40); }

    // While a submenu is open this is the submenu, not the menu it hangs from. Null when no menu
    // is up.
    static QMenu *shownMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    static void closePopups()
    {
        // A loop, because closing a submenu can leave its parent menu as the active popup.
        while (QMenu *menu = shownMenu())
            menu->close();
        QApplication::processEvents();
    }

    // Chooses an item of the shown menu with the mouse, opening the submenu
    // that holds it first.
    static void choose(int itemId)
    {
        QMenu *menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        QAction *action = findMenuItem(menu, itemId);
        ASSERT_NE(action, nullptr);
        // findMenuItem also looks inside submenus, so the item may not be in the shown menu
        // itself. Item 501 of menu 271 is clicked at once, while 703 of menu 274 needs the View
        // item 701 opened first.
        if (!menu->actions().contains(action)) {
            QAction *view = findMenuItem(menu, 701);
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(view).center());
            // The submenu must have become the active popup before its item is clicked.
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownMenu() == view->menu(); }));
            menu = view->menu();
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    std::unique_ptr<PageDialog> page_;
    ModelList *list_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    BehaviourPage *behaviour_ = nullptr;
    QPoint lastClickGlobal_;
};

class RightClickInView : public ListBehaviour, public ::testing::WithParamInterface<View> {};

// With 0 and 2 selected, a click on 1 makes 1 the only source: the selection counts only when the
// clicked record is part of it.
TEST_P(RightClickInView, unselectedRecordAmongSelectedMarksOnlyItself)
{
    setView(GetParam());
    select({0, 2});
    rightClick(centreOf(1));

    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kRecordMenu);
    EXPECT_EQ(behaviour_->popup.row(), 1);
    EXPECT_EQ(sourceRecords(), std::vector<int>{1});
    EXPECT_FALSE(list_->hasListSource());
    // The selection stays as it was.
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 2}));

    // Beside the record's text in icon and name view, at the pointer in details view.
    const QPoint expected =
        GetParam() == View::Details ? lastClickGlobal_ : list_->mapToGlobal(list_->rowTextRect(1).bottomRight());
    EXPECT_EQ(menu->pos(), expected);

    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
}

// Record 2 is one of the selected 0, 2 and 3, so the command would apply to all three and all are
// marked until Escape.
TEST_P(RightClickInView, selectedRecordMarksAllSelectedUntilDismissed)
{
    setView(GetParam());
    select({0, 2, 3});
    rightClick(centreOf(2));

    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kRecordMenu);
    EXPECT_EQ(sourceRecords(), (std::vector<int>{0, 2, 3}));

    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
    EXPECT_EQ(shownMenu(), nullptr);
}

// Record 1 is selected but gets no mark: a click on the background concerns the list, which row -1
// stands for.
TEST_P(RightClickInView, backgroundMarksTheListAndShowsItsMenuAtThePointer)
{
    setView(GetParam());
    select({1});
    rightClick(emptyPoint());

    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kBackgroundMenu);
    EXPECT_EQ(behaviour_->popup.row(), -1);
    EXPECT_TRUE(list_->hasListSource());
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
    EXPECT_EQ(menu->pos(), lastClickGlobal_);

    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(list_->hasListSource());
}

INSTANTIATE_TEST_SUITE_P(
    PopupViews, RightClickInView, ::testing::Values(View::Icon, View::Name, View::Details), [](const auto &row) {
        // These become part of the test names, which may hold letters, digits and underscores
        // only.
        return std::string(row.param == View::Icon ? "icon" : row.param == View::Name ? "name" : "details");
    });

TEST_F(ListBehaviour, choosingAnItemAlsoEndsTheSourceEmphasis)
{
    setView(View::Details);
    select({0, 1});
    rightClick(centreOf(1));
    ASSERT_EQ(sourceRecords(), (std::vector<int>{0, 1}));
    choose(501);
    EXPECT_EQ(behaviour_->commands, std::vector<int>{501});
    EXPECT_EQ(sourceRecords(), std::vector<int>{});

    rightClick(emptyPoint());
    ASSERT_TRUE(list_->hasListSource());
    choose(703);
    EXPECT_FALSE(list_->hasListSource());
    // Masked to the two view bits, so the check does not depend on what else is set.
    EXPECT_EQ(list_->viewAttributes() & (CV_ICON | CV_DETAIL), CV_ICON);
}

// A command may open a dialog (the WAV page's Add...), whose loop runs while
// the menu's triggered is still being handled: the menu must outlive it.
TEST_F(ListBehaviour, aMenuOutlivesTheDialogItsCommandOpens)
{
    // Turns null by itself when the menu is deleted, which makes the deletion visible without
    // touching a dead object.
    QPointer<QMenu> menu;
    bool aliveAfterTheDialog = false;
    behaviour_->onCommand = [&] {
        menu = behaviour_->popup.menu;
        QDialog dialog;
        // Fires as soon as the dialog's loop runs, so exec() returns without a user.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
        aliveAfterTheDialog = !menu.isNull();
    };
    rightClick(emptyPoint());
    choose(703);
    ASSERT_EQ(behaviour_->commands, std::vector<int>{703});
    EXPECT_TRUE(aliveAfterTheDialog);
    // A later popup takes the place of the spent one.
    behaviour_->onCommand = {};
    rightClick(emptyPoint());
    // The old menu need not go at once, so its deletion is waited for, up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }, 5000));
    closePopups();
}

// endListPopup acts only for the menu that popup holds. A foreign menu returns false and record 3
// keeps its mark; the right one returns true and clears it.
TEST_F(ListBehaviour, endOfAnotherMenuLeavesTheEmphasis)
{
    select({3});
    rightClick(centreOf(3));
    ASSERT_EQ(sourceRecords(), std::vector<int>{3});
    QMenu other;
    EXPECT_FALSE(endListPopup(&other, behaviour_->popup));
    EXPECT_EQ(sourceRecords(), std::vector<int>{3});
    EXPECT_TRUE(endListPopup(behaviour_->popup.menu, behaviour_->popup));
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
}

// The exact attribute word expected after a command. From CV_NAME with CV_FLOW, for instance, 703
// swaps CV_NAME for CV_ICON and leaves CV_FLOW set.
struct ViewCommandCase {
    int command;
    std::uint32_t before;
    std::uint32_t after;
};

// Each command sets and clears its bits and leaves every other bit alone.
const ViewCommandCase viewCommandCases[] = {
    {703, CV_DETAIL | CA_DETAILSVIEWTITLES | CV_MINI, CV_ICON | CA_DETAILSVIEWTITLES | CV_MINI},
    {703, CV_NAME | CV_FLOW, CV_ICON | CV_FLOW},
    {704, CV_ICON | CV_MINI, CV_NAME | CV_FLOW | CV_MINI},
    {704, CV_DETAIL | CA_DETAILSVIEWTITLES, CV_NAME | CV_FLOW | CA_DETAILSVIEWTITLES},
    {705, CV_ICON, CV_DETAIL | CA_DETAILSVIEWTITLES},
    {705, CV_NAME | CV_FLOW | CV_MINI, CV_DETAIL | CA_DETAILSVIEWTITLES | CV_FLOW | CV_MINI},
};

TEST_F(ListBehaviour, viewCommandsChangeOnlyTheirBits)
{
    for (const ViewCommandCase &c : viewCommandCases) {
        setAttributes(c.before);
        // The flag starts in agreement with the CV_MINI bit, as it would on a page.
        bool mini = (c.before & CV_MINI) != 0;
        EXPECT_TRUE(listViewCommand(list_, c.command, mini));
        EXPECT_EQ(list_->viewAttributes(), c.after) << "command " << c.command << " from 0x" << std::hex << c.before;
    }
    bool mini = false;
    // Neither Delete nor Refresh is a view command, so both are left for the page to handle.
    EXPECT_FALSE(listViewCommand(list_, 501, mini));
    EXPECT_FALSE(listViewCommand(list_, 702, mini));
}

TEST_F(ListBehaviour, detailViewFromTheMenuTurnsTitlesOn)
{
    setView(View::Icon);
    ASSERT_EQ(list_->viewAttributes() & CA_DETAILSVIEWTITLES, 0u);
    rightClick(emptyPoint());
    choose(705);
    EXPECT_EQ(list_->viewAttributes() & (CV_DETAIL | CA_DETAILSVIEWTITLES | CV_ICON), CV_DETAIL | CA_DETAILSVIEWTITLES);
    QTableView *pane = list_->rightPane();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(pane->horizontalHeader()->isHidden());
}

TEST_F(ListBehaviour, miniIconsCheckMarkFollowsTheFlag)
{
    for (const bool expectedAfter : {true, false, true}) {
        rightClick(emptyPoint());
        QMenu *menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        QAction *mini = findMenuItem(menu, 706);
        ASSERT_NE(mini, nullptr);
        // Read before the choice, so it shows the state left by the round before: unchecked,
        // checked, unchecked.
        EXPECT_EQ(mini->isChecked(), !expectedAfter);
        choose(706);
        EXPECT_EQ(behaviour_->miniIcons, expectedAfter);
        EXPECT_EQ((list_->viewAttributes() & CV_MINI) != 0, expectedAfter);
    }
}

TEST_F(ListBehaviour, selectAndDeselectAllFromTheViewMenu)
{
    select({1});
    rightClick(emptyPoint());
    choose(710);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    rightClick(emptyPoint());
    choose(711);
    EXPECT_TRUE(list_->selectedRows().empty());
}

// Selected as 3 then 1, yet the popup is for row 1: first means first in the list, not first
// selected. Both records are marked.
TEST_F(ListBehaviour, shiftF10OpensThePopupOfTheFirstSelectedRecord)
{
    setView(View::Icon);
    select({3, 1});
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kRecordMenu);
    EXPECT_EQ(behaviour_->popup.row(), 1);
    EXPECT_EQ(sourceRecords(), (std::vector<int>{1, 3}));
    EXPECT_EQ(menu->pos(), list_->mapToGlobal(list_->rowTextRect(1).bottomRight()));
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
}

TEST_F(ListBehaviour, shiftF10WithNothingSelectedOpensTheBackgroundMenuWithTheCheckMark)
{
    behaviour_->miniIcons = true;
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kBackgroundMenu);
    EXPECT_TRUE(list_->hasListSource());
    EXPECT_TRUE(findMenuItem(menu, 706)->isChecked());
}

// Only a press of F9 or F10 with Shift counts. No modifier, Control, a key release and Shift+F8
// must all return false so that the event goes on to others.
TEST_F(ListBehaviour, f9AndF10WithoutShiftAreNotTaken)
{
    for (const Qt::Key key : {Qt::Key_F9, Qt::Key_F10}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        EXPECT_FALSE(listKeyDown(list_, press, kRecordMenu, kBackgroundMenu, behaviour_->popup, false));
        QKeyEvent withControl(QEvent::KeyPress, key, Qt::ControlModifier);
        EXPECT_FALSE(listKeyDown(list_, withControl, kRecordMenu, kBackgroundMenu, behaviour_->popup, false));
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(listKeyDown(list_, release, kRecordMenu, kBackgroundMenu, behaviour_->popup, false));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_FALSE(listKeyDown(list_, other, kRecordMenu, kBackgroundMenu, behaviour_->popup, false));

    // A current record and the focus are given, so that a wrongly taken F9 would have something to
    // edit.
    list_->setCurrentRow(2);
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_F10);
    QTest::keyClick(list_->currentView(), Qt::Key_F9);
    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_FALSE(list_->isEditing());
}

struct EditCase {
    View view;
    int column; // the column the page is offered the edit of
};

class ShiftF9InView : public ListBehaviour, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ShiftF9InView, editsTheCursoredRecordsFilename)
{
    setView(GetParam().view);
    // The cursor alone decides which record is edited; nothing is selected here.
    list_->setCurrentRow(3);
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_TRUE(list_->isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("file3.wav"));
    editor->setText(QStringLiteral("renamed.wav"));
    // Return commits the text, which offers the edit to the page's filter once.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(behaviour_->editColumns, std::vector<int>{GetParam().column});
    EXPECT_EQ(text(3), QStringLiteral("file3.wav")); // the page refused it
}

INSTANTIATE_TEST_SUITE_P(EditViews, ShiftF9InView,
                         ::testing::Values(EditCase{View::Icon, 1}, EditCase{View::Details, 1}), [](const auto &row) {
                             return std::string(row.param.view == View::Icon ? "icon" : "details");
                         });

TEST_F(ListBehaviour, shiftF9InAnEmptyListOpensNothing)
{
    model_->removeRows(0, model_->rowCount());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::ShiftModifier);
    // The key counts as handled even though there is no record to edit.
    EXPECT_TRUE(listKeyDown(list_, press, kRecordMenu, kBackgroundMenu, behaviour_->popup, false));
    EXPECT_FALSE(list_->isEditing());
}

TEST_F(ListBehaviour, recordRemovedWhileItsMenuIsOpenIsForgotten)
{
    rightClick(centreOf(4));
    ASSERT_EQ(sourceRecords(), std::vector<int>{4});
    model_->removeRow(4);
    // The popup follows the record, not its number, so the row becomes -1 when the record is
    // removed.
    EXPECT_EQ(behaviour_->popup.row(), -1);
    QTest::keyClick(shownMenu(), Qt::Key_Escape); // must not touch the row that went
    QApplication::processEvents();
    EXPECT_EQ(sourceRecords(), std::vector<int>{});
}

} // namespace
