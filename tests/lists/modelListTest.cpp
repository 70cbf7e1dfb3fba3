/*
 * Tests the ModelList widget through its public interface, feeding it real or synthesised Qt
 * events and then checking what it shows, what it selects and what it reports. A fixture builds a
 * window holding a small item model and the list, and attaches a recorder that logs signals and
 * filter questions in the order they come. A typical test adds rows, picks a view by attributes,
 * acts by mouse, key, drag or model change, and compares the list's state or the recorder's log.
 * Layout and editor closing may be queued, so tests run the event loop between acting and
 * checking. The recorder refuses edits and drags by default, so a test that wants them must say so
 * first.
 */
#include "ui/lists/modelList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Columns of the test model: as the track list's, in small.
enum Column { kIcon = 0, kName, kNumber, kTitle, kType, kColumns };

// What the list told: its signals, and the questions its hooks were asked.
enum Told { ContextMenu, EditAsked, EditEnded, DragOver, Dropped };

// One flat record serves every kind of entry. Members that a kind does not use get a filler:
// column -1, empty text, stored false, a null mime or a null point.
struct Notification {
    Told what;
    int row;
    int column;
    // For EditAsked the text proposed by the user; for EditEnded the text the list reports, which
    // is empty when nothing was stored.
    QString text;
    bool stored;
    // Borrowed from the sender and kept only to compare addresses, so it must not be followed once
    // the test's own QMimeData is gone.
    const QMimeData *mime;
    // The two users of this differ in coordinates: a ContextMenu position is global, a Dropped
    // position is relative to the list.
    QPoint position;
};

// Stands in for a page: records everything the list tells and answers edits
// and drags as told.
class Recorder final {
public:
    // Signals and filters write into the same log, so a test can check their order relative to
    // each other, such as the question about an edit coming before the news of its end.
    void attach(ModelList *list)
    {
        QObject::connect(list, &ModelList::contextMenuRequested, list, [this](int row, const QPoint &at) {
            seen.push_back({ContextMenu, row, -1, {}, false, nullptr, at});
        });
        QObject::connect(list, &ModelList::editEnded, list,
                         [this](int row, int column, const QString &text, bool stored) {
                             seen.push_back({EditEnded, row, column, text, stored, nullptr, {}});
                         });
        QObject::connect(list, &ModelList::dropped, list, [this](const QMimeData *mime, int row, const QPoint &at) {
            seen.push_back({Dropped, row, -1, {}, false, mime, at});
        });
        // The question is logged whatever the answer, so a refused edit still leaves an EditAsked
        // entry. The returned flag decides whether the new text reaches the model.
        list->setEditFilter([this](int row, int column, const QString &text, std::size_t) {
            seen.push_back({EditAsked, row, column, text, false, nullptr, {}});
            return allowEdit;
        });
        // Even with acceptDrag set, only the background (a negative row) is accepted. A test can
        // therefore get a refusal on a row and an acceptance beside it without changing the flag.
        list->setDropFilter([this](const QMimeData *mime, int row) {
            seen.push_back({DragOver, row, -1, {}, false, mime, {}});
            return acceptDrag && row < 0;
        });
    }

    // Reduces the log to its kinds, so that one comparison checks both the order and the number of
    // entries. Tests assert on it before indexing into seen, which would be out of range if an
    // entry were absent.
    std::vector<Told> codes() const
    {
        std::vector<Told> result;
        for (const Notification &n : seen)
            result.push_back(n.what);
        return result;
    }

    bool allowEdit = false;
    bool acceptDrag = false;
    std::vector<Notification> seen;
};

// Enter the text into the open editor as typed (or pasted: any
// character) and press Return.
void typeIntoEditor(const QString &text)
{
    // The editor is found by keyboard focus, so an edit must have been opened just before. A
    // failed assertion leaves only this function; the calling test goes on and fails at its own
    // checks.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Insert replaces the selection made above and passes the result through the editor's
    // validation, so a column limit applies here too.
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Whatever the Return key left queued runs now, so callers can check the model and the log as
    // soon as this returns.
    QApplication::processEvents();
}

