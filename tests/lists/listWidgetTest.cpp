/*
 * Drives a ListWidget through its own calls and through mouse, key and drag events, and checks
 * that both ways agree about records, emphasis, views and edits. The fixture places the list on a
 * page and attaches a Recorder, which notes what the signals and filters tell and answers the
 * filters from two flags. A test adds records, acts, lets the event loop run where the views
 * follow later, and then reads the list or the Recorder. Another group of tests covers the stored
 * form of the view settings.
 */
#include "ui/lists/listWidget.h"
#include "core/profile.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragMoveEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The typed data that the tests attach to a record. The number lets a test recognise a record by
// its place of insertion, and name backs the editable Title column.
struct Fields {
    int number;
    // Room for 15 bytes of UTF-8 and the terminating zero.
    char name[16];
};

// What the list told: its signals, and the questions its hooks were asked.
enum Told { ContextMenu, EditAsked, EditEnded, DragOver, Dropped };

// One entry for any of the five events. Members that do not apply get a fixed filler: column -1,
// empty text, stored false, no mime data, a default point.
struct Notification {
    Told what;
    // Null when the pointer was over the background. The record is not owned, and the tests
    // compare it by address.
    const ListRecord *record;
    int column;
    QString text;
    // Set from the signal for EditEnded; the other kinds leave it false.
    bool stored;
    const QMimeData *mime;
    QPoint position;
};

// Stands in for a page: records everything the list tells and answers edits
// and drags as told.
class Recorder final {
public:
    void attach(ListWidget *list)
    {
        // The list is also the context object of the connections, so they end when the list goes.
        QObject::connect(list, &ListWidget::contextMenuRequested, list, [this](ListRecord *record, const QPoint &at) {
            seen.push_back({ContextMenu, record, -1, {}, false, nullptr, at});
        });
        QObject::connect(list, &ListWidget::editEnded, list,
                         [this](ListRecord *record, int column, const QString &text, bool stored) {
                             seen.push_back({EditEnded, record, column, text, stored, nullptr, {}});
                         });
        QObject::connect(list, &ListWidget::dropped, list,
                         [this](const QMimeData *mime, ListRecord *record, const QPoint &at) {
                             seen.push_back({Dropped, record, -1, {}, false, mime, at});
                         });
        // The filter receives the new text and its answer decides whether the text is stored. The
        // question is noted before the answer, so refused edits show up in seen too.
        list->setEditFilter([this](const ListRecord &record, int column, const QString &text, std::size_t) {
            seen.push_back({EditAsked, &record, column, text, false, nullptr, {}});
            return allowEdit;
        });
        // Accepts a drag only over the background, and only while acceptDrag is set. With
        // acceptDrag true, a drag over a record is still refused.
        list->setDropFilter([this](const QMimeData *mime, const ListRecord *record) {
            seen.push_back({DragOver, record, -1, {}, false, mime, {}});
            return acceptDrag && !record;
        });
    }

    // The kinds alone, in the order they came. Tests compare the whole sequence, so one
    // notification too many fails as well as a missing one.
    std::vector<Told> codes() const
    {
        std::vector<Told> result;
        for (const Notification &n : seen)
            result.push_back(n.what);
        return result;
    }

    // Both answers start as a refusal; a test that wants something stored or accepted has to set
    // the flag first.
    bool allowEdit = false;
    bool acceptDrag = false;
    std::vector<Notification> seen;
};

// Enter the keys into the open editor and press Return; the editor
// commits on the next pass of the event loop.
void typeIntoEditor(const QString &text)
{
    // Relies on openEdit having given the focus to the editor. If it has not, the ASSERT leaves
    // just this helper and the calling test goes on.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the typed keys replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Puts a list of 600 by 400 pixels on a visible page with a Recorder attached before any test
// acts. Tests that need columns call useDetailsColumns themselves.
class ListWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<PageDialog>(300);
        list = new ListWidget(page.get());
        setControlId(list, 32776);
        proc = std::make_unique<Recorder>();
        proc->attach(list);
        list->setGeometry(0, 0, 600, 400);
        page->resize(600, 400);
        page->show();
        // Positions and visibility are read from the real widgets later, so the window has to be
        // on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Records "r0".."r(n-1)" carrying Fields{i}, at the end.
    std::vector<ListRecord *> addRecords(int n, const QString &prefix = "r")
    {
        // The records belong to this container until insertRecords takes them over. The plain
        // pointers are collected before the move and stay usable, since moving changes the owner
        // and not the records' addresses.
        ListRecords records = ListWidget::allocateRecords<Fields>(std::size_t(n));
        std::vector<ListRecord *> result;
        for (int i = 0; i < n; ++i) {
            records[std::size_t(i)]->text = prefix + QString::number(i);
            records[std::size_t(i)]->fields<Fields>()->number = i;
            result.push_back(records[std::size_t(i)].get());
        }
        list->insertRecords(std::move(records));
        return result;
    }

    QStringList texts() const
    {
        QStringList result;
        // Walks with the list's own calls, where null marks the end, so the result is the order
        // the list reports and not the order of insertion.
        for (ListRecord *r = list->firstRecord(); r; r = list->nextRecord(r))
            result << r->text;
        return result;
    }

    void useDetailsColumns()
    {
        // The tests refer to these columns by number: 0 Icon, 1 Filename, 2 Track #, 3 Title, 4
        // Type. Changing the order here changes what those numbers mean, for example in the edit
        // cases and in the header test.
        std::vector<ListColumn> columns;
        columns.push_back(ListColumn::iconColumn("Icon"));
        columns.push_back(ListColumn::textColumn("Filename"));
        columns.push_back(
            ListColumn::field<Fields>("Track #", ListColumn::Kind::Number, [](const Fields &f) { return f.number; }));
        columns.push_back(ListColumn::editableField<Fields>(
            "Title", [](const Fields &f) { return QString::fromUtf8(f.name); },
            [](Fields &f, const QString &text) {
                // Copies at most 15 bytes. strncpy writes no terminator when the text fills that
                // space, so the next line sets the last byte itself; a longer title is cut.
                std::strncpy(f.name, text.toUtf8().constData(), sizeof f.name - 1);
                f.name[sizeof f.name - 1] = '\0';
            }));
        columns.push_back(ListColumn::field<Fields>("Type", ListColumn::Kind::Text,
                                                    [](const Fields &) { return QStringLiteral("Audio"); }));
        list->setColumns(std::move(columns));
        ContainerInfo info;
        info.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
        // Icon and Filename go to the left pane and the other three columns to the right one, with
        // the split bar at 100 pixels.
        info.lastLeftField = 1;
        info.splitBar = 100;
        list->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        // Lets the pending layout happen, so that pane widths and text rectangles can be read
        // right after this call.
        QApplication::processEvents();
    }

    // Asked anew at each use, because changing the view may put another widget in its place.
    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(list->currentView()); }

    // A click on the viewport under a point of the list.
    void click(const QPoint &inList, Qt::KeyboardModifiers modifiers = {})
    {
        // childAt finds the innermost widget at that point. The click goes straight to it, so the
        // point is converted from the list's coordinates to that widget's own.
        QWidget *target = list->childAt(inList);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(list, inList));
    }

    QPoint textCentre(ListRecord *record) const { return list->recordTextRect(record).center(); }

    // The list is a child of the page and is deleted with it; the plain pointer below does not own
    // it.
    std::unique_ptr<PageDialog> page;
    std::unique_ptr<Recorder> proc;
    ListWidget *list = nullptr;
};

