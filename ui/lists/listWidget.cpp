/*
 * Shows one set of records either as icons or names in a list view or as details in two tree panes
 * beside a split bar. All three views share one model and one selection model, so records,
 * selection and cursor carry over when setContainerInfo() switches the view. Selection changes
 * made in code pass through sorted runs of rows, which can run ahead of the selection model;
 * flushSelection() must bring it level before rows or columns change. The pane layout follows from
 * the columns and the container info, and the left pane is refitted from the event loop. Edits go
 * from openEdit() through commitEdit() to editClosed(), and the page's callbacks may remove the
 * record on the way.
 */
#include "ui/lists/listWidget.h"

#include "core/profile.h"
#include "ui/lists/listAccessible.h"
#include "ui/lists/listDelegate.h"
#include "ui/lists/listModel.h"
#include "ui/lists/listView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <climits>

using lists::ListDelegate;
using lists::ListIconView;
using lists::ListModel;
using lists::ListOverlay;
using lists::ListTreeView;

// --- columns ---------------------------------------------------------------

ListColumn ListColumn::iconColumn(const QString &title)
{
    ListColumn column;
    column.title = title;
    column.kind = Kind::Icon;
    column.alignment = Qt::AlignCenter;
    return column;
}

ListColumn ListColumn::textColumn(const QString &title, bool readOnly)
{
    ListColumn column;
    column.title = title;
    column.kind = Kind::RecordText;
    column.readOnly = readOnly;
    return column;
}

// --- widget ------------------------------------------------------------------

ListWidget::ListWidget(QWidget *parent)
    : QWidget(parent), model_(new ListModel(this)), iconDelegate_(new ListDelegate(ListDelegate::Kind::Items, this)),
      treeDelegate_(new ListDelegate(ListDelegate::Kind::Details, this)),
      rightDelegate_(new ListDelegate(ListDelegate::Kind::Details, this)), stack_(new QStackedWidget(this)),
      iconView_(new ListIconView(this)), splitter_(new QSplitter(Qt::Horizontal)), left_(new ListTreeView(this)),
      right_(new ListTreeView(this)), overlay_(new ListOverlay(this))
{
    // Before the views are given the model and report it.
    lists::installListAccessibility();
    // One selection model serves the three views, so a record selected or given the cursor in one
    // view has the same state in the others.
    selection_ = new QItemSelectionModel(model_, this);
    model_->setSelectionModel(selection_);
    info_.attributes = CV_ICON;

    iconView_->setModel(model_);
    iconView_->setItemDelegate(iconDelegate_);
    // One delegate per view: a delegate's editor signals reach every view using it.
    left_->setItemDelegate(treeDelegate_);
    right_->setItemDelegate(rightDelegate_);
    for (ListTreeView *pane : {left_, right_}) {
        pane->setModel(model_);
        splitter_->addWidget(pane);
    }
    // The views made their own selection models; all share one.
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{iconView_, left_, right_}) {
        // setSelectionModel() does not delete the model it replaces, so the old one is fetched
        // first and deleted once the view has let go of it. The views must already have their
        // model: setModel() would install a fresh selection model and undo the sharing.
        QItemSelectionModel *own = view->selectionModel();
        view->setSelectionModel(selection_);
        delete own;
    }
    splitter_->setChildrenCollapsible(false);
    // The split bar keeps its place in pixels; the right pane takes the rest.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setHandleWidth(4);
    left_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The left pane holds the names; paths differ at their ends.
    left_->setTextElideMode(Qt::ElideLeft);
    // The two panes scroll as one although only the right one shows a bar. The pair of connections
    // does not loop, because setValue() with the value a bar already has emits nothing.
    connect(right_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, right_->verticalScrollBar(), &QScrollBar::setValue);
    // The splitter emits this when its handle is dragged, not when applySplitBar() sets sizes. A
    // drag therefore fixes the width and ends the automatic growth of the left pane.
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int position, int) {
        info_.splitBar = position;
        splitBarMoved_ = true;
    });

    stack_->addWidget(iconView_);
    stack_->addWidget(splitter_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    overlay_->hide();

    // The left pane follows the names it shows.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListWidget::fitLeftPaneLater);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ListWidget::fitLeftPaneLater);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListWidget::fitLeftPaneLater);
    // Only changes that start in a left pane column can alter the width the names need.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (from.column() <= info_.lastLeftField)
            fitLeftPaneLater();
    });
    // The name column itself is left out by the strict comparison: it stretches with the pane, so
    // each fit resizes it and would ask for another fit.
    connect(left_->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column < info_.lastLeftField)
            fitLeftPaneLater();
    });

    // The cached runs hold row numbers, so they go stale when rows come or go as well as when the
    // selection changes. The flag only marks them; selectedRuns() rebuilds them when next asked.
    auto dirty = [this] { selectionDirty_ = true; };
    connect(selection_, &QItemSelectionModel::selectionChanged, this, dirty);
    connect(model_, &QAbstractItemModel::rowsInserted, this, dirty);
    // As in any list with records, one of them has the cursor: keys such as
    // Delete act on it even before a record was clicked.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!selection_->currentIndex().isValid() && model_->size() > 0)
            selection_->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(model_, &QAbstractItemModel::modelReset, this, dirty);
    // A reset may bring other columns, so they are shared out between the panes again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumnsToPanes(); });

    for (ListDelegate *delegate : {iconDelegate_, treeDelegate_, rightDelegate_})
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { editClosed(); });

    applyView();
}