QIcon testIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Each test gets a fresh window, model, list and recorder, so selection, split bar and log never
// carry over from one test to another.
class ModelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        model = new QStandardItemModel(0, kColumns, window.get());
        model->setHorizontalHeaderLabels({"Icon", "Filename", "Track #", "Title", "Type"});
        list = new ModelList(window.get());
        // The second argument names the column that serves as the row's name: the one the icon and
        // name views show, and the one edited when no column is given.
        list->setModel(model, kName);
        list->setIcons(kIcon, [](const QModelIndex &) { return testIcon(); });
        // Titles are limited to 8 bytes. The 0 given for the other columns means no limit:
        // EditorHoldsTheColumnsLimit stores a much longer text in the name column.
        list->setEditLimit([](int column) { return column == kTitle ? 8 : 0; });
        proc = std::make_unique<Recorder>();
        proc->attach(list);
        list->setGeometry(0, 0, 600, 400);
        window->resize(600, 400);
        window->show();
        // Visibility, geometry and focus checks mean little before the window is on screen, so a
        // window that never appears stops the test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Rows "r0".."r(n-1)" at the end, numbered, titled "t<i>".
    void addRows(int n, const QString &prefix = "r")
    {
        // Names count from 0 in each call, while numbers and titles continue from the rows already
        // there. With three rows present, addRows(1) appends name "r0", number "3" and title "t3".
        const int first = model->rowCount();
        for (int i = first; i < first + n; ++i) {
            QList<QStandardItem *> row;
            for (int c = 0; c < kColumns; ++c) {
                auto *item = new QStandardItem;
                // Only the name and the title can be edited;
                // ReadOnlyColumnsAndMissingRowsDoNotOpen relies on the number and type columns
                // being closed.
                item->setEditable(c == kName || c == kTitle);
                row << item;
            }
            row[kName]->setText(prefix + QString::number(i - first));
            row[kNumber]->setText(QString::number(i));
            row[kTitle]->setText("t" + QString::number(i));
            row[kType]->setText("Audio");
            // The model takes ownership of the items. The icon cell stays empty, since icons come
            // from the function given to setIcons.
            model->appendRow(row);
        }
    }

    // A row or column outside the model gives an empty string, as an invalid index has no data.
    QString text(int row, int column = kName) const { return model->index(row, column).data().toString(); }

    // Gives the details view its split: the columns up to the name go left, and the bar starts at
    // 100 pixels. The mask names each of the three members set, so all of them take effect.
    void useDetails()
    {
        ContainerInfo info;
        info.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
        info.lastLeftField = kName;
        info.splitBar = 100;
        list->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        QApplication::processEvents();
    }

    // Changes the view attributes alone. The mask leaves out the split settings, so a test can
    // call useDetails once, go through other views and return to the same split.
    void setView(std::uint32_t attributes)
    {
        ContainerInfo info = list->containerInfo();
        info.attributes = attributes;
        list->setContainerInfo(info, CMA_FLWINDOWATTR);
        QApplication::processEvents();
    }

    // Owns the model and the list, which are its QObject children; the plain pointers to them are
    // valid only while this window lives.
    std::unique_ptr<QWidget> window;
    QStandardItemModel *model = nullptr;
    std::unique_ptr<Recorder> proc;
    ModelList *list = nullptr;
};

// --- views -------------------------------------------------------------------------

struct ViewCase {
    std::uint32_t attributes;
    bool details;
    // Mode and wrapping are compared only in the item views, so the details cases fill them with
    // {} and false.
    QListView::ViewMode mode;
    bool wrapping;
    // Compared only in the details view, where it says whether the column headers are shown.
    bool titles;
    bool mini;
};

// The parameter interface is added beside the fixture because ModelListTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class ModelListViewTest : public ModelListTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ModelListViewTest, AttributesChooseTheStockView)
{
    const ViewCase c = GetParam();
    // Each case starts from the details view, so the switch below also shows that the last left
    // column survives a change of attributes.
    useDetails();
    addRows(3);
    setView(c.attributes);
    EXPECT_EQ(list->viewAttributes(), c.attributes);
    EXPECT_EQ(list->containerInfo().lastLeftField, kName);
    const int small = list->style()->pixelMetric(QStyle::PM_SmallIconSize);
    if (c.details) {
        QTableView *left = list->leftPane();
        QTableView *right = list->rightPane();
        EXPECT_EQ(list->currentView(), right);
        EXPECT_TRUE(left->isVisible());
        EXPECT_TRUE(right->isVisible());
        EXPECT_EQ(left->model(), model);
        EXPECT_EQ(right->model(), model);
        // Both panes must share one selection model with the list, otherwise a row selected on one
        // side of the split bar would look unselected on the other.
        EXPECT_EQ(left->selectionModel(), list->selectionModel());
        EXPECT_EQ(right->selectionModel(), list->selectionModel());
        EXPECT_EQ(left->parentWidget(), list->splitter());
        EXPECT_EQ(left->horizontalHeader()->isHidden(), !c.titles);
        // Icon and Filename on the left, the rest on the right, each cell in one pane.
        for (int col = 0; col < kColumns; ++col) {
            EXPECT_EQ(left->isColumnHidden(col), col > kName) << col;
            EXPECT_EQ(right->isColumnHidden(col), col <= kName) << col;
        }
        // Comparing the equality with the flag checks both directions: mini cases must use the
        // style's small icon size, and the others must not.
        EXPECT_EQ(left->iconSize().width() == small, c.mini);
    } else {
        QListView *items = list->itemsView();
        EXPECT_EQ(list->currentView(), items);
        EXPECT_TRUE(items->isVisible());
        EXPECT_EQ(items->model(), model);
        EXPECT_EQ(items->modelColumn(), kName);
        EXPECT_EQ(items->selectionModel(), list->selectionModel());
        EXPECT_EQ(items->viewMode(), c.mode);
        EXPECT_EQ(items->isWrapping(), c.wrapping);
        EXPECT_EQ(items->iconSize().width() == small, c.mini);
    }
}

