// The list as a screen reader sees it, through Qt's accessibility
// interfaces: one table (details view) or one list (icon and name view) of
// the records, each cell once whatever panes show it.

#include "support/xvfbRerun.h"
#include "ui/lists/modelList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Shows a ModelList with three records in four columns in a window of its own. The tests change
// the view with setView and then ask table() for the accessible child, which may be a different
// one after each change.
class ListAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        list = new ModelList(window.get());
        list->setAccessibleName(QStringLiteral("Tracks"));
        list->setGeometry(0, 0, 600, 400);
        window->resize(600, 400);
        model = new QStandardItemModel(0, 4, window.get());
        model->setHorizontalHeaderLabels({"Icon", "Filename", "Track #", "Type"});
        for (int i = 0; i < 3; ++i)
            model->appendRow(row(QStringLiteral("Track %1.wav").arg(i + 1), i + 1));
        // Column 1 holds the file name. The tests expect it as the name of a record in the icon
        // and name views, and as the cell where the cursor stands in the details view.
        list->setModel(model, 1);
        // The icons are empty and column 0 has no text, which is why the tests expect an empty
        // name for its cells.
        list->setIcons(0, [](const QModelIndex &) { return QIcon(); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    static QList<QStandardItem *> row(const QString &name, int number)
    {
        // The number is set as an int under DisplayRole, not as text, so the expected cell name
        // "1" comes from a conversion. The model takes over the items once the row is appended or
        // inserted.
        auto *track = new QStandardItem;
        track->setData(number, Qt::DisplayRole);
        return {new QStandardItem, new QStandardItem(name), track, new QStandardItem(QStringLiteral("Audio"))};
    }

    void setView(std::uint32_t view, int lastLeftField)
    {
        ContainerInfo info;
        info.attributes = view | CA_DETAILSVIEWTITLES;
        info.lastLeftField = lastLeftField;
        info.splitBar = 150;
        // The mask names the three fields of info that are to be applied; a field whose flag is
        // missing would keep the list's old value.
        list->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        QApplication::processEvents();
    }

    // The one child of the list: the table or list of the shown view.
    QAccessibleInterface *table() const
    {
        QAccessibleInterface *container = QAccessible::queryAccessibleInterface(list);
        // A count other than one gives null, so a list that exposed both of its panes would fail
        // the test instead of having its first child taken for the table.
        if (!container || container->childCount() != 1)
            return nullptr;
        return container->child(0);
    }

    // Every name below the list, with how often it is met.
    static void countNames(QAccessibleInterface *node, std::map<QString, int> &names, int depth = 0)
    {
        // The limit ends the recursion if the tree should ever lead back to itself. A failed
        // ASSERT leaves only this call, so the callers further up go on with their next child.
        ASSERT_LT(depth, 10);
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            ASSERT_NE(child, nullptr);
            // Both directions are checked: a child found at position i must report that position
            // and the same parent, since a screen reader walks the tree up as well as down.
            EXPECT_EQ(node->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), node);
            if (const QString name = child->text(QAccessible::Name); !name.isEmpty())
                ++names[name];
            countNames(child, names, depth + 1);
        }
    }

    // Owns the list and the model too, through Qt's parent and child relation, so the two plain
    // pointers below must not be deleted.
    std::unique_ptr<QWidget> window;
    ModelList *list = nullptr;
    QStandardItemModel *model = nullptr;
};