ListWidget::~ListWidget()
{
    // Editors closed while the children go must not reach a half-gone list.
    editRecord_ = nullptr;
    // Child widgets and objects are deleted by the base class destructors, after this class's
    // members are gone. A closeEditor signal arriving then would run editClosed() on members that
    // no longer exist, so the connections are cut here.
    for (ListDelegate *delegate : {iconDelegate_, treeDelegate_, rightDelegate_})
        disconnect(delegate, nullptr, this, nullptr);
}

// --- records -------------------------------------------------------------------

ListRecords ListWidget::allocateRecords(std::size_t count)
{
    // The returned vector owns the records until one of the insert methods moves them into the
    // model; dropping it frees them.
    ListRecords records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(std::make_unique<ListRecord>());
    return records;
}

ListRecord *ListWidget::insertRecords(ListRecords records)
{
    // Pending runs refer to the rows as they are now, so they are handed over before the
    // insertion. The selection model then adjusts its ranges to the new rows by itself.
    flushSelection();
    return model_->insertAt(model_->size(), std::move(records));
}

ListRecord *ListWidget::insertRecordsAfter(const ListRecord *after, ListRecords records)
{
    flushSelection();
    // A null record means the front of the list. A record that is not in the list inserts nothing,
    // and the records passed in are freed with the parameter.
    if (!after)
        return model_->insertAt(0, std::move(records));
    const int row = model_->rowOf(after);
    if (row < 0)
        return nullptr;
    return model_->insertAt(row + 1, std::move(records));
}

ListRecord *ListWidget::insertRecord(std::unique_ptr<ListRecord> record)
{
    ListRecords records;
    records.push_back(std::move(record));
    return insertRecords(std::move(records));
}

void ListWidget::removeRecord(ListRecord *record)
{
    ListRecord *const one[] = {record};
    removeRecords(one);
}

void ListWidget::removeRecords(std::span<ListRecord *const> records)
{
    // As with insertion, pending row numbers must reach the selection model before rows disappear.
    flushSelection();
    std::vector<int> rows;
    rows.reserve(records.size());
    // All rows are looked up before any is removed, since each removal would shift the rows behind
    // it. Records that are not in the list are skipped.
    for (ListRecord *record : records) {
        const int row = model_->rowOf(record);
        if (row < 0)
            continue;
        rows.push_back(row);
        // Forgetting the record under edit makes editClosed() return early when its editor goes,
        // so no editEnded is emitted for a removed record.
        if (record == editRecord_)
            editRecord_ = nullptr;
    }
    model_->removeRowsOf(std::move(rows));
}

void ListWidget::removeAllRecords()
{
    flushSelection();
    editRecord_ = nullptr;
    model_->removeAll();
}

quint64 ListWidget::recordsGeneration() const
{
    return model_->generation();
}

int ListWidget::recordCount() const
{
    return model_->size();
}

ListRecord *ListWidget::firstRecord() const
{
    return model_->at(0);
}

// On an empty list this asks the model for row -1, just as nextRecord() asks for the row past the
// end, so at() has to cope with rows outside the list.
ListRecord *ListWidget::lastRecord() const
{
    return model_->at(model_->size() - 1);
}

ListRecord *ListWidget::nextRecord(const ListRecord *record) const
{
    const int row = model_->rowOf(record);
    return row < 0 ? nullptr : model_->at(row + 1);
}

ListRecord *ListWidget::previousRecord(const ListRecord *record) const
{
    const int row = model_->rowOf(record);
    return row < 0 ? nullptr : model_->at(row - 1);
}

ListRecord *ListWidget::recordAt(int index) const
{
    return model_->at(index);
}

int ListWidget::indexOf(const ListRecord *record) const
{
    return model_->rowOf(record);
}

void ListWidget::invalidateRecord(const ListRecord *record)
{
    // An unknown record reaches recordChanged() as a negative row.
    model_->recordChanged(model_->rowOf(record));
}