// CV_NAME without CV_FLOW is the one item view expected not to wrap; CV_ICON wraps without needing
// CV_FLOW.
INSTANTIATE_TEST_SUITE_P(Views, ModelListViewTest,
                         ::testing::Values(ViewCase{CV_ICON, false, QListView::IconMode, true, false, false},
                                           ViewCase{CV_ICON | CV_MINI, false, QListView::IconMode, true, false, true},
                                           ViewCase{CV_NAME | CV_FLOW, false, QListView::ListMode, true, false, false},
                                           ViewCase{CV_NAME, false, QListView::ListMode, false, false, false},
                                           ViewCase{CV_NAME | CV_FLOW | CV_MINI, false, QListView::ListMode, true,
                                                    false, true},
                                           ViewCase{CV_DETAIL | CA_DETAILSVIEWTITLES, true, {}, false, true, false},
                                           ViewCase{CV_DETAIL | CV_MINI, true, {}, false, false, true}));

// One selection for every view: rows selected in the details view are the
// ones the icon view shows selected, the cursor the same row.
TEST_F(ModelListTest, RowsSelectedInOneViewAreSelectedInEvery)
{
    useDetails();
    addRows(6);
    list->setRowSelected(1, true);
    // Selecting a second row this way adds to the selection rather than replacing it, hence rows 1
    // and 4 together below.
    list->setRowSelected(4, true);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(list->leftPane()->selectionModel()->isRowSelected(4, {}));
    setView(CV_ICON);
    EXPECT_TRUE(list->isRowSelected(1));
    EXPECT_FALSE(list->isRowSelected(2));
    EXPECT_TRUE(list->itemsView()->selectionModel()->isSelected(model->index(4, kName)));

    // A click in the icon view selects the row; the details view sees it whole.
    const QRect r3 = list->rowTextRect(3);
    // rowTextRect answers in the list's coordinates, while the click goes to the viewport, so the
    // point is mapped first.
    QTest::mouseClick(list->itemsView()->viewport(), Qt::LeftButton, {},
                      list->itemsView()->viewport()->mapFrom(list, r3.center()));
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{3}));
    EXPECT_EQ(list->currentRow(), 3);
    setView(CV_DETAIL | CA_DETAILSVIEWTITLES);
    // Shift with Down extends from the row clicked in the icon view. The result 3 and 4 shows that
    // the cursor and the start of the range came through the change of view.
    QTest::keyClick(list->currentView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{3, 4}));
    EXPECT_EQ(list->currentRow(), 4);

    list->setAllSelected(true);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    list->setAllSelected(false);
    EXPECT_TRUE(list->selectedRows().empty());
    EXPECT_EQ(list->currentRow(), 4) << "deselecting leaves the cursor";
}