// Counts the names in two ways and compares the counts: once from the cells and headers of the
// table interface, once by walking the whole tree below the list. A column exposed by both panes
// would be met twice in the walk. In the details view "Audio" is expected three times, "Filename"
// once.
TEST_F(ListAccessibleTest, EachCellOnceInTheShownView)
{
    const QStringList titles = {"Icon", "Filename", "Track #", "Type"};
    const QStringList records = {"Track 1.wav", "Track 2.wav", "Track 3.wav"};
    struct Row {
        const char *what;
        std::uint32_t view;
        // The index of the last column in the left pane: -1 leaves that pane without columns, and
        // 3, the last of the four, leaves none for the right pane.
        int lastLeftField;
    };
    // In one sequence, so each view also follows another.
    const Row rows[] = {
        {"details, split after Filename", CV_DETAIL, 1}, {"icon", CV_ICON, 1},
        {"details, no left pane", CV_DETAIL, -1},        {"name", CV_NAME | CV_FLOW, -1},
        {"details, no right pane", CV_DETAIL, 3},        {"details, split after Icon", CV_DETAIL, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        setView(row.view, row.lastLeftField);
        const bool details = row.view & CV_DETAIL;
        QAccessibleInterface *shown = table();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->object(), list->currentView());
        EXPECT_EQ(shown->role(), details ? QAccessible::Table : QAccessible::List);
        EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Tracks"));
        // The list itself stays nameless because the table inside it carries the name; otherwise
        // "Tracks" would be met twice.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), QString());
        QAccessibleTableInterface *cells = shown->tableInterface();
        ASSERT_NE(cells, nullptr);
        ASSERT_EQ(cells->rowCount(), 3);
        ASSERT_EQ(cells->columnCount(), details ? 4 : 1);

        std::map<QString, int> expected;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < cells->columnCount(); ++c) {
                QAccessibleInterface *cell = cells->cellAt(r, c);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->role(), details ? QAccessible::Cell : QAccessible::ListItem);
                ASSERT_NE(cell->tableCellInterface(), nullptr);
                EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r);
                EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c);
                // The texts by column for record r: no text for the icon, the file name, the
                // number counted from 1, and the type.
                const QStringList texts = {QString(), records[r], QString::number(r + 1), "Audio"};
                EXPECT_EQ(cell->text(QAccessible::Name), details ? texts[c] : records[r]);
                // Empty names are left out here because countNames leaves them out as well.
                if (!cell->text(QAccessible::Name).isEmpty())
                    ++expected[cell->text(QAccessible::Name)];
            }
        }
        if (details) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(cells->columnDescription(c), titles[c]);
                // In the details view the first children of the table are the column headers, so
                // child c is the header of column c, and the cells must refer to that very
                // interface.
                QAccessibleInterface *header = shown->child(c);
                EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
                EXPECT_EQ(header->text(QAccessible::Name), titles[c]);
                EXPECT_EQ(cells->cellAt(0, c)->tableCellInterface()->columnHeaderCells(),
                          QList<QAccessibleInterface *>{header});
                ++expected[titles[c]];
            }
        }
        std::map<QString, int> met;
        countNames(QAccessible::queryAccessibleInterface(list), met);
        // The table's own name, met once at the top of the walk.
        ++expected[QStringLiteral("Tracks")];
        EXPECT_EQ(met, expected);
    }
}