// --- records and order ---------------------------------------------------------

TEST_F(ListWidgetTest, InsertWalkAndRemoveKeepItemOrder)
{
    // Builds front, r0, a, b, r1, r2 out of three insertions, then removes records singly, as a
    // group and altogether. Walks in both directions and the index lookups must agree at each
    // stage.
    auto r = addRecords(3); // r0 r1 r2
    ListRecords two = ListWidget::allocateRecords(2);
    two[0]->text = "a";
    two[1]->text = "b";
    // The call returns the first of the inserted records, here a. It stands at index 2 later, once
    // "front" has been put before r0.
    ListRecord *a = list->insertRecordsAfter(r[0], std::move(two));
    ASSERT_NE(a, nullptr);
    auto front = std::make_unique<ListRecord>();
    front->text = "front";
    ListRecords one;
    one.push_back(std::move(front));
    // Null as the record to insert after means the front of the list.
    list->insertRecordsAfter(nullptr, std::move(one));
    EXPECT_EQ(texts(), QStringList({"front", "r0", "a", "b", "r1", "r2"}));

    // Prepending while walking backwards turns the order round again, so the result can be
    // compared with the forward walk.
    QStringList backwards;
    for (ListRecord *x = list->lastRecord(); x; x = list->previousRecord(x))
        backwards.prepend(x->text);
    EXPECT_EQ(backwards, texts());
    EXPECT_EQ(list->indexOf(a), 2);
    EXPECT_EQ(list->recordAt(4), r[1]);

    ListRecord *b = list->nextRecord(a);
    // The group is deliberately out of list order and has gaps between its members: r2 at 5, a at
    // 2, front at 0.
    ListRecord *several[] = {r[2], a, list->firstRecord()};
    list->removeRecords(several);
    EXPECT_EQ(texts(), QStringList({"r0", "b", "r1"}));
    list->removeRecord(b);
    EXPECT_EQ(texts(), QStringList({"r0", "r1"}));
    EXPECT_EQ(list->indexOf(r[1]), 1);

    list->removeAllRecords();
    EXPECT_EQ(list->recordCount(), 0);
    EXPECT_EQ(list->firstRecord(), nullptr);
}

TEST_F(ListWidgetTest, RecordsOfAnotherListAreLeftAlone)
{
    // A record that belongs to another list is treated as unknown: removal does nothing, lookups
    // give null or 0, and an insertion after it fails. The record has to stay alive in the other
    // list, because the test still passes its pointer afterwards.
    auto mine = addRecords(2);
    ListWidget other(page.get());
    ListRecords records = ListWidget::allocateRecords(1);
    ListRecord *foreign = records[0].get();
    other.insertRecords(std::move(records));

    list->removeRecord(foreign);
    EXPECT_EQ(other.recordCount(), 1);
    EXPECT_EQ(list->nextRecord(foreign), nullptr);
    // Null reports the failed insertion, and the count of 2 below shows that nothing was put at
    // the end or the front instead.
    EXPECT_EQ(list->insertRecordsAfter(foreign, ListWidget::allocateRecords(1)), nullptr);
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(list->emphasis(foreign), 0);
}

TEST_F(ListWidgetTest, FieldsAreZeroedAndTyped)
{
    ListRecords records = ListWidget::allocateRecords<Fields>(3);
    for (auto &r : records) {
        Fields *f = r->fields<Fields>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->number, 0);
        EXPECT_EQ(f->name[0], '\0');
        // Asking with a type other than the one the records were allocated with gives null, so a
        // mismatch cannot read the bytes as something else. Records allocated without a type have
        // no fields at all.
        EXPECT_EQ(r->fields<int>(), nullptr);
        EXPECT_TRUE(r->text.isEmpty());
    }
    EXPECT_EQ(ListWidget::allocateRecords(1)[0]->fields<Fields>(), nullptr);
}

TEST_F(ListWidgetTest, TenThousandRecordsInsertedAndWalked)
{
    useDetailsColumns();
    addRecords(10000);
    int count = 0;
    int expected = 0;
    for (ListRecord *r = list->firstRecord(); r; r = list->nextRecord(r)) {
        EXPECT_EQ(r->fields<Fields>()->number, expected++);
        ++count;
    }
    EXPECT_EQ(count, 10000);
    // Null in place of a record applies the selection to the whole list at once.
    list->setEmphasis(nullptr, CRA_SELECTED, true);
    // The page's way to remove the selection: take the first selected, again.
    int removed = 0;
    // The search starts from null on each round because the record just found is removed and can
    // no longer serve as a starting point.
    while (ListRecord *r = list->nextRecordWithEmphasis(nullptr, CRA_SELECTED)) {
        list->removeRecord(r);
        // Stops the loop if removal should leave records behind; removed is then 10001 and the
        // check below fails instead of the test hanging.
        if (++removed > 10000)
            break;
    }
    EXPECT_EQ(removed, 10000);
    EXPECT_EQ(list->recordCount(), 0);
}

// --- emphasis ------------------------------------------------------------------