void ListWidget::invalidateRecords()
{
    model_->allChanged();
}

// --- emphasis ------------------------------------------------------------------

const std::vector<std::pair<int, int>> &ListWidget::selectedRuns() const
{
    // While a handover is pending the runs are newer than the selection model. Rebuilding them
    // from it would lose the changes not yet handed over.
    if (!selectionDirty_ || selectionPending_)
        return selectedRuns_;
    selectedRuns_.clear();
    const QItemSelection selection = selection_->selection();
    for (const QItemSelectionRange &range : selection)
        if (range.isValid())
            selectedRuns_.emplace_back(range.top(), range.bottom());
    std::sort(selectedRuns_.begin(), selectedRuns_.end());
    // Merge overlapping and adjacent runs (rows selected in several columns).
    std::size_t out = 0;
    // Sorting puts each run after those that start earlier, so one pass that compares with the
    // last kept run is enough. For example (0,2), (0,2), (3,5) becomes (0,5): the second run lies
    // within the first, and 3 is no more than 2 + 1.
    for (std::size_t i = 0; i < selectedRuns_.size(); ++i) {
        if (out > 0 && selectedRuns_[i].first <= selectedRuns_[out - 1].second + 1)
            selectedRuns_[out - 1].second = std::max(selectedRuns_[out - 1].second, selectedRuns_[i].second);
        else
            selectedRuns_[out++] = selectedRuns_[i];
    }
    selectedRuns_.resize(out);
    selectionDirty_ = false;
    return selectedRuns_;
}

bool ListWidget::isRowSelected(int row) const
{
    const auto &runs = selectedRuns();
    // INT_MAX as the second value makes the search pass a run that starts at row itself, so the
    // run before the result is the only one that can hold row. With runs (2,4) and (7,7), row 3
    // and row 5 both lead back to (2,4); 4 >= 3 holds, 4 >= 5 does not.
    auto it = std::upper_bound(runs.begin(), runs.end(), std::pair<int, int>(row, INT_MAX));
    return it != runs.begin() && std::prev(it)->second >= row;
}

int ListWidget::emphasis(const ListRecord *record) const
{
    // A record outside the list has no emphasis. The selected and cursored bits come from the
    // selection state, whereas the source bit is stored in the record itself.
    const int row = model_->rowOf(record);
    if (row < 0)
        return 0;
    int result = 0;
    if (isRowSelected(row))
        result |= CRA_SELECTED;
    if (selection_->currentIndex().isValid() && selection_->currentIndex().row() == row)
        result |= CRA_CURSORED;
    if (record->source_)
        result |= CRA_SOURCE;
    return result;
}

ListRecord *ListWidget::nextRecordWithEmphasis(const ListRecord *after, int wanted) const
{
    int row = 0;
    // The search starts one row behind the given record, so passing each result back in walks the
    // list without repeats. Null starts at the first row.
    if (after) {
        row = model_->rowOf(after);
        if (row < 0)
            return nullptr;
        ++row;
    }
    const int count = model_->size();
    if (wanted & CRA_CURSORED) {
        // One record at most has the cursor.
        const QModelIndex current = selection_->currentIndex();
        // A cursor above the starting row was already passed. With the cursor on row 5 and after
        // on row 5, the search starts at row 6 and ends here.
        if (!current.isValid() || current.row() < row)
            return nullptr;
        ListRecord *record = model_->at(current.row());
        // The cursor may be wanted together with other flags, so the record must show all of them.
        return (emphasis(record) & wanted) == wanted ? record : nullptr;
    }
    if (wanted & CRA_SELECTED) {
        // Jump from selected run to selected run.
        const auto &runs = selectedRuns();
        auto it = std::upper_bound(runs.begin(), runs.end(), std::pair<int, int>(row, INT_MAX));
        // The search finds the first run that starts below row, but the run before it may still
        // reach row. With runs (2,4) and (9,9) and row 3 it finds (9,9), steps back to (2,4) and
        // goes on from row 3.
        if (it != runs.begin() && std::prev(it)->second >= row)
            --it;
        for (; it != runs.end(); ++it) {
            for (int r = std::max(row, it->first); r <= it->second && r < count; ++r) {
                ListRecord *record = model_->at(r);
                if (!(wanted & CRA_SOURCE) || record->source_)
                    return record;
            }
        }
        return nullptr;
    }
    // Without the cursor or selection flags each record is looked at in turn; if the source flag
    // is not wanted either, the next record is the answer.
    for (; row < count; ++row) {
        ListRecord *record = model_->at(row);
        if (!(wanted & CRA_SOURCE) || record->source_)
            return record;
    }
    return nullptr;
}