TEST_F(ModelListTest, FirstRowGetsTheCursorWithoutBeingSelected)
{
    // With no rows there is no cursor, which is told as -1.
    EXPECT_EQ(list->currentRow(), -1);
    addRows(3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->selectedRows().empty());
    // Rows added later leave the cursor where it is; only the first row to arrive sets it.
    addRows(1);
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(ModelListTest, SourceEmphasisIsDrawnOnRowsAndOnTheList)
{
    useDetails();
    addRows(3);
    // The casts give both values one type, which a braced list in a range-based for needs.
    for (std::uint32_t attributes : {std::uint32_t(CV_ICON), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        setView(attributes);
        // The baseline is taken anew in each view. Emphasis must change the picture, and removing
        // it must bring back exactly this one.
        const QImage plain = list->grab().toImage();

        list->setRowSource(1, true);
        EXPECT_TRUE(list->isRowSource(1));
        EXPECT_FALSE(list->isRowSource(0));
        QApplication::processEvents();
        EXPECT_NE(list->grab().toImage(), plain);
        list->setRowSource(1, false);
        QApplication::processEvents();
        EXPECT_EQ(list->grab().toImage(), plain);

        EXPECT_FALSE(list->hasListSource());
        list->setListSource(true);
        EXPECT_TRUE(list->hasListSource());
        QApplication::processEvents();
        const QImage whole = list->grab().toImage();
        EXPECT_NE(whole.pixel(1, list->height() / 2), plain.pixel(1, list->height() / 2)); // the outline's left edge
        list->setListSource(false);
        QApplication::processEvents();
        EXPECT_EQ(list->grab().toImage(), plain);
    }
    // The emphasis stays with its row when rows are inserted before it.
    list->setRowSource(2, true);
    // The inserted row pushes the marked row from 2 to 3, so a mark kept by plain row number would
    // now be on the wrong row.
    model->insertRow(0);
    EXPECT_TRUE(list->isRowSource(3));
    EXPECT_FALSE(list->isRowSource(2));
}

// Every column of the details view is resized by its header, the left
// pane's last one by the split bar; an icon column starts wide enough for
// its icons.
TEST_F(ModelListTest, EveryDetailsColumnIsResizedByItsHeader)
{
    useDetails();
    addRows(2);
    QTableView *left = list->leftPane();
    QTableView *right = list->rightPane();
    for (QTableView *pane : {left, right}) {
        for (int c = 0; c < kColumns; ++c) {
            if (pane->isColumnHidden(c))
                continue;
            // The name column stretches to fill the left pane, so its width follows the split bar
            // instead of its header section.
            const bool splitBar = pane == left && c == kName;
            EXPECT_EQ(pane->horizontalHeader()->sectionResizeMode(c),
                      splitBar ? QHeaderView::Stretch : QHeaderView::Interactive)
                << c;
        }
    }
    EXPECT_GE(left->horizontalHeader()->sectionSize(kIcon), left->iconSize().width());
    right->horizontalHeader()->resizeSection(kTitle, 220);
    QApplication::processEvents();
    EXPECT_EQ(right->columnWidth(kTitle), 220);
    // A scroll bar below both panes or neither: both once one pane's
    // columns are wider than it.
    list->resize(900, 300);
    right->horizontalHeader()->resizeSection(kTitle, 40);
    QApplication::processEvents();
    // isVisibleTo asks about the scroll bar's own state within the list, whether or not the window
    // itself can be seen.
    EXPECT_FALSE(left->horizontalScrollBar()->isVisibleTo(list));
    EXPECT_FALSE(right->horizontalScrollBar()->isVisibleTo(list));
    // Only the right pane overflows at 2000 pixels, yet the left must show a bar as well: with a
    // bar on one side alone the viewports would differ in height and the rows could not stay
    // level.
    right->horizontalHeader()->resizeSection(kTitle, 2000);
    QApplication::processEvents();
    EXPECT_TRUE(left->horizontalScrollBar()->isVisibleTo(list));
    EXPECT_TRUE(right->horizontalScrollBar()->isVisibleTo(list));
    EXPECT_EQ(left->viewport()->height(), right->viewport()->height());
    right->horizontalHeader()->resizeSection(kTitle, 220);
    QApplication::processEvents();
    // Both panes scroll together, row by row.
    addRows(60);
    QApplication::processEvents();
    right->verticalScrollBar()->setValue(25);
    EXPECT_EQ(left->verticalScrollBar()->value(), 25);
    EXPECT_EQ(left->rowViewportPosition(30), right->rowViewportPosition(30));
}

// Until the user moves the split bar, the left pane grows with the list to
// show long names whole, up to half the list; a bar the user drags stays
// where it was put, and is what the profile keeps.
TEST_F(ModelListTest, LeftPaneFitsTheNamesUntilTheUserMovesTheSplitBar)
{
    useDetails();
    addRows(3, QStringLiteral("a rather long name of a row that needs room "));
    QApplication::processEvents();
    QTableView *left = list->leftPane();
    QSplitter *splitter = list->splitter();
    // Measured with the pane's own font, so the widths below adapt to whatever font the platform
    // supplies.
    const int wanted = left->fontMetrics().horizontalAdvance(text(0));
    // Half the list is now twice the width of the name, so the limit of half the list leaves room
    // for the name. The pane must come out wider than the name alone, as the icon column needs
    // space too.
    list->resize(4 * wanted, list->height());
    QApplication::processEvents();
    EXPECT_GT(left->width(), wanted);
    EXPECT_LE(left->width(), list->width() / 2);
    // The name column grows with the pane.
    EXPECT_GE(left->columnWidth(kName), wanted);
    list->resize(wanted, list->height());
    QApplication::processEvents();
    // The list is now too narrow for the name, so the limit of half the list decides. This and the
    // next check can both hold only while half the list is at least 100 pixels.
    EXPECT_LE(left->width(), list->width() / 2);
    EXPECT_GE(left->width(), 100); // never below the split bar

    list->resize(4 * wanted, list->height());
    QApplication::processEvents();
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The distance is taken from the present width, so the bar ends at 150 whatever the font made
    // of the pane. A pane 400 wide, for instance, is dragged by -250.
    QTest::mouseMove(handle, grip + QPoint(150 - left->width(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(150 - left->width(), 0));
    QApplication::processEvents();
    EXPECT_EQ(list->containerInfo().splitBar, 150);
    // The resize and the longer name would each have made an automatic pane change its width;
    // after the drag neither may.
    list->resize(3 * wanted, list->height());
    addRows(1, QStringLiteral("an even longer name of a row that would need more room still "));
    QApplication::processEvents();
    EXPECT_EQ(left->width(), 150);
}

// In a long list the pane still fits its longest name wherever it is, as
// names change, come and go.
TEST_F(ModelListTest, LeftPaneFitsTheLongestNameOfALongList)
{
    useDetails();
    addRows(1000);
    QTableView *left = list->leftPane();
    const QString longName = QStringLiteral("a rather long name of a row that needs room");
    const QString longerName = QStringLiteral("an even longer name of a row that would need more room still");
    const int longWidth = left->fontMetrics().horizontalAdvance(longName);
    const int longerWidth = left->fontMetrics().horizontalAdvance(longerName);
    list->resize(4 * longerWidth, list->height());
    QApplication::processEvents();
    // Makes sure the short names leave the pane narrower than the long one, otherwise the growth
    // checked below would prove nothing.
    ASSERT_LT(left->width(), longWidth);

    // Row 700 is far below the visible rows, so the fit must take in names that are not on screen.
    model->item(700, kName)->setText(longName);
    QApplication::processEvents();
    EXPECT_GT(left->width(), longWidth);
    // The upper bound shows that the pane fits this name rather than simply growing to half the
    // list, which is twice longerWidth.
    EXPECT_LT(left->width(), longerWidth);

    addRows(1, longerName);
    QApplication::processEvents();
    EXPECT_GT(left->width(), longerWidth);

    // Takes away the row just added, so the pane must shrink back to the next longest name, the
    // one in row 700.
    model->removeRow(model->rowCount() - 1);
    QApplication::processEvents();
    EXPECT_GT(left->width(), longWidth);
    EXPECT_LT(left->width(), longerWidth);

    model->item(700, kName)->setText(QStringLiteral("r700"));
    QApplication::processEvents();
    EXPECT_LT(left->width(), longWidth);

    // The widest name is the one fitted, not the one of the most letters.
    const QString narrow(60, QLatin1Char('i'));
    const QString wide(40, QLatin1Char('W'));
    const int wideWidth = left->fontMetrics().horizontalAdvance(wide);
    // Forty wide letters must outmeasure sixty narrow ones. A fixed-width font would break this,
    // and the test stops here rather than blame the list.
    ASSERT_GT(wideWidth, left->fontMetrics().horizontalAdvance(narrow));
    // Half the list is at least twice the widest name, so the limit on the pane's width cannot
    // hide the result.
    list->resize(4 * std::max(wideWidth, longerWidth), list->height());
    model->item(300, kName)->setText(narrow);
    model->item(301, kName)->setText(wide);
    QApplication::processEvents();
    EXPECT_GT(left->width(), wideWidth);
}

TEST_F(ModelListTest, RowTextRectLiesOnTheName)
{
    useDetails();
    addRows(3);
    for (std::uint32_t attributes :
         {std::uint32_t(CV_ICON), std::uint32_t(CV_NAME | CV_FLOW), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        setView(attributes);
        for (int row = 0; row < 3; ++row) {
            const QRect r = list->rowTextRect(row);
            ASSERT_TRUE(r.isValid());
            EXPECT_TRUE(list->rect().intersects(r));
            // The round trip from row to rectangle and back must agree in each view, since tests
            // use the centre of this rectangle to aim clicks and drags.
            EXPECT_EQ(list->rowAt(r.center()), row);
        }
        EXPECT_FALSE(list->rowTextRect(-1).isValid());
        // Row 3 is one past the last of three rows, so both ends of the valid range are covered.
        EXPECT_FALSE(list->rowTextRect(3).isValid());
    }
}

// --- direct editing --------------------------------------------------------------

struct EditCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters GoogleTest allows there.
    const char *name;
    bool details;
    int column; // -1: the name
    bool allow;
};

class ModelListEditTest : public ModelListTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ModelListEditTest, EditIsAskedForAndItsEndTold)
{
    const EditCase c = GetParam();
    useDetails();
    if (!c.details)
        setView(CV_ICON);
    addRows(3);
    proc->allowEdit = c.allow;

    // The editor opens even in the refused cases: the filter is asked only once there is a text to
    // judge, so a refusal shows at the end of the edit and not here.
    ASSERT_TRUE(list->openEdit(1, c.column));
    EXPECT_TRUE(list->isEditing());
    typeIntoEditor("new one");
    EXPECT_FALSE(list->isEditing());

    // A column of -1 opens the name, but the filter and the signal report the real column.
    const int reported = c.column < 0 ? kName : c.column;
    ASSERT_EQ(proc->codes(), (std::vector<Told>{EditAsked, EditEnded}));
    EXPECT_EQ(proc->seen[0].row, 1);
    EXPECT_EQ(proc->seen[0].column, reported);
    EXPECT_EQ(proc->seen[0].text, "new one");
    EXPECT_EQ(proc->seen[1].row, 1);
    EXPECT_EQ(proc->seen[1].column, reported);
    EXPECT_EQ(proc->seen[1].stored, c.allow);
    // A refused edit reports an empty text, not the text that was typed.
    EXPECT_EQ(proc->seen[1].text, c.allow ? "new one" : "");
    EXPECT_EQ(text(1, reported), c.allow ? "new one" : (reported == kName ? "r1" : "t1"));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ModelListEditTest,
    ::testing::Values(EditCase{"IconTextRefused", false, -1, false}, EditCase{"IconTextAllowed", false, -1, true},
                      EditCase{"FilenameRefused", true, kName, false}, EditCase{"FilenameAllowed", true, -1, true},
                      EditCase{"TitleRefused", true, kTitle, false}, EditCase{"TitleAllowed", true, kTitle, true}),
    [](const auto &param) { return std::string(param.param.name); });

// The editor takes no more than the column's limit: 8 bytes of UTF-8, a
// two-byte character that would not fit whole left out.
TEST_F(ModelListTest, EditorHoldsTheColumnsLimit)
{
    useDetails();
    addRows(1);
    proc->allowEdit = true;
    ASSERT_TRUE(list->openEdit(0, kTitle));
    // The seven letters take 7 bytes and the accented one needs 2, making 9, so it is dropped.
    // What follows it goes too, although the x alone would have fitted as the eighth byte.
    typeIntoEditor(QString::fromUtf8("abcdefg\xc3\xa9xyz"));
    EXPECT_EQ(text(0, kTitle), "abcdefg");
    ASSERT_TRUE(list->openEdit(0, kName));
    typeIntoEditor(QString::fromUtf8("a name longer than eight bytes \xc3\xa9"));
    EXPECT_EQ(text(0), QString::fromUtf8("a name longer than eight bytes \xc3\xa9"));
}

TEST_F(ModelListTest, EscapeEndsAnEditWithoutStoring)
{
    addRows(2);
    // Edits are allowed here, so an unchanged name can only be the work of Escape.
    proc->allowEdit = true;
    ASSERT_TRUE(list->openEdit(0));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // A cancelled edit is told as ended, but the filter is not asked, since there is nothing to
    // store.
    EXPECT_EQ(proc->codes(), (std::vector<Told>{EditEnded}));
    EXPECT_FALSE(proc->seen[0].stored);
    EXPECT_EQ(text(0), "r0");
}

TEST_F(ModelListTest, ReadOnlyColumnsAndMissingRowsDoNotOpen)
{
    useDetails();
    addRows(2);
    EXPECT_FALSE(list->openEdit(0, kNumber));
    EXPECT_FALSE(list->openEdit(0, kType));
    EXPECT_FALSE(list->openEdit(-1, kName));
    // Row 2 is one past the last of two rows.
    EXPECT_FALSE(list->openEdit(2, kName));
    EXPECT_FALSE(list->isEditing());
    EXPECT_TRUE(proc->seen.empty());
}

TEST_F(ModelListTest, RemovingTheEditedRowEndsQuietly)
{
    addRows(2);
    ASSERT_TRUE(list->openEdit(0));
    model->removeRow(0);
    QApplication::processEvents();
    EXPECT_FALSE(list->isEditing());
    // Whether the end is told is left open; what must not happen is asking about a text whose row
    // is gone. The name found at row 0 afterwards is that of the row that moved up.
    for (const Notification &n : proc->seen)
        EXPECT_NE(n.what, EditAsked);
    EXPECT_EQ(text(0), "r1");
}

// Alt with mouse button 1 edits the cell under the pointer, in every view.
TEST_F(ModelListTest, AltClickEditsInPlace)
{
    useDetails();
    addRows(3);
    for (std::uint32_t attributes : {std::uint32_t(CV_ICON), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        setView(attributes);
        // The two views have different types, so one is cast to their common base for the
        // conditional to have a single type.
        QAbstractItemView *view =
            attributes & CV_DETAIL ? static_cast<QAbstractItemView *>(list->rightPane()) : list->itemsView();
        // The title lies in the right pane and the name is what the icon view shows, so the cell
        // always belongs to the view being clicked.
        const QModelIndex cell = model->index(2, attributes & CV_DETAIL ? kTitle : kName);
        proc->seen.clear();
        proc->allowEdit = true;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, view->visualRect(cell).center());
        ASSERT_TRUE(list->isEditing());
        typeIntoEditor("alt");
        EXPECT_EQ(cell.data().toString(), "alt");
        ASSERT_EQ(proc->codes(), (std::vector<Told>{EditAsked, EditEnded}));
        EXPECT_EQ(proc->seen[0].column, cell.column());
    }
}

// --- popups, keys, drag and drop -----------------------------------------------

TEST_F(ModelListTest, RightClickReportsTheRowUnderThePointer)
{
    useDetails();
    addRows(4);
    for (std::uint32_t attributes : {std::uint32_t(CV_ICON), std::uint32_t(CV_DETAIL | CA_DETAILSVIEWTITLES)}) {
        SCOPED_TRACE(attributes);
        setView(attributes);
        list->setAllSelected(false);
        // Row 0 is selected while the click goes to row 2, so a right click that changed the
        // selection would be noticed.
        list->setRowSelected(0, true);
        proc->seen.clear();

        // A real click on the window, so the platform's context-menu event follows.
        QWindow *handle = window->windowHandle();
        // The event is sent to the window, so the point must be in window coordinates, not the
        // list's.
        const QPoint onRow = list->mapTo(window.get(), list->rowTextRect(2).center());
        QTest::mouseClick(handle, Qt::RightButton, {}, onRow);
        ASSERT_EQ(proc->codes(), (std::vector<Told>{ContextMenu}));
        EXPECT_EQ(proc->seen[0].row, 2);
        EXPECT_EQ(proc->seen[0].position, window->mapToGlobal(onRow));
        // Mouse button 2 leaves the selection as it was.
        EXPECT_EQ(list->selectedRows(), std::vector<int>{0});

        proc->seen.clear();
        // A point near the lower right corner, well clear of the four rows, must be reported as
        // row -1.
        const QPoint background = list->mapTo(window.get(), QPoint(list->width() - 30, list->height() - 40));
        QTest::mouseClick(handle, Qt::RightButton, {}, background);
        ASSERT_EQ(proc->codes(), (std::vector<Told>{ContextMenu}));
        EXPECT_EQ(proc->seen[0].row, -1);
        EXPECT_EQ(proc->seen[0].position, window->mapToGlobal(background));
    }
}

TEST_F(ModelListTest, KeyHandlerSeesKeysFirst)
{
    addRows(2);
    std::vector<int> taken;
    // Returning true takes the key away from the view; returning false lets the view handle it as
    // usual.
    list->setKeyHandler([&](QKeyEvent &event) {
        if (event.key() == Qt::Key_F10 && (event.modifiers() & Qt::ShiftModifier)) {
            taken.push_back(event.key());
            return true;
        }
        return false;
    });
    list->setCurrentRow(0);
    QTest::keyClick(list->currentView(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(list->currentView(), Qt::Key_F10);
    // The handler declines this key, so it reaches the view and moves the cursor from row 0 to 1.
    // That shows a handler does not block the keys it leaves alone.
    QTest::keyClick(list->currentView(), Qt::Key_Right);
    EXPECT_EQ(taken, std::vector<int>{Qt::Key_F10});
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(ModelListTest, DragOverAsksThePageAndDropCarriesTheData)
{
    addRows(2);
    QApplication::processEvents();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.wav")});
    QWidget *vp = list->currentView()->viewport();
    const QPoint background(vp->width() - 20, vp->height() - 20);
    const QPoint onRow = vp->mapFrom(list, list->rowTextRect(1).center());

    QDragEnterEvent enter(background, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    // The enter event is accepted without asking the filter: the log checked below holds only the
    // questions from the three moves.
    ASSERT_TRUE(enter.isAccepted());
    // Copy and move are both offered, so this also checks that the list settles on copy.
    auto move = [&](const QPoint &at) {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };

    proc->acceptDrag = false;
    EXPECT_FALSE(move(background));
    proc->acceptDrag = true;
    EXPECT_TRUE(move(background));
    EXPECT_FALSE(move(onRow)); // this page refuses drops on a row
    // The refused moves were asked about as well; the filter's answer, not the list, turned them
    // down.
    ASSERT_EQ(proc->codes(), (std::vector<Told>{DragOver, DragOver, DragOver}));
    EXPECT_EQ(proc->seen[0].mime, &mime);
    EXPECT_EQ(proc->seen[2].row, 1);

    proc->seen.clear();
    QDropEvent dropped(background, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    // The drop asks the filter once more before it is told, so the answer given to the last move
    // is not simply reused.
    ASSERT_EQ(proc->codes(), (std::vector<Told>{DragOver, Dropped}));
    EXPECT_EQ(proc->seen[1].mime, &mime);
    EXPECT_EQ(proc->seen[1].row, -1);
    EXPECT_EQ(proc->seen[1].position, vp->mapTo(list, background));

    proc->seen.clear();
    // The drop ended the earlier drag, so a new one has to enter first. acceptDrag is still set,
    // and the refusal comes from the row under the pointer.
    QDragEnterEvent again(onRow, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &again);
    QDropEvent onto(onRow, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &onto);
    EXPECT_FALSE(onto.isAccepted());
    // The question is asked, but a refused drop must not be followed by the signal.
    EXPECT_EQ(proc->codes(), (std::vector<Told>{DragOver}));
}

TEST(ModelListAloneTest, WithoutAPageEditsAndDragsAreRefused)
{
    // Declared before the list, so the list is destroyed first and never outlives its model.
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem("kept"));
    ModelList list;
    list.setModel(&model, 0);
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    // Without a filter the editor still opens; the edit is refused when it ends, and the model
    // keeps its text.
    ASSERT_TRUE(list.openEdit(0));
    typeIntoEditor("changed");
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(model.index(0, 0).data().toString(), "kept");

    QMimeData mime;
    mime.setText("x");
    QWidget *vp = list.currentView()->viewport();
    // The point lies near the bottom of a list 200 pixels high, below its single row, so it is the
    // missing filter that refuses and not a row.
    QDragEnterEvent enter(QPoint(5, 150), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent event(QPoint(5, 150), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &event);
    EXPECT_FALSE(event.isAccepted());
}

// Selecting by mouse or keyboard never scrolls the icons of the left pane
// out of sight; the name column ends at the pane's edge.
TEST_F(ModelListTest, DetailsNamePaneKeepsItsIconsInSight)
{
    useDetails();
    addRows(3, "/home/user/music/a directory with a long name/track ");
    QTableView *left = list->leftPane();
    const QRect name = left->visualRect(model->index(1, kName));
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, name.center());
    // The click went to the left pane and the key goes to the right one; the cursor moves from row
    // 1 to 2 all the same, because the panes share their selection.
    QTest::keyClick(list->currentView(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(left->horizontalScrollBar()->value(), 0);
    EXPECT_GE(left->columnViewportPosition(kIcon), 0);
    // The name column must end exactly at the viewport's edge. Were it any wider, there would be
    // something to scroll to and the icons could slide out of sight.
    EXPECT_EQ(left->columnViewportPosition(kName) + left->columnWidth(kName), left->viewport()->width());
    EXPECT_EQ(list->selectedRows(), std::vector<int>{2});
}

TEST_F(ModelListTest, NameViewShowsLongNamesWhole)
{
    setView(CV_ICON);
    addRows(1, "/a/directory/deep/enough/to/be/wrapped/under/an/icon/");
    addRows(1, "/a/");
    // Lets the icon view lay out the rows first, so that any sizes it worked out for names under
    // icons would show up as too narrow after the switch.
    QApplication::processEvents();
    setView(CV_NAME | CV_FLOW);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_GE(list->rowTextRect(row).width(), list->fontMetrics().horizontalAdvance(text(row)));
    }
}

} // namespace