TEST_F(ListWidgetTest, EmphasisQueriesFollowTheSelection)
{
    // The marks overlap on purpose: r1 and r3 are selected, r4 is selected and source, r5 is
    // source only, and r3 also has the cursor.
    auto r = addRecords(6);
    list->setEmphasis(r[1], CRA_SELECTED, true);
    list->setEmphasis(r[3], CRA_SELECTED, true);
    list->setEmphasis(r[4], CRA_SELECTED | CRA_SOURCE, true);
    list->setEmphasis(r[5], CRA_SOURCE, true);
    list->setEmphasis(r[3], CRA_CURSORED, true);

    // Collects the records that nextRecordWithEmphasis finds, going on from the last one. Several
    // flags must be present together, so asking for CRA_SELECTED | CRA_SOURCE finds r4 and neither
    // r1 nor r5.
    auto walk = [&](int emphasis) {
        std::vector<ListRecord *> found;
        for (ListRecord *x = list->nextRecordWithEmphasis(nullptr, emphasis); x;
             x = list->nextRecordWithEmphasis(x, emphasis))
            found.push_back(x);
        return found;
    };
    EXPECT_EQ(walk(CRA_SELECTED), (std::vector<ListRecord *>{r[1], r[3], r[4]}));
    EXPECT_EQ(walk(CRA_SOURCE), (std::vector<ListRecord *>{r[4], r[5]}));
    EXPECT_EQ(walk(CRA_SELECTED | CRA_SOURCE), (std::vector<ListRecord *>{r[4]}));
    EXPECT_EQ(walk(CRA_CURSORED), (std::vector<ListRecord *>{r[3]}));
    EXPECT_EQ(list->emphasis(r[3]), CRA_SELECTED | CRA_CURSORED);
    EXPECT_EQ(list->emphasis(r[0]), 0);

    // The view's selection is the same truth.
    auto *selection = view()->selectionModel();
    // Setting the cursor on r3 changed the current row without touching the three selected rows.
    EXPECT_EQ(selection->selectedRows().size(), 3);
    EXPECT_EQ(selection->currentIndex().row(), 3);

    list->setEmphasis(r[3], CRA_SELECTED, false);
    EXPECT_EQ(walk(CRA_SELECTED), (std::vector<ListRecord *>{r[1], r[4]}));
    list->setEmphasis(nullptr, CRA_SELECTED, true);
    EXPECT_EQ(walk(CRA_SELECTED).size(), 6u);
    // Null works in both directions, for selecting everything and for clearing it.
    list->setEmphasis(nullptr, CRA_SELECTED, false);
    EXPECT_TRUE(walk(CRA_SELECTED).empty());

    // Removing a selected record keeps the others' emphasis in step.
    list->setEmphasis(r[2], CRA_SELECTED, true);
    list->setEmphasis(r[4], CRA_SELECTED, true);
    // The record r4 moves up from row 4 to row 3 here, and its selection has to move with it.
    list->removeRecord(r[2]);
    EXPECT_EQ(walk(CRA_SELECTED), (std::vector<ListRecord *>{r[4]}));
}

TEST_F(ListWidgetTest, SelectingWithMouseAndKeyboardIsSeenAsEmphasis)
{
    // The opposite direction to the test above: the user acts on the view and the emphasis calls
    // must report it.
    useDetailsColumns();
    auto r = addRecords(5);
    click(textCentre(r[1]));
    // Ctrl adds r3 to the selection and takes the cursor there, so r1 keeps its selection but
    // loses the cursor.
    click(textCentre(r[3]), Qt::ControlModifier);
    EXPECT_EQ(list->emphasis(r[1]), CRA_SELECTED);
    EXPECT_EQ(list->emphasis(r[3]), CRA_SELECTED | CRA_CURSORED);
    // Shift+Down extends the selection from r3 to r4. The key goes to the widget that the clicks
    // gave the focus to.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->nextRecordWithEmphasis(nullptr, CRA_CURSORED), r[4]);
    EXPECT_TRUE(list->emphasis(r[4]) & CRA_SELECTED);
}