namespace {

// Selects or deselects row in sorted disjoint [first, last] runs, joining
// and splitting runs as needed. The row's state must change.
void editRuns(std::vector<std::pair<int, int>> &runs, int row, bool on)
{
    auto it = std::upper_bound(runs.begin(), runs.end(), std::pair<int, int>(row, INT_MAX));
    if (on) {
        // The row goes in as a run of its own and is then joined to its neighbours. Adding row 4
        // to (1,3), (5,6) first gives (1,4), (5,6) and then (1,6).
        it = runs.insert(it, {row, row});
        if (it != runs.begin() && std::prev(it)->second + 1 == row) {
            std::prev(it)->second = row;
            it = std::prev(runs.erase(it));
        }
        if (std::next(it) != runs.end() && std::next(it)->first == row + 1) {
            it->second = std::next(it)->second;
            runs.erase(std::next(it));
        }
    } else {
        // This relies on row being selected: for a row outside the runs it would cut the wrong run
        // or step before the beginning.
        --it; // the run holding row
        // The bounds are copied because erase() invalidates the run they come from. The upper
        // remainder is inserted first and the lower one before it, which keeps the order: taking
        // row 4 out of (1,6) leaves (1,3), (5,6).
        const auto [first, end] = *it;
        it = runs.erase(it);
        if (row < end)
            it = runs.insert(it, {row + 1, end});
        if (first < row)
            runs.insert(it, {first, row - 1});
    }
}

} // namespace

void ListWidget::selectRow(int row, bool on)
{
    // Few runs of selected rows (the usual case: walking the list and
    // selecting each record) are handed over whole and merged, so the
    // selection stays one range; adding row ranges one by one would make
    // every later change cost as much as all earlier ones. A scattered
    // selection is kept in the runs and handed over whole once, when the
    // event loop comes round or before anything else reads or changes the
    // selection model (a view's mouse or key, a record inserted or removed):
    // the selection model's cost per change grows with its ranges.
    constexpr std::size_t kWholeRuns = 32;
    // From here on only the cached runs change. The pending flag makes selectedRuns() trust them,
    // and one timer serves all changes up to the next handover. The no-change test matters because
    // editRuns() expects the row's state to flip.
    if (row >= 0 && selectedRuns().size() >= kWholeRuns) {
        if (isRowSelected(row) == on)
            return;
        editRuns(selectedRuns_, row, on);
        if (!selectionPending_) {
            selectionPending_ = true;
            QTimer::singleShot(0, this, &ListWidget::flushSelection);
        }
        return;
    }
    std::vector<std::pair<int, int>> runs;
    const int last = model_->size() - 1;
    // A negative row stands for the whole list: one run over all rows when selecting, no runs when
    // deselecting or when the list is empty.
    if (row < 0) {
        if (on && last >= 0)
            runs.emplace_back(0, last);
    } else {
        if (isRowSelected(row) == on)
            return;
        runs = selectedRuns();
        editRuns(runs, row, on);
    }
    handOverRuns(runs);
}