// Follows one cursor and one selection through the table interface while the keyboard focus
// changes panes and the model gains and loses rows.
TEST_F(ListAccessibleTest, SelectionAndTheCursorAreTheCells)
{
    setView(CV_DETAIL, 1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    QAccessibleTableInterface *cells = table()->tableInterface();
    ASSERT_NE(cells, nullptr);

    // The cursor stands on the record's text, not on its icon.
    QTest::keyClick(list->currentView(), Qt::Key_Down);
    // Down moves the cursor from the first record to row 1, and column 1 is the file name.
    EXPECT_EQ(table()->focusChild(), cells->cellAt(1, 1));
    EXPECT_TRUE(cells->cellAt(1, 1)->state().focused);
    EXPECT_FALSE(cells->cellAt(1, 2)->state().focused);
    EXPECT_FALSE(cells->cellAt(0, 1)->state().focused);
    // The left pane with the keyboard stands for the list, all columns still.
    list->leftPane()->setFocus();
    // table() is asked again because the exposed child now stands for the other pane. The focus
    // goes back to the current view below, so that cells again belongs to the shown table.
    ASSERT_EQ(table()->object(), list->leftPane());
    EXPECT_EQ(table()->tableInterface()->columnCount(), 4);
    EXPECT_EQ(table()->focusChild(), table()->tableInterface()->cellAt(1, 1));
    list->currentView()->setFocus();
    ASSERT_EQ(table()->object(), list->currentView());

    // Selection told and made through the table.
    list->setAllSelected(false);
    // Selecting a row adds to the selection, so rows 1 and 2 are both selected afterwards. The
    // selection is emptied first because the cursor key may have selected a row.
    ASSERT_TRUE(cells->selectRow(1));
    ASSERT_TRUE(cells->selectRow(2));
    EXPECT_TRUE(list->isRowSelected(2));
    EXPECT_EQ(cells->selectedRows(), QList<int>({1, 2}));
    EXPECT_TRUE(cells->cellAt(2, 3)->state().selected);
    EXPECT_TRUE(cells->cellAt(2, 3)->tableCellInterface()->isSelected());
    EXPECT_FALSE(cells->cellAt(0, 3)->state().selected);
    ASSERT_TRUE(cells->unselectRow(1));
    EXPECT_EQ(cells->selectedRows(), QList<int>({2}));

    // Removed and inserted records: the table follows, no cell stands for
    // a record that went.
    model->removeRow(0);
    // With two records left, row 2 is out of range and cellAt answers with null.
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Track 2.wav"));
    EXPECT_EQ(cells->cellAt(2, 1), nullptr);
    // The new record goes to the front and pushes "Track 2.wav" from row 0 down to row 1.
    model->insertRow(0, row(QStringLiteral("Track 9.wav"), 9));
    EXPECT_EQ(cells->rowCount(), 3);
    EXPECT_EQ(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Track 9.wav"));
    EXPECT_EQ(cells->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("Track 2.wav"));
}

// What the list told a screen reader, as the bridge would have got it.
struct Told {
    QAccessible::Event type;
    QObject *object;
    // The interface itself, not a copy, so it may be used only while that interface exists.
    QAccessibleInterface *about;
    // Both rows stay -1 for an event that is not a change of the table's model.
    int firstRow = -1;
    int lastRow = -1;
    QAccessibleTableModelChangeEvent::ModelChangeType change{};
};

// The update handler is a plain function and cannot capture anything, so it shares its events with
// the test through this static vector. The events pile up until a test clears them.
std::vector<Told> &told()
{
    static std::vector<Told> events;
    return events;
}

void record(QAccessibleEvent *event)
{
    Told t{event->type(), event->object(), event->accessibleInterface()};
    if (event->type() == QAccessible::TableModelChanged) {
        // The cast is valid because the event's type was checked first.
        const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
        t.firstRow = change->firstRow();
        t.lastRow = change->lastRow();
        t.change = change->modelChangeType();
    }
    told().push_back(t);
}

// Events are made only while a screen reader may listen, which the offscreen
// platform never has: the test runs itself again on Xvfb with an
// accessibility bus of its own.
TEST_F(ListAccessibleTest, ScreenReadersAreToldOfTheCursorTheSelectionAndChanges)
{
    // Off X the test starts itself again and returns, so the checks below run in the inner
    // process. The string is this test's full name and has to change with it.
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("ListAccessibleTest.ScreenReadersAreToldOfTheCursorTheSelectionAndChanges"),
                       true);
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000)) << "no accessibility bus";
    setView(CV_DETAIL, 1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QAccessibleInterface *shown = table();
    ASSERT_NE(shown, nullptr);
    QAccessibleTableInterface *cells = shown->tableInterface();
    told().clear();
    QAccessible::installUpdateHandler(record);
    // Searches from the newest event backwards. The pointer it returns points into the vector, and
    // a further event may move the vector's contents, so use the result before causing another
    // event.
    const auto last = [](QAccessible::Event type) -> const Told * {
        for (auto it = told().rbegin(); it != told().rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    };

    // Focus to the list: the cursored record's text has it, after the table.
    list->setFocus();
    // The focus event may arrive after setFocus has returned, so the test waits for it; the cursor
    // is on the first record then.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return last(QAccessible::Focus) && last(QAccessible::Focus)->about == cells->cellAt(0, 1); }));
    QTest::keyClick(list->currentView(), Qt::Key_Down);
    ASSERT_NE(last(QAccessible::Focus), nullptr);
    EXPECT_EQ(last(QAccessible::Focus)->about, cells->cellAt(1, 1));
    list->setAllSelected(false);
    ASSERT_TRUE(cells->selectRow(2));
    ASSERT_NE(last(QAccessible::SelectionAdd), nullptr);
    EXPECT_EQ(last(QAccessible::SelectionAdd)->about, cells->cellAt(2, 1));
    // Only the shown view tells of the cursor and the selection.
    for (const Told &t : told()) {
        if (t.type == QAccessible::Focus || t.type == QAccessible::SelectionAdd ||
            t.type == QAccessible::SelectionRemove) {
            EXPECT_TRUE(t.about == shown || (t.about && t.about->parent() == shown)) << t.type;
        }
    }

    told().clear();
    // Three records become five, with the new ones at rows 1 and 2; removing row 3 afterwards
    // leaves four. The pointer to the insertion event is read before that removal adds another
    // event.
    model->insertRows(1, 2); // two rows at once
    const Told *inserted = last(QAccessible::TableModelChanged);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->object, list->currentView());
    EXPECT_EQ(inserted->change, QAccessibleTableModelChangeEvent::RowsInserted);
    EXPECT_EQ(inserted->firstRow, 1);
    EXPECT_EQ(inserted->lastRow, 2);
    model->removeRow(3);
    ASSERT_NE(last(QAccessible::TableModelChanged), nullptr);
    EXPECT_EQ(last(QAccessible::TableModelChanged)->change, QAccessibleTableModelChangeEvent::RowsRemoved);
    EXPECT_EQ(cells->rowCount(), 4);

    // Another view: the list tells its child changed.
    told().clear();
    setView(CV_ICON, 1);
    ASSERT_NE(last(QAccessible::ObjectReorder), nullptr);
    EXPECT_EQ(table()->role(), QAccessible::List);
    // Takes the handler away so that later events, such as those from closing the window, are no
    // longer recorded.
    QAccessible::installUpdateHandler(nullptr);
}

} // namespace