// A scattered selection of many records made record by record: seen at
// once through the emphasis, by the views after the event loop, and kept
// whole when the user clicks or a record goes before that.
TEST_F(ListWidgetTest, ScatteredSelectionOfManyRecordsIsOneSelection)
{
    useDetailsColumns();
    auto r = addRecords(200);
    QApplication::processEvents();
    // Selects rows 0, 3, 6 and so on to 198, which is 67 separate rows, with one call for each.
    const auto selectEveryThird = [&] {
        for (int i = 0; i < 200; i += 3)
            list->setEmphasis(r[std::size_t(i)], CRA_SELECTED, true);
    };
    const auto selectedTexts = [this] {
        QStringList texts;
        for (ListRecord *s = list->nextRecordWithEmphasis(nullptr, CRA_SELECTED); s;
             s = list->nextRecordWithEmphasis(s, CRA_SELECTED))
            texts << s->text;
        return texts;
    };
    // Reads the selection from the view's side. The rows are sorted because selectedRows promises
    // no order.
    const auto viewRows = [this] {
        QList<int> rows;
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    QStringList expected;
    QList<int> expectedRows;
    for (int i = 0; i < 200; i += 3) {
        expected << QStringLiteral("r%1").arg(i);
        expectedRows << i;
    }

    selectEveryThird();
    // Read before the event loop runs: the emphasis has to be right at once, while the view's rows
    // are compared only after processEvents.
    EXPECT_EQ(selectedTexts(), expected);
    EXPECT_TRUE(list->emphasis(r[198]) & CRA_SELECTED);
    EXPECT_FALSE(list->emphasis(r[199]) & CRA_SELECTED);
    QApplication::processEvents();
    EXPECT_EQ(viewRows(), expectedRows);

    // Deselected record by record, then a Ctrl+click before the event loop
    // came round: the click adds to the whole selection.
    for (int i = 0; i < 100; i += 3)
        list->setEmphasis(r[std::size_t(i)], CRA_SELECTED, false);
    // Rows 0 to 99 have just been deselected, which leaves 102, 105 and so on to 198. If the click
    // worked on a view that had not caught up, the old rows would come back or the remaining ones
    // would be lost; the result must be r1 and the rows from 102.
    click(textCentre(r[1]), Qt::ControlModifier);
    expected.clear();
    expectedRows.clear();
    expected << QStringLiteral("r1");
    expectedRows << 1;
    for (int i = 102; i < 200; i += 3) {
        expected << QStringLiteral("r%1").arg(i);
        expectedRows << i;
    }
    EXPECT_EQ(selectedTexts(), expected);
    EXPECT_EQ(viewRows(), expectedRows);

    // Selected again and a record removed before the event loop: the others
    // keep their emphasis.
    list->setEmphasis(nullptr, CRA_SELECTED, false);
    selectEveryThird();
    // Removing row 0 while the selection is still pending moves every later record up by one, so
    // r3 is expected at row 2 and in general ri at row i - 1.
    list->removeRecord(r[0]);
    QStringList afterRemoval;
    QList<int> rowsAfterRemoval;
    for (int i = 3; i < 200; i += 3) {
        afterRemoval << QStringLiteral("r%1").arg(i);
        rowsAfterRemoval << i - 1;
    }
    // Checked on both sides of the event loop, because the delayed update of the views must not
    // bring back rows counted from before the removal.
    EXPECT_EQ(selectedTexts(), afterRemoval);
    QApplication::processEvents();
    EXPECT_EQ(selectedTexts(), afterRemoval);
    EXPECT_EQ(viewRows(), rowsAfterRemoval);
}

// Compares pictures of the list: marking must change them, and taking the mark away must restore
// them exactly. It is done in the icon view and in the details view, on the same list, which is
// why each round starts by removing all records.
TEST_F(ListWidgetTest, SourceEmphasisIsDrawnOnRecordsAndOnTheList)
{
    for (std::uint32_t attributes : {std::uint32_t(CV_ICON), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        list->removeAllRecords();
        useDetailsColumns();
        list->setViewAttributes(attributes);
        auto r = addRecords(3);
        QApplication::processEvents();
        const QImage plain = list->grab().toImage();

        list->setEmphasis(r[1], CRA_SOURCE, true);
        QApplication::processEvents();
        const QImage marked = list->grab().toImage();
        EXPECT_NE(marked, plain);
        list->setEmphasis(r[1], CRA_SOURCE, false);
        QApplication::processEvents();
        EXPECT_EQ(list->grab().toImage(), plain);

        EXPECT_FALSE(list->hasListSourceEmphasis());
        // For CRA_SOURCE, null means the list as a whole and not all of its records, unlike
        // CRA_SELECTED. The search below therefore finds no record with the mark.
        list->setEmphasis(nullptr, CRA_SOURCE, true);
        EXPECT_TRUE(list->hasListSourceEmphasis());
        EXPECT_EQ(list->nextRecordWithEmphasis(nullptr, CRA_SOURCE), nullptr); // the list, not its records
        QApplication::processEvents();
        const QImage whole = list->grab().toImage();
        EXPECT_NE(whole, plain);
        EXPECT_NE(whole.pixel(1, list->height() / 2), plain.pixel(1, list->height() / 2)); // the outline's left edge
        list->setEmphasis(nullptr, CRA_SOURCE, false);
        EXPECT_FALSE(list->hasListSourceEmphasis());
        QApplication::processEvents();
        EXPECT_EQ(list->grab().toImage(), plain);
    }
}

// --- views and the settings record ---------------------------------------------

struct ViewCase {
    // One combination of view flags and what the widgets must look like with it. The members mode
    // and wrapping are read for the icon and name views, titles for the details view.
    std::uint32_t attributes;
    bool details;
    QListView::ViewMode mode;
    bool wrapping;
    bool titles;
    // Whether the icons must have the style's small size.
    bool mini;
};

class ListViewTest : public ListWidgetTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ListViewTest, AttributesChooseTheView)
{
    const ViewCase c = GetParam();
    useDetailsColumns();
    addRecords(3);
    list->setViewAttributes(c.attributes);
    // Changing the view must return the same flags and leave the split between the panes alone.
    EXPECT_EQ(list->viewAttributes(), c.attributes);
    EXPECT_EQ(list->containerInfo().lastLeftField, 1);
    const int small = list->style()->pixelMetric(QStyle::PM_SmallIconSize);
    if (c.details) {
        auto *left = qobject_cast<QTreeView *>(list->leftDetailsPane());
        auto *right = qobject_cast<QTreeView *>(list->rightDetailsPane());
        ASSERT_TRUE(left && right);
        EXPECT_EQ(list->currentView(), right);
        EXPECT_TRUE(left->isVisible());
        // The two panes share one selection model, which is what makes a record selected in one
        // appear selected in the other.
        EXPECT_EQ(left->selectionModel(), right->selectionModel());
        EXPECT_EQ(left->header()->isHidden(), !c.titles);
        // Icon and Filename on the left, the rest on the right.
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(left->isColumnHidden(col), col > 1) << col;
            EXPECT_EQ(right->isColumnHidden(col), col <= 1) << col;
        }
        // Compares two truth values, so it also fails when icons are small although the case did
        // not ask for it.
        EXPECT_EQ(left->iconSize().width() == small, c.mini);
    } else {
        auto *items = qobject_cast<QListView *>(list->currentView());
        ASSERT_NE(items, nullptr);
        EXPECT_TRUE(items->isVisible());
        EXPECT_EQ(items->viewMode(), c.mode);
        EXPECT_EQ(items->isWrapping(), c.wrapping);
        EXPECT_EQ(items->iconSize().width() == small, c.mini);
    }
}

// The icon view is expected to wrap without CV_FLOW, while the name view wraps only with it. The
// last details case has no CA_DETAILSVIEWTITLES, so its header must be hidden.
INSTANTIATE_TEST_SUITE_P(Views, ListViewTest,
                         ::testing::Values(ViewCase{CV_ICON, false, QListView::IconMode, true, false, false},
                                           ViewCase{CV_ICON | CV_MINI, false, QListView::IconMode, true, false, true},
                                           ViewCase{CV_NAME | CV_FLOW, false, QListView::ListMode, true, false, false},
                                           ViewCase{CV_NAME, false, QListView::ListMode, false, false, false},
                                           ViewCase{CV_NAME | CV_FLOW | CV_MINI, false, QListView::ListMode, true,
                                                    false, true},
                                           ViewCase{CV_DETAIL | CA_DETAILSVIEWTITLES, true, {}, false, true, false},
                                           ViewCase{CV_DETAIL | CV_MINI, true, {}, false, false, true}));