void ListWidget::handOverRuns(const std::vector<std::pair<int, int>> &runs)
{
    // Cleared before select(), so that slots reached by selectionChanged read the runs afresh from
    // the selection model rather than being given the cache.
    selectionPending_ = false;
    QItemSelection selection;
    for (const auto &[first, end] : runs)
        selection.append(QItemSelectionRange(model_->index(first, 0), model_->index(end, model_->recordColumn())));
    // The runs describe the complete selection, so they replace what was there; an empty set of
    // runs clears it. Each range spans from the first column to the record column, that is, whole
    // rows.
    selection_->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ListWidget::flushSelection()
{
    if (!selectionPending_)
        return;
    const std::vector<std::pair<int, int>> runs = selectedRuns_;
    handOverRuns(runs);
}

void ListWidget::setEmphasis(ListRecord *record, int which, bool on)
{
    // Without a record the call is about the whole list: select or deselect all, take the cursor
    // away, or show the source overlay around the list. Setting the cursor without naming a record
    // does nothing.
    if (!record) {
        if (which & CRA_SELECTED)
            selectRow(-1, on);
        if ((which & CRA_CURSORED) && !on)
            selection_->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        if (which & CRA_SOURCE) {
            overlay_->setVisible(on);
            if (on) {
                overlay_->setGeometry(rect());
                overlay_->raise();
                overlay_->update();
            }
        }
        return;
    }
    const int row = model_->rowOf(record);
    if (row < 0)
        return;
    if (which & CRA_SELECTED)
        selectRow(row, on);
    if (which & CRA_CURSORED) {
        if (on) {
            // NoUpdate moves the cursor and leaves the selection as it is; the two emphases are
            // set independently.
            selection_->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
        } else if (selection_->currentIndex().row() == row) {
            // Only the record that has the cursor can lose it; turning it off for another record
            // changes nothing.
            selection_->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
    }
    if ((which & CRA_SOURCE) && record->source_ != on) {
        record->source_ = on;
        model_->recordChanged(row);
    }
}

bool ListWidget::hasListSourceEmphasis() const
{
    // isHidden() reports the overlay's own state. isVisible() would also be false whenever the
    // list or a parent of it is not on screen.
    return !overlay_->isHidden();
}

// --- columns and views ---------------------------------------------------------

void ListWidget::setColumns(std::vector<ListColumn> columns)
{
    // Pending runs are handed over and the edit is forgotten while the old columns still stand,
    // since the ranges and the edited column are both expressed in them.
    flushSelection();
    editRecord_ = nullptr;
    model_->setColumns(std::move(columns));
}

const std::vector<ListColumn> &ListWidget::columns() const
{
    return model_->columns();
}

void ListWidget::invalidateColumns()
{
    model_->allChanged();
    left_->header()->viewport()->update();
    right_->header()->viewport()->update();
}

ContainerInfo ListWidget::containerInfo() const
{
    return info_;
}

void ListWidget::setContainerInfo(const ContainerInfo &info, std::uint32_t changeMask)
{
    // Only the fields named in the mask are taken over; the others in info are ignored.
    if (changeMask & CMA_FLWINDOWATTR)
        info_.attributes = info.attributes;
    if (changeMask & CMA_PFIELDINFOLAST)
        info_.lastLeftField = info.lastLeftField;
    // A position set here is still the least width only: until the user drags the bar,
    // applySplitBar() may make the pane wider.
    if (changeMask & CMA_XVERTSPLITBAR)
        info_.splitBar = std::max(info.splitBar, 0);
    // Columns are placed before the view is applied, because applyView() asks which panes are
    // visible and how their sections resize.
    if (changeMask & CMA_PFIELDINFOLAST)
        applyColumnsToPanes();
    applyView();
}

void ListWidget::setViewAttributes(std::uint32_t attributes)
{
    // The other fields keep their defaults, which the mask keeps from being copied.
    ContainerInfo info;
    info.attributes = attributes;
    setContainerInfo(info, CMA_FLWINDOWATTR);
}

void ListWidget::applyColumnsToPanes()
{
    const int columns = int(model_->columns().size());
    // A split beyond the last column is cut back to it. With 5 columns and lastLeftField 1, the
    // left pane shows columns 0 and 1 and the right one 2 to 4; column 5, the record column, is
    // hidden in both.
    const int lastLeft = info_.lastLeftField < columns ? info_.lastLeftField : columns - 1;
    for (int c = 0; c <= columns; ++c) {
        const bool recordColumn = c == columns;
        left_->setColumnHidden(c, recordColumn || c > lastLeft);
        // With no columns described the record column stands alone.
        right_->setColumnHidden(c, recordColumn ? columns > 0 : c <= lastLeft);
    }
    // A pane without columns is hidden altogether. With no columns described the right pane stays,
    // as it shows the record column.
    left_->setVisible(lastLeft >= 0);
    right_->setVisible(lastLeft < columns - 1 || columns == 0);
    std::vector<bool> separators;
    for (const ListColumn &column : model_->columns())
        separators.push_back(column.separator);
    treeDelegate_->setSeparators(separators);
    rightDelegate_->setSeparators(std::move(separators));
    iconView_->setModelColumn(model_->recordColumn());
    for (ListTreeView *pane : {left_, right_}) {
        QHeaderView *header = pane->header();
        header->setSectionsMovable(false);
        header->setStretchLastSection(false);
        header->setDefaultAlignment(Qt::AlignCenter);
        for (int c = 0; c < columns; ++c) {
            if (pane == left_ && c == lastLeft)
                // The left pane's last column (the name) takes the pane's
                // width, so the icons never scroll out of sight beside it.
                header->setSectionResizeMode(c, QHeaderView::Stretch);
            else
                header->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    }
    lists::reportViewChanged(this);
}

void ListWidget::applyView()
{
    const std::uint32_t a = info_.attributes;
    const bool mini = a & CV_MINI;
    const int iconExtent = style()->pixelMetric(mini ? QStyle::PM_SmallIconSize : QStyle::PM_IconViewIconSize);
    const QSize iconSize(iconExtent, iconExtent);
    const bool hadFocus = stack_->currentWidget() && stack_->currentWidget()->isAncestorOf(focusWidget());

    if (a & CV_DETAIL) {
        // The panes must share one row height or their rows would not line up. With 16 pixel icons
        // and an 18 pixel font both get max(16, 18) + 4 = 22.
        const int rowHeight = std::max(iconExtent, fontMetrics().height()) + 4;
        treeDelegate_->setRowHeight(rowHeight);
        rightDelegate_->setRowHeight(rowHeight);
        // An icon column starts as wide as its icons or its title; like
        // every other column, its header resizes it.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        for (ListTreeView *pane : {left_, right_}) {
            pane->setIconSize(iconSize);
            pane->setHeaderHidden(!(a & CA_DETAILSVIEWTITLES));
            QHeaderView *header = pane->header();
            for (int c = 0; c < int(model_->columns().size()); ++c) {
                // A stretched icon column is passed over, as its width comes from the pane.
                if (model_->columns()[std::size_t(c)].kind == ListColumn::Kind::Icon &&
                    header->sectionResizeMode(c) == QHeaderView::Interactive)
                    header->resizeSection(c, std::max(header->sectionSizeHint(c), iconExtent + 4 * margin));
            }
            pane->doItemsLayout();
        }
        stack_->setCurrentWidget(splitter_);
        // The split depends on the page's width and on the section widths set above, so it comes
        // last.
        applySplitBar();
        setFocusProxy(right_->isVisibleTo(splitter_) ? static_cast<QWidget *>(right_) : left_);
    } else {
        iconView_->setIconSize(iconSize);
        if (a & (CV_NAME | CV_TEXT)) {
            iconView_->setViewMode(QListView::ListMode);
            iconView_->setFlow(QListView::TopToBottom);
            iconView_->setWrapping(a & CV_FLOW);
            // Icon view wraps texts under the icon; a name view line is whole
            // and as wide as its own text.
            iconView_->setWordWrap(false);
            iconView_->setUniformItemSizes(false);
        } else {
            iconView_->setViewMode(QListView::IconMode);
            iconView_->setFlow(QListView::LeftToRight);
            iconView_->setWrapping(true);
            iconView_->setMovement(QListView::Static);
            iconView_->setWordWrap(true);
            iconView_->setUniformItemSizes(true);
        }
        iconView_->setResizeMode(QListView::Adjust);
        // Mode and movement changes reset these; records are never dragged.
        iconView_->setDragEnabled(false);
        iconView_->viewport()->setAcceptDrops(true);
        stack_->setCurrentWidget(iconView_);
        setFocusProxy(iconView_);
    }
    if (hadFocus)
        currentView()->setFocus();
    lists::reportViewChanged(this);
}

void ListWidget::applySplitBar()
{
    // With one pane alone there is nothing to divide.
    if (!left_->isVisibleTo(splitter_) || !right_->isVisibleTo(splitter_))
        return;
    const int room = splitter_->width() - splitter_->handleWidth();
    // The split bar is the least width of the left pane; until the user
    // moves it, the pane also grows with the list to show its names whole,
    // up to half the list, so that names that differ early stay apart.
    int width = info_.splitBar;
    // With a splitter of 604 pixels and a handle of 4, room is 600 and the cap 300. For a splitBar
    // of 100, names needing 250 give a width of 250; names needing 400 give 300.
    if (!splitBarMoved_)
        width = std::max(width, std::min(namesWidth(), room / 2));
    // In a list narrower than the wanted width the total is raised, so the right pane is still
    // given at least one pixel.
    const int total = std::max(room, width + 1);
    splitter_->setSizes({width, std::max(total - width, 1)});
}

int ListWidget::namesWidth() const
{
    const int columns = int(model_->columns().size());
    const int lastLeft = std::min(info_.lastLeftField, columns - 1);
    // Adds up the frame on both sides, the header widths of the leading columns and the widest
    // content of the name column: with a 1 pixel frame, an icon column of 40 and names of 180 this
    // is 2 + 40 + 180 = 222.
    int width = 2 * left_->frameWidth();
    for (int c = 0; c <= lastLeft; ++c) {
        // The columns before the name keep the width their headers give them.
        if (!left_->isColumnHidden(c))
            width += c < lastLeft ? left_->header()->sectionSize(c) : std::max(0, left_->contentsWidth(c));
    }
    return width;
}

void ListWidget::fitLeftPaneLater()
{
    // Inserting many records one by one raises this for each of them; the flag folds them into one
    // fit when the event loop comes round.
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        // The view may have been switched since the timer was set, and only the details view has a
        // split bar.
        if (stack_->currentWidget() == splitter_)
            applySplitBar();
    });
}