TEST_F(ListWidgetTest, SplitBarAndInfoRoundTrip)
{
    useDetailsColumns();
    auto *splitter = list->leftDetailsPane()->parentWidget();
    ASSERT_TRUE(qobject_cast<QSplitter *>(splitter));
    // The pane is exactly as wide as the split bar here because there are no names in the list
    // that would need more room.
    EXPECT_EQ(list->leftDetailsPane()->width(), 100);

    ContainerInfo info = list->containerInfo();
    info.splitBar = 160;
    info.attributes = CV_DETAIL | CV_MINI;
    ListWidget other(page.get());
    // The mask leaves out CMA_PFIELDINFOLAST, so the 1 in info is ignored and the second list
    // keeps its -1.
    other.setContainerInfo(info, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
    EXPECT_EQ(other.containerInfo().attributes, info.attributes);
    EXPECT_EQ(other.containerInfo().splitBar, 160);
    EXPECT_EQ(other.containerInfo().lastLeftField, -1); // not in the mask

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QUENDRIL.INI"));
    {
        Profile profile(file);
        writeContainerInfo(profile, "WAV", list->containerInfo());
    }
    ContainerInfo back;
    ASSERT_TRUE(readContainerInfo(Profile(file), "WAV", back));
    EXPECT_EQ(back, list->containerInfo());
}

// Every column of the details view is resized by its header, the left
// pane's last one by the split bar; an icon column starts wide enough for
// its icons.
TEST_F(ListWidgetTest, EveryDetailsColumnIsResizedByItsHeader)
{
    useDetailsColumns();
    addRecords(2);
    QApplication::processEvents();
    auto *left = qobject_cast<QTreeView *>(list->leftDetailsPane());
    auto *right = qobject_cast<QTreeView *>(list->rightDetailsPane());
    ASSERT_TRUE(left && right);
    const int columns = int(list->columns().size());
    for (QTreeView *pane : {left, right}) {
        for (int c = 0; c < columns; ++c) {
            // A hidden column belongs to the other pane and is checked there.
            if (pane->isColumnHidden(c))
                continue;
            // The last column on the left stretches to the pane's edge, so moving the split bar is
            // what changes its width; the other columns can be dragged in the header.
            const bool splitBar = pane == left && c == list->containerInfo().lastLeftField;
            EXPECT_EQ(pane->header()->sectionResizeMode(c),
                      splitBar ? QHeaderView::Stretch : QHeaderView::Interactive)
                << c;
        }
    }
    EXPECT_GE(left->header()->sectionSize(0), left->iconSize().width());
    right->header()->resizeSection(3, 220);
    QApplication::processEvents();
    // Read after the event loop, so a later layout pass that put the old width back would be
    // noticed.
    EXPECT_EQ(right->header()->sectionSize(3), 220);
}

// Until the user moves the split bar, the left pane grows with the list to
// show long names whole, up to half the list; a bar the user drags stays
// where it was put, and is what the profile keeps.
TEST_F(ListWidgetTest, LeftPaneFitsTheNamesUntilTheUserMovesTheSplitBar)
{
    useDetailsColumns();
    addRecords(3, QStringLiteral("a rather long name of a record that needs room "));
    QApplication::processEvents();
    QWidget *left = list->leftDetailsPane();
    auto *splitter = qobject_cast<QSplitter *>(left->parentWidget());
    ASSERT_NE(splitter, nullptr);
    // The width of one name in pixels; the three names differ only in their last digit. The list's
    // sizes below are multiples of it, so the test does not depend on the font.
    const int wanted = left->fontMetrics().horizontalAdvance(list->recordAt(0)->text);
    // Half of four times the width is twice the name, enough to show it whole next to its icon.
    list->resize(4 * wanted, list->height());
    QApplication::processEvents();
    EXPECT_GT(left->width(), wanted);
    EXPECT_LE(left->width(), list->width() / 2);
    // Half of this width is less than the name needs, so the limit of half the list decides.
    list->resize(wanted, list->height());
    QApplication::processEvents();
    EXPECT_LE(left->width(), list->width() / 2);
    EXPECT_GE(left->width(), 100); // never below the split bar

    // The user drags the bar to 150 pixels.
    list->resize(4 * wanted, list->height());
    QApplication::processEvents();
    // QSplitter numbers a handle after the widget to its right, so handle 1 is the bar between the
    // two panes and handle 0 is not in use.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The offset is negative when the pane is wider than 150 pixels, which drags the bar to the
    // left. For the release it is worked out again, since the handle moves with the bar: once the
    // pane is 150 wide the offset is 0 and the button is released on the grip.
    QTest::mouseMove(handle, grip + QPoint(150 - left->width(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(150 - left->width(), 0));
    QApplication::processEvents();
    EXPECT_EQ(list->containerInfo().splitBar, 150);
    // Both a new list width and a longer name would make a fitted pane change; after the drag
    // neither may.
    list->resize(3 * wanted, list->height());
    addRecords(1, QStringLiteral("an even longer name of a record that would need more room still "));
    QApplication::processEvents();
    EXPECT_EQ(left->width(), 150);
}

// The record as earlier versions stored it: little-endian words, 0 the size,
// 8 the last left column + 1, 20 the view attributes, 88 the split bar.
QByteArray legacyRecord(std::uint32_t attributes, std::uint32_t lastLeftPlusOne, std::uint32_t splitBar)
{
    // Starts from 92 zero bytes, so words that are not set read as 0. The split bar at 88 is the
    // last word, as 88 + 4 = 92. Storing the column plus one lets 0 stand for no left column.
    QByteArray bytes(92, '\0');
    // The type is given because the literal would otherwise be written as an int and not as the
    // unsigned word used for the others.
    qToLittleEndian<std::uint32_t>(92, bytes.data());
    qToLittleEndian(lastLeftPlusOne, bytes.data() + 8);
    qToLittleEndian(attributes, bytes.data() + 20);
    qToLittleEndian(splitBar, bytes.data() + 88);
    return bytes;
}

TEST(ContainerInfoTest, NinetyTwoByteRecordOfEarlierVersionsIsReadAndOtherSizesAreRejected)
{
    const QByteArray bytes = legacyRecord(CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES, 2, 100);
    const auto info = ContainerInfo::fromBytes(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->attributes, CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES);
    // The stored 2 is the column plus one, so it comes back as column 1.
    EXPECT_EQ(info->lastLeftField, 1);
    EXPECT_EQ(info->splitBar, 100);

    // Tries sizes just beside 92, its double, and very short ones. From 4 bytes on, the first word
    // still says 92, so the rejection has to come from the real length of the array.
    for (int size : {0, 4, 91, 93, 184}) {
        QByteArray wrong = bytes;
        wrong.resize(size, '\0');
        EXPECT_FALSE(ContainerInfo::fromBytes(wrong)) << size;
    }
    // A zeroed record is no split, no attributes; damaged numbers are no split.
    const auto zero = ContainerInfo::fromBytes(QByteArray(92, '\0'));
    ASSERT_TRUE(zero);
    // The first word of this record is 0 and not 92, and the record is still accepted because its
    // length is right. The zero at offset 8 becomes column 0 - 1 = -1.
    EXPECT_EQ(zero->attributes, 0u);
    EXPECT_EQ(zero->lastLeftField, -1);
    const auto damaged = ContainerInfo::fromBytes(legacyRecord(CV_ICON, 0x10000, 0x80000000));
    ASSERT_TRUE(damaged);
    // Values too large to be a column or a split position fall back to -1 and 0 instead of making
    // the whole record unreadable.
    EXPECT_EQ(damaged->lastLeftField, -1);
    EXPECT_EQ(damaged->splitBar, 0);
}

// Every view the menus can choose is stored by name and comes back whole.
TEST(ContainerInfoTest, NamedKeysKeepEveryViewTheMenusChoose)
{
    // The first row spells out all six keys in file order; the others name the single line that
    // matters for their flags, and the comparison at the end covers the rest.
    const struct {
        std::uint32_t attributes;
        const char *lines; // the keys as the file shows them, in its order
    } rows[] = {
        {CV_ICON, "ContainerInfo\\DetailsTitles=false\nContainerInfo\\Flowed=false\nContainerInfo\\LastLeftField=1\n"
                  "ContainerInfo\\MiniIcons=false\nContainerInfo\\SplitBar=120\nContainerInfo\\View=icon\n"},
        {CV_NAME | CV_FLOW | CV_MINI, "ContainerInfo\\Flowed=true\n"},
        {CV_DETAIL | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=details\n"},
        {CV_DETAIL | CA_DETAILSVIEWTITLES | CV_MINI | CV_FLOW, "ContainerInfo\\DetailsTitles=true\n"},
        {CV_ICON | CV_FLOW | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=icon\n"},
        {CV_NAME | CV_FLOW | CV_MINI | CA_DETAILSVIEWTITLES, "ContainerInfo\\View=name\n"},
    };
    for (const auto &row : rows) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("QUENDRIL.INI"));
        ContainerInfo info;
        info.attributes = row.attributes;
        info.lastLeftField = 1;
        info.splitBar = 120;
        {
            // The profile is closed at the end of this block, before the file is opened for
            // reading.
            Profile profile(file);
            writeContainerInfo(profile, "CD", info);
        }
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        EXPECT_TRUE(text.contains(row.lines)) << text.constData();
        // QSettings writes values such as byte arrays in a form that starts with "@", so the
        // absence of that sign shows that the keys are stored as plain text.
        EXPECT_FALSE(text.contains("@")) << text.constData();
        ContainerInfo back;
        // back starts with default values, so it can equal info only if the stored keys supplied
        // the differences.
        ASSERT_TRUE(readContainerInfo(Profile(file), "CD", back));
        EXPECT_EQ(back, info) << std::hex << row.attributes;
    }
}

// A key that is missing, of another type or out of range keeps the list's
// own value; the record of earlier versions counts only without named keys,
// and the next write drops it.
TEST(ContainerInfoTest, EachKeyIsCheckedAndTheOldRecordGivesWay)
{
    // One file passes through several stages: empty, an old record, an old record of the wrong
    // length, a mixture of old and named keys, and a fresh write. The info is set back to start
    // before reads that must not depend on the previous stage.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QUENDRIL.INI"));
    ContainerInfo start;
    start.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
    start.lastLeftField = 1;
    start.splitBar = 100;

    ContainerInfo info = start;
    EXPECT_FALSE(readContainerInfo(Profile(file), "WAV", info)) << "nothing stored";
    // A read that finds nothing usable reports false and leaves the caller's values as they were.
    EXPECT_EQ(info, start);

    {
        // Written through QSettings directly, because Profile's own writing uses the named keys.
        // Closing the block writes the file before it is read again.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), legacyRecord(CV_NAME | CV_MINI, 3, 180));
    }
    ASSERT_TRUE(readContainerInfo(Profile(file), "WAV", info));
    // The old record replaces the flags completely; the details view from start is gone. The
    // stored 3 becomes column 2.
    EXPECT_EQ(info.attributes, CV_NAME | CV_MINI);
    EXPECT_EQ(info.lastLeftField, 2);
    EXPECT_EQ(info.splitBar, 180);

    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), QByteArray(91, '\4'));
    }
    info = start;
    EXPECT_FALSE(readContainerInfo(Profile(file), "WAV", info)) << "a record of another size";
    EXPECT_EQ(info, start);

    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("WAV/ContainerInfo"), legacyRecord(CV_NAME | CV_MINI, 3, 180));
        // Of the named keys, Flowed alone is valid: "sideways" is no view, "yes" is not taken as a
        // boolean, 40000 is out of range and "first" is no number. Each bad key falls back to
        // start by itself. The old record would have given CV_NAME, CV_MINI and 180, so its
        // influence would be visible.
        ini.setValue(QStringLiteral("WAV/ContainerInfo/View"), QStringLiteral("sideways"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/MiniIcons"), QStringLiteral("yes"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/Flowed"), QStringLiteral("true"));
        ini.setValue(QStringLiteral("WAV/ContainerInfo/SplitBar"), 40000);
        ini.setValue(QStringLiteral("WAV/ContainerInfo/LastLeftField"), QStringLiteral("first"));
    }
    info = start;
    ASSERT_TRUE(readContainerInfo(Profile(file), "WAV", info));
    EXPECT_EQ(info.attributes, start.attributes | CV_FLOW) << "only the valid key counts, the old record not at all";
    EXPECT_EQ(info.splitBar, 100);
    EXPECT_EQ(info.lastLeftField, 1);

    {
        Profile profile(file);
        writeContainerInfo(profile, "WAV", info);
    }
    const Profile profile(file);
    EXPECT_EQ(profile.readLegacyBytes("WAV", "ContainerInfo"), QByteArray());
    // Writing the named keys removes the old record, which would otherwise stay in the file beside
    // them.
    EXPECT_FALSE(profile.contains("WAV", "ContainerInfo"));
    EXPECT_EQ(profile.readText("WAV", "ContainerInfo/View", 16), QStringLiteral("details"));
}