QWidget *ListWidget::currentView() const
{
    if (stack_->currentWidget() == iconView_)
        return iconView_;
    return right_->isVisibleTo(splitter_) ? static_cast<QWidget *>(right_) : left_;
}

QWidget *ListWidget::leftDetailsPane() const
{
    return left_;
}

QWidget *ListWidget::rightDetailsPane() const
{
    return right_;
}

// --- geometry ------------------------------------------------------------------

QRect ListWidget::recordTextRect(const ListRecord *record) const
{
    const int row = model_->rowOf(record);
    if (row < 0)
        return {};
    if (stack_->currentWidget() == iconView_) {
        const QRect r = iconView_->textRect(model_->index(row, model_->recordColumn()));
        return r.isValid() ? QRect(iconView_->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
    }
    int column = model_->textColumn();
    const int columns = int(model_->columns().size());
    // Without a text column the first column right of the split stands in. With 4 columns and
    // lastLeftField 3 the sum 4 is clamped to 3, the last real column.
    if (column < 0)
        column = columns == 0 ? model_->recordColumn() : std::clamp(info_.lastLeftField + 1, 0, columns - 1);
    // The rectangle comes in the coordinates of the pane's viewport and is mapped to the list, as
    // callers know nothing of the panes.
    ListTreeView *pane = column <= info_.lastLeftField && left_->isVisibleTo(splitter_) ? left_ : right_;
    const QRect r = pane->visualRect(model_->index(row, column));
    return r.isValid() ? QRect(pane->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

ListRecord *ListWidget::recordUnder(QWidget *view, const QPoint &viewportPos) const
{
    auto *itemView = qobject_cast<QAbstractItemView *>(view);
    if (!itemView)
        return nullptr;
    const QModelIndex index = itemView->indexAt(viewportPos);
    return index.isValid() ? model_->at(index.row()) : nullptr;
}

ListRecord *ListWidget::recordAt(const QPoint &position) const
{
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{iconView_, left_, right_}) {
        // Only views on the page in front count; the others keep their old geometry and could
        // claim the position too.
        if (!view->isVisibleTo(this) ||
            stack_->currentWidget() != (view == iconView_ ? static_cast<QWidget *>(iconView_) : splitter_))
            continue;
        const QPoint local = view->viewport()->mapFrom(this, position);
        if (view->viewport()->rect().contains(local))
            return recordUnder(view, local);
    }
    return nullptr;
}

// --- page hooks and signals ---------------------------------------------------

bool ListWidget::handleKey(QKeyEvent &event)
{
    // Without a handler the key counts as not handled.
    return keyHandler_ && keyHandler_(event);
}

void ListWidget::setKeyHandler(std::function<bool(QKeyEvent &)> handler)
{
    keyHandler_ = std::move(handler);
}

void ListWidget::setDropFilter(DropFilter filter)
{
    dropFilter_ = std::move(filter);
}

void ListWidget::setEditFilter(EditFilter filter)
{
    editFilter_ = std::move(filter);
}

void ListWidget::requestContextMenu(QWidget *view, const QPoint &viewportPos, const QPoint &globalPos, bool byMouse)
{
    ListRecord *record = nullptr;
    QPoint position = globalPos;
    if (byMouse) {
        record = recordUnder(view, viewportPos);
    } else {
        // From the keyboard: the record with the cursor, the menu beside it.
        record = nextRecordWithEmphasis(nullptr, CRA_CURSORED);
        const QRect text = recordTextRect(record);
        // If there is no valid text rectangle to go by, the menu opens at the centre of the list.
        position = mapToGlobal(text.isValid() ? text.bottomRight() : rect().center());
    }
    emit contextMenuRequested(record, position);
}

bool ListWidget::dragOver(QWidget *view, const QPoint &viewportPos, const QMimeData *mime, Qt::DropAction *action)
{
    // Without a filter no drop is accepted. The filter gets a null record over empty space and
    // decides whether the list itself takes the drop.
    if (!dropFilter_ || !dropFilter_(mime, recordUnder(view, viewportPos)))
        return false;
    // Only what the drag carries is taken: the sources stay where they are.
    *action = Qt::CopyAction;
    return true;
}

bool ListWidget::drop(QWidget *view, const QPoint &viewportPos, const QMimeData *mime, Qt::DropAction *action)
{
    // The page sees the drop only where it would take it.
    if (!dragOver(view, viewportPos, mime, action))
        return false;
    auto *itemView = qobject_cast<QAbstractItemView *>(view);
    // The signal carries the position in list coordinates, whichever view received the drop.
    const QPoint position = itemView ? itemView->viewport()->mapTo(this, viewportPos) : viewportPos;
    emit dropped(mime, recordUnder(view, viewportPos), position);
    return true;
}

// --- direct editing --------------------------------------------------------------

bool ListWidget::isTextColumn(int column) const
{
    // A negative column means the text under the icon or in the name view, which is always the
    // record's own text.
    return column < 0 || (column < int(model_->columns().size()) &&
                          model_->columns()[std::size_t(column)].kind == ListColumn::Kind::RecordText);
}

bool ListWidget::isEditing() const
{
    return editRecord_ != nullptr;
}

bool ListWidget::editAt(QWidget *view, const QPoint &viewportPos)
{
    auto *itemView = qobject_cast<QAbstractItemView *>(view);
    if (!itemView)
        return false;
    const QModelIndex index = itemView->indexAt(viewportPos);
    if (!index.isValid())
        return false;
    const bool details = stack_->currentWidget() == splitter_;
    // Outside the details view the column is passed as -1, the same value the edit callbacks later
    // receive.
    return openEdit(model_->at(index.row()), details ? index.column() : -1);
}

bool ListWidget::openEdit(ListRecord *record, int column)
{
    const int row = model_->rowOf(record);
    // Only one edit runs at a time; a second request is refused rather than closing the first.
    if (row < 0 || isEditing())
        return false;
    const bool details = stack_->currentWidget() == splitter_;
    QAbstractItemView *view = iconView_;
    QModelIndex index;
    if (details) {
        if (column < 0)
            column = model_->textColumn();
        if (column < 0 || column >= int(model_->columns().size()))
            return false;
        ListTreeView *pane = column <= info_.lastLeftField ? left_ : right_;
        if (!pane->isVisibleTo(splitter_) || pane->isColumnHidden(column))
            return false;
        view = pane;
        index = model_->index(row, column);
    } else {
        column = -1;
        index = model_->index(row, model_->recordColumn());
    }
    if (!(model_->flags(index) & Qt::ItemIsEditable))
        return false;
    // The edit is recorded before edit() is called, so delegate signals raised while the editor
    // opens find the right record and column.
    editRecord_ = record;
    editColumn_ = column;
    editStored_ = false;
    editText_.clear();
    // The view gets the focus and scrolls first; doing so after edit() would take the focus away
    // from the new editor.
    view->setFocus();
    view->scrollTo(index);
    view->edit(index);
    // edit() returns nothing, so the presence of an editor widget tells whether it opened. If not,
    // the record is forgotten, or isEditing() would block all later edits.
    if (!view->indexWidget(index)) {
        editRecord_ = nullptr;
        return false;
    }
    return true;
}

bool ListWidget::commitEdit(ListRecord *record, int column, const QString &text)
{
    // Noted before the filter runs, because the filter may remove the record, which clears
    // editRecord_. The two then differ and the record must not be touched again.
    const bool edited = record == editRecord_;
    // No filter means no change is allowed. The size passed is one more than the UTF-8 length, not
    // the character count: "é" takes 2 bytes and is given as 3.
    const bool allow =
        editFilter_ && record && editFilter_(*record, column, text, std::size_t(text.toUtf8().size()) + 1);
    // The page may have removed the record meanwhile (removal forgets it).
    if (edited && editRecord_ != record)
        return false;
    // A refusal also cancels an earlier stored result, so editClosed() reports an empty text and
    // not stored.
    if (!allow) {
        editStored_ = false;
        return false;
    }
    if (isTextColumn(column)) {
        record->text = text;
    } else if (const ListColumn &c = model_->columns()[std::size_t(column)]; c.store) {
        c.store(*record, text);
    }
    // The column's store function is also the page's code, so whether this record is still under
    // edit is checked afresh.
    if (record == editRecord_) {
        editStored_ = true;
        editText_ = text;
    }
    model_->recordChanged(model_->rowOf(record));
    return true;
}

void ListWidget::editClosed()
{
    ListRecord *record = editRecord_;
    // Cleared before the signal goes out, so a slot sees no edit in progress and may open the next
    // one.
    editRecord_ = nullptr;
    // There is nothing to report if the record was removed or the columns were replaced while the
    // editor was open.
    if (!record || model_->rowOf(record) < 0)
        return;
    emit editEnded(record, editColumn_, editStored_ ? editText_ : QString(), editStored_);
    // The page may have removed the record meanwhile.
    model_->recordChanged(model_->rowOf(record));
}

// --- events --------------------------------------------------------------------

void ListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is not part of the layout, so it has to be resized by hand to keep covering the
    // list.
    overlay_->setGeometry(rect());
    // The cap of half the list changes with the width, so the split is worked out again.
    if (stack_->currentWidget() == splitter_)
        applySplitBar();
}

void ListWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The list draws no records itself; keys have to reach the view that does.
    currentView()->setFocus();
}