// --- direct editing --------------------------------------------------------------

struct EditCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    bool details;
    int column; // -1: the record's text
    // The answer the page gives when it is asked whether to store the text.
    bool allow;
};

class ListEditTest : public ListWidgetTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ListEditTest, EditIsAskedForAndItsEndTold)
{
    // Runs one edit from opening to Return and checks the question, the report of its end and the
    // stored value. The expected column and text are worked out from the case, so a new case needs
    // no changes here.
    const EditCase c = GetParam();
    useDetailsColumns();
    if (!c.details)
        list->setViewAttributes(CV_ICON);
    auto r = addRecords(3);
    // Gives the Title a known old value, so that a refused edit can be told from one that emptied
    // it.
    std::strcpy(r[1]->fields<Fields>()->name, "old");
    proc->allowEdit = c.allow;

    ASSERT_TRUE(list->openEdit(r[1], c.column));
    EXPECT_TRUE(list->isEditing());
    typeIntoEditor("new name");
    EXPECT_FALSE(list->isEditing());

    // In the details view -1, the record's text, is reported as its column 1; the icon view
    // reports -1. FilenameAllowed opens with -1 and expects 1, TitleAllowed expects 3.
    const int reported = c.details ? (c.column < 0 ? 1 : c.column) : -1;
    ASSERT_EQ(proc->codes(), (std::vector<Told>{EditAsked, EditEnded}));
    EXPECT_EQ(proc->seen[0].record, r[1]);
    EXPECT_EQ(proc->seen[0].column, reported);
    EXPECT_EQ(proc->seen[0].text, "new name");
    EXPECT_EQ(proc->seen[1].record, r[1]);
    EXPECT_EQ(proc->seen[1].column, reported);
    EXPECT_EQ(proc->seen[1].stored, c.allow);
    // A refused edit is reported with an empty text, not with the text that was typed; the
    // question before it carried the typed text.
    EXPECT_EQ(proc->seen[1].text, c.allow ? "new name" : "");

    // Chooses where the result has to be looked up: the record's own text for Filename and for the
    // icon view's -1, the name field for Title.
    const bool textEdit = list->isTextColumn(reported);
    const QString text = textEdit ? r[1]->text : QString::fromUtf8(r[1]->fields<Fields>()->name);
    EXPECT_EQ(text, c.allow ? "new name" : (textEdit ? "r1" : "old"));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ListEditTest,
    ::testing::Values(EditCase{"IconTextRefused", false, -1, false}, EditCase{"IconTextAllowed", false, -1, true},
                      EditCase{"FilenameRefused", true, 1, false}, EditCase{"FilenameAllowed", true, -1, true},
                      EditCase{"TitleRefused", true, 3, false}, EditCase{"TitleAllowed", true, 3, true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(ListWidgetTest, EscapeEndsAnEditWithoutStoring)
{
    auto r = addRecords(2);
    // The page would allow the edit, so nothing but Escape can be the reason that the text is not
    // stored.
    proc->allowEdit = true;
    ASSERT_TRUE(list->openEdit(r[0]));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // The page is not asked at all, yet it is told that the edit has ended.
    EXPECT_EQ(proc->codes(), (std::vector<Told>{EditEnded}));
    EXPECT_FALSE(proc->seen[0].stored);
    EXPECT_EQ(r[0]->text, "r0");
}

TEST_F(ListWidgetTest, ReadOnlyColumnsAndUnknownRecordsDoNotOpen)
{
    useDetailsColumns();
    auto r = addRecords(2);
    // A column without a setter cannot be opened, and neither can a null record. The page hears
    // nothing, because the refusal comes before any edit begins.
    EXPECT_FALSE(list->openEdit(r[0], 2)); // Track #
    EXPECT_FALSE(list->openEdit(r[0], 4)); // Type
    EXPECT_FALSE(list->openEdit(nullptr, 1));
    EXPECT_FALSE(list->isEditing());
    EXPECT_TRUE(proc->seen.empty());
}

TEST_F(ListWidgetTest, RemovingTheEditedRecordEndsQuietly)
{
    auto r = addRecords(2);
    ASSERT_TRUE(list->openEdit(r[0]));
    // The editor has to be closed together with the record, since a later commit would write to a
    // record that is gone. Events are processed afterwards to let such a late commit show itself.
    list->removeRecord(r[0]);
    EXPECT_FALSE(list->isEditing());
    QApplication::processEvents();
    EXPECT_TRUE(proc->seen.empty());
    EXPECT_EQ(texts(), QStringList({"r1"}));
}

// --- popups, keys, drag and drop -----------------------------------------------

TEST_F(ListWidgetTest, RightClickReportsTheRecordUnderThePointer)
{
    for (std::uint32_t attributes : {std::uint32_t(CV_ICON), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        list->removeAllRecords();
        useDetailsColumns();
        list->setViewAttributes(attributes);
        auto r = addRecords(4);
        QApplication::processEvents();
        // Another record is selected beforehand, so that a right click which moved the selection
        // would be noticed.
        list->setEmphasis(r[0], CRA_SELECTED, true);
        proc->seen.clear();

        // A real click on the window, so the platform's context-menu event follows.
        QWindow *window = page->windowHandle();
        // The click is sent to the window, so the point is converted from the list to the page,
        // and the reported position is expected in screen coordinates.
        const QPoint onRecord = list->mapTo(page.get(), list->recordTextRect(r[2]).center());
        QTest::mouseClick(window, Qt::RightButton, {}, onRecord);
        ASSERT_EQ(proc->codes(), (std::vector<Told>{ContextMenu}));
        EXPECT_EQ(proc->seen[0].record, r[2]);
        EXPECT_EQ(proc->seen[0].position, page->mapToGlobal(onRecord));
        // Mouse button 2 leaves the selection as it was.
        EXPECT_EQ(list->emphasis(r[2]) & CRA_SELECTED, 0);
        EXPECT_EQ(list->emphasis(r[0]) & CRA_SELECTED, CRA_SELECTED);

        proc->seen.clear();
        // Near the lower right corner, away from the four records, so the signal must carry a null
        // record.
        const QPoint background = list->mapTo(page.get(), QPoint(list->width() - 30, list->height() - 40));
        QTest::mouseClick(window, Qt::RightButton, {}, background);
        ASSERT_EQ(proc->codes(), (std::vector<Told>{ContextMenu}));
        EXPECT_EQ(proc->seen[0].record, nullptr);
        EXPECT_EQ(proc->seen[0].position, page->mapToGlobal(background));
    }
}

TEST_F(ListWidgetTest, RecordTextRectLiesOnTheText)
{
    for (std::uint32_t attributes :
         {std::uint32_t(CV_ICON), std::uint32_t(CV_NAME | CV_FLOW), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        list->removeAllRecords();
        useDetailsColumns();
        list->setViewAttributes(attributes);
        auto r = addRecords(3);
        QApplication::processEvents();
        for (ListRecord *record : r) {
            // The rectangle is in the list's coordinates, the same ones recordAt takes for a
            // point, so its centre must lead back to the same record. A null record gives an
            // invalid rectangle.
            const QRect text = list->recordTextRect(record);
            ASSERT_TRUE(text.isValid());
            EXPECT_TRUE(list->rect().intersects(text));
            EXPECT_EQ(list->recordAt(text.center()), record);
        }
        EXPECT_FALSE(list->recordTextRect(nullptr).isValid());
    }
}

TEST_F(ListWidgetTest, KeyHandlerSeesKeysFirst)
{
    addRecords(2);
    std::vector<int> taken;
    // Returning true means the key is dealt with and goes no further; returning false passes it on
    // to the list.
    list->setKeyHandler([&](QKeyEvent &event) {
        if (event.key() == Qt::Key_F10 && (event.modifiers() & Qt::ShiftModifier)) {
            taken.push_back(event.key());
            return true;
        }
        return false;
    });
    list->setEmphasis(list->firstRecord(), CRA_CURSORED, true);
    QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_F10);
    // The handler lets this key through, and the cursor's move from the first record to the second
    // proves that the view received it.
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(taken, std::vector<int>{Qt::Key_F10});
    EXPECT_EQ(list->nextRecordWithEmphasis(nullptr, CRA_CURSORED), list->recordAt(1));
}

TEST_F(ListWidgetTest, DragOverAsksThePageAndDropCarriesTheData)
{
    auto r = addRecords(2);
    QApplication::processEvents();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.wav")});
    // Qt delivers drag events of a scrolling view to its viewport, so the points here are in
    // viewport coordinates.
    QWidget *vp = view()->viewport();
    const QPoint background(vp->width() - 20, vp->height() - 20);
    const QPoint onRecord = vp->mapFrom(list, textCentre(r[1]));

    // The drag enters the view once and then moves over it.
    QDragEnterEvent enter(background, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    // Entering is accepted although acceptDrag is still false, and without asking the page; the
    // three questions counted below come from the three moves.
    ASSERT_TRUE(enter.isAccepted());
    // Sends one drag move at the given point and returns whether the list accepted it.
    auto move = [&](const QPoint &at) {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &event);
        return event.isAccepted();
    };

    proc->acceptDrag = false;
    EXPECT_FALSE(move(background));
    proc->acceptDrag = true;
    EXPECT_TRUE(move(background));
    EXPECT_FALSE(move(onRecord)); // this page refuses drops on a record
    ASSERT_EQ(proc->codes(), (std::vector<Told>{DragOver, DragOver, DragOver}));
    EXPECT_EQ(proc->seen[0].mime, &mime);
    EXPECT_EQ(proc->seen[2].record, r[1]);

    proc->seen.clear();
    QDropEvent dropped(background, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    // The drop asks the filter once more before it is reported, so a page that has changed its
    // mind since the last move can still refuse.
    ASSERT_EQ(proc->codes(), (std::vector<Told>{DragOver, Dropped}));
    EXPECT_EQ(proc->seen[1].mime, &mime);
    EXPECT_EQ(proc->seen[1].record, nullptr);
    // The position is reported in the list's coordinates, not in those of the viewport that
    // received the event.
    EXPECT_EQ(proc->seen[1].position, vp->mapTo(list, background));
    EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);

    proc->seen.clear();
    // The last drag ended with the drop, so a new one has to enter before it can be dropped on the
    // record. The filter refuses it, and no Dropped follows.
    QDragEnterEvent again(onRecord, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &again);
    QDropEvent onto(onRecord, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &onto);
    EXPECT_FALSE(onto.isAccepted());
    EXPECT_EQ(proc->codes(), (std::vector<Told>{DragOver}));
}

TEST(ListWidgetAloneTest, WithoutAPageEditsAndDragsAreRefused)
{
    // A list without filters: the editor still opens, but the typed text is not stored, so the
    // refusal comes at the end of the edit. A drag is refused as well.
    ListWidget list;
    list.resize(300, 200);
    list.show();
    ListRecords records = ListWidget::allocateRecords(1);
    records[0]->text = "kept";
    ListRecord *record = list.insertRecords(std::move(records));
    QApplication::processEvents();
    ASSERT_TRUE(list.openEdit(record));
    typeIntoEditor("changed");
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(record->text, "kept");

    QMimeData mime;
    mime.setText("x");
    auto *vp = static_cast<QAbstractItemView *>(list.currentView())->viewport();
    QDragEnterEvent enter(QPoint(5, 150), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent event(QPoint(5, 150), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &event);
    EXPECT_FALSE(event.isAccepted());
}

} // namespace

// --- long texts ----------------------------------------------------------------

TEST_F(ListWidgetTest, NameViewShowsLongTextsWholeAfterIconView)
{
    // The order of the views is the point here: the icon view wraps long texts, and the name view
    // must lay the same records out anew instead of keeping the wrapped sizes.
    list->setViewAttributes(CV_ICON);
    auto r = addRecords(1, "/a/directory/deep/enough/to/be/wrapped/under/an/icon/");
    auto shortOne = addRecords(1, "/a/");
    QApplication::processEvents();
    list->setViewAttributes(CV_NAME | CV_FLOW);
    QApplication::processEvents();
    for (ListRecord *record : {r[0], shortOne[0]}) {
        SCOPED_TRACE(record->text.toStdString());
        // Cut or wrapped text would leave the rectangle narrower than the line.
        EXPECT_GE(list->recordTextRect(record).width(), list->fontMetrics().horizontalAdvance(record->text));
    }
}

TEST_F(ListWidgetTest, DetailsNamePaneKeepsItsIconsInSightAndTellsTheWholeText)
{
    useDetailsColumns();
    auto r = addRecords(3, "/home/user/music/a directory with a long name/track ");
    QApplication::processEvents();
    auto *left = qobject_cast<QTreeView *>(list->leftDetailsPane());
    ASSERT_NE(left, nullptr);
    // Selecting a record by mouse or keyboard must not push the icons out.
    click(left->mapTo(list, left->visualRect(left->model()->index(1, 1)).center()));
    // The click put the cursor on row 1, so this moves it to row 2. Either step could scroll a
    // long name into view and push column 0 out at the left.
    QTest::keyClick(list->currentView(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(left->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(left->isColumnHidden(0));
    // Column 0 begins at or after the left edge of the viewport, so its icons are not cut.
    EXPECT_GE(left->columnViewportPosition(0), 0);
    // The name column ends at the pane's edge, its whole text in the tooltip.
    EXPECT_EQ(left->columnViewportPosition(1) + left->columnWidth(1), left->viewport()->width());
    EXPECT_EQ(left->model()->index(2, 1).data(Qt::ToolTipRole).toString(), r[2]->text);
}

// One record has the cursor as soon as the list has records, before any view
// had the focus, so that keys acting on it (Delete) work after a mouse click
// on the list's background.
TEST(ListWidgetAloneTest, FirstRecordInsertedGetsTheCursor)
{
    ListWidget list;
    EXPECT_EQ(list.nextRecordWithEmphasis(nullptr, CRA_CURSORED), nullptr);
    ListRecords records = ListWidget::allocateRecords(3);
    for (int i = 0; i < 3; ++i)
        records[std::size_t(i)]->text = QString::number(i);
    ListRecord *first = list.insertRecords(std::move(records));
    // insertRecords returns the first of the new records, which is the one expected to have the
    // cursor.
    EXPECT_EQ(list.nextRecordWithEmphasis(nullptr, CRA_CURSORED), first);
    EXPECT_EQ(list.emphasis(first) & CRA_SELECTED, 0u) << "the cursor selects nothing";

    // More records leave the cursor where it is.
    ListRecords more = ListWidget::allocateRecords(1);
    // The new record goes to the front, so the record with the cursor is now in row 1: the cursor
    // belongs to the record and not to the row.
    list.insertRecordsAfter(nullptr, std::move(more));
    EXPECT_EQ(list.nextRecordWithEmphasis(nullptr, CRA_CURSORED), first);

    // An emptied list has no cursor, so the next insertion must give it out again as the very
    // first one did.
    list.removeAllRecords();
    ListRecords again = ListWidget::allocateRecords(1);
    ListRecord *only = list.insertRecords(std::move(again));
    EXPECT_EQ(list.nextRecordWithEmphasis(nullptr, CRA_CURSORED), only);
}
