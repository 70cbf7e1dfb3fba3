#include "ui/lists/modelListAccessible.h"

#include "ui/lists/modelList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace modellist {

namespace {

// The view a screen reader is shown: the icon view, or the details pane that
// has the keyboard (the right one unless the left one has it).
QAbstractItemView *shownView(const ModelList *list)
{
    QAbstractItemView *current = list->currentView();
    QAbstractItemView *left = list->leftPane();
    if (current && current != left && current != list->rightPane())
        return current;
    if (left && QApplication::focusWidget() == left && !left->isHidden())
        return left;
    return current;
}

class ListTable;

// One record's cell, a column title, or an icon or name view's item.
class ListCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    enum class Kind { Cell, Header, Item };

    ListCell(const ListTable *table, Kind kind, int row, int column)
        : table_(table), kind_(kind), row_(row), column_(column)
    {
    }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        switch (kind_) {
        case Kind::Header:
            return QAccessible::ColumnHeader;
        case Kind::Item:
            return QAccessible::ListItem;
        case Kind::Cell:
            break;
        }
        return QAccessible::Cell;
    }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface && kind_ != Kind::Header
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override;
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return kind_ == Kind::Header ? -1 : row_; }
    bool isSelected() const override;
    QAccessibleInterface *table() const override;

private:
    QModelIndex index() const;

    const ListTable *table_; // owns this cell and forgets it before it goes
    Kind kind_;
    int row_;
    int column_; // the model's column
};

// A view of the list as a screen reader sees it: in details view a table of
// every details column shown in either pane, else a list of the records.
class ListTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    ListTable(QAbstractItemView *view, ModelList *list)
        : QAccessibleWidget(view, qobject_cast<QTableView *>(view) ? QAccessible::Table : QAccessible::List),
          list_(list)
    {
    }

    ~ListTable() override { forgetCells(); }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }
    QAbstractItemModel *model() const { return view()->model(); }
    bool details() const { return role() == QAccessible::Table; }

    // The model columns a screen reader is shown, in their order.
    std::vector<int> shownColumns() const
    {
        std::vector<int> columns;
        if (!model() || !list_)
            return columns;
        if (!details()) {
            if (const auto *items = qobject_cast<const QListView *>(view()))
                columns.push_back(items->modelColumn());
            return columns;
        }
        const QTableView *left = list_->leftPane();
        const QTableView *right = list_->rightPane();
        for (int c = 0; c < model()->columnCount(); ++c) {
            if ((left && !left->isHidden() && !left->isColumnHidden(c)) ||
                (right && !right->isHidden() && !right->isColumnHidden(c)))
                columns.push_back(c);
        }
        return columns;
    }

    int shownIndexOf(int modelColumn) const
    {
        const std::vector<int> columns = shownColumns();
        const auto it = std::find(columns.begin(), columns.end(), modelColumn);
        return it == columns.end() ? -1 : int(it - columns.begin());
    }

    bool headersShown() const
    {
        const auto *table = qobject_cast<const QTableView *>(view());
        return table && !table->horizontalHeader()->isHidden();
    }

    // The pane that draws a column (the view itself outside details view).
    QAbstractItemView *viewShowing(int modelColumn) const
    {
        if (!details() || !list_)
            return view();
        QTableView *left = list_->leftPane();
        if (!left->isHidden() && !left->isColumnHidden(modelColumn))
            return left;
        return list_->rightPane();
    }

    // The cell that stands for the cursored record: its name where it is
    // shown, else the first cell that shows text, else the first one.
    int focusColumn() const
    {
        const std::vector<int> columns = shownColumns();
        if (columns.empty() || !list_)
            return -1;
        if (!details())
            return columns.front();
        if (std::find(columns.begin(), columns.end(), list_->nameColumn()) != columns.end())
            return list_->nameColumn();
        for (int c : columns)
            if (c != list_->iconColumn())
                return c;
        return columns.front();
    }

    QAccessibleInterface *cell(ListCell::Kind kind, int row, int modelColumn) const
    {
        const auto key = std::make_tuple(int(kind), row, modelColumn);
        if (const auto it = cells_.find(key); it != cells_.end())
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(it->second))
                return known;
        auto *made = new ListCell(this, kind, row, modelColumn);
        cells_[key] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    QAccessibleInterface *recordCell(int row, int modelColumn) const
    {
        return cell(details() ? ListCell::Kind::Cell : ListCell::Kind::Item, row, modelColumn);
    }

    // The child number of the cursored record's cell, -1 when none.
    int focusChild(int row) const
    {
        const int column = shownIndexOf(focusColumn());
        if (row < 0 || column < 0)
            return -1;
        const int columns = int(shownColumns().size());
        return (headersShown() ? columns : 0) + row * columns + column;
    }

    void forgetCells() const
    {
        for (const auto &[key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // --- QAccessibleInterface
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && list_)
            return list_->accessibleName();
        return QAccessibleWidget::text(type);
    }

    QAccessibleInterface *parent() const override
    {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : QAccessibleWidget::parent();
    }

    int childCount() const override
    {
        if (!model())
            return 0;
        const int columns = int(shownColumns().size());
        return (headersShown() ? columns : 0) + model()->rowCount() * columns;
    }

    QAccessibleInterface *child(int index) const override
    {
        const std::vector<int> columns = shownColumns();
        if (index < 0 || columns.empty() || index >= childCount())
            return nullptr;
        const int count = int(columns.size());
        if (headersShown()) {
            if (index < count)
                return cell(ListCell::Kind::Header, -1, columns[std::size_t(index)]);
            index -= count;
        }
        return recordCell(index / count, columns[std::size_t(index % count)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        if (child->role() == QAccessible::ColumnHeader) {
            for (int i = 0, n = headersShown() ? int(shownColumns().size()) : 0; i < n; ++i)
                if (this->child(i) == child)
                    return i;
            return -1;
        }
        const auto *cellInterface = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        if (!cellInterface)
            return -1;
        const int columns = int(shownColumns().size());
        return (headersShown() ? columns : 0) + cellInterface->rowIndex() * columns + cellInterface->columnIndex();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        for (int modelColumn : shownColumns()) {
            QAbstractItemView *pane = viewShowing(modelColumn);
            if (!pane)
                continue;
            const QModelIndex index = pane->indexAt(pane->viewport()->mapFromGlobal(global));
            if (index.isValid() && index.column() == modelColumn)
                return recordCell(index.row(), modelColumn);
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!view()->hasFocus() || !view()->selectionModel())
            return nullptr;
        const QModelIndex current = view()->selectionModel()->currentIndex();
        return current.isValid() ? child(focusChild(current.row())) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The popup menu, as a keyboard user opens it with Shift+F10.
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }

    void doAction(const QString &name) override
    {
        if (name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
        QCoreApplication::sendEvent(view(), &press);
    }

    // --- QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }

    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const std::vector<int> columns = shownColumns();
        if (row < 0 || row >= rowCount() || column < 0 || column >= int(columns.size()))
            return nullptr;
        return recordCell(row, columns[std::size_t(column)]);
    }

    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }

    QString columnDescription(int column) const override
    {
        const std::vector<int> columns = shownColumns();
        if (column < 0 || column >= int(columns.size()))
            return {};
        return model()->headerData(columns[std::size_t(column)], Qt::Horizontal).toString();
    }

    QString rowDescription(int) const override { return {}; }

    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        const std::vector<int> columns = shownColumns();
        for (int row : selectedRows())
            for (int c : columns)
                cells.append(recordCell(row, c));
        return cells;
    }

    QList<int> selectedColumns() const override { return {}; }

    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!view()->selectionModel())
            return rows;
        for (const QItemSelectionRange &range : view()->selectionModel()->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.append(row);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    bool isColumnSelected(int) const override { return false; }

    bool isRowSelected(int row) const override
    {
        return model() && view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
    }

    bool selectRow(int row) override { return select(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return select(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Cells read the records as they are now; only a shift of rows or
        // columns makes the ones handed out stand for other records.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetCells();
    }

private:
    bool select(int row, QItemSelectionModel::SelectionFlags how)
    {
        if (!model() || row < 0 || row >= model()->rowCount() || !view()->selectionModel())
            return false;
        view()->selectionModel()->select(model()->index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }

    QPointer<ModelList> list_;
    mutable std::map<std::tuple<int, int, int>, QAccessible::Id> cells_;
};

// The list itself: a container without a name of its own, holding the
// shown view.
class ListContainer final : public QAccessibleWidget {
public:
    explicit ListContainer(ModelList *list) : QAccessibleWidget(list, QAccessible::Client) {}

    ModelList *list() const { return static_cast<ModelList *>(widget()); }

    QString text(QAccessible::Text type) const override
    {
        // The table carries the list's name; said twice it would be heard twice.
        return type == QAccessible::Name ? QString() : QAccessibleWidget::text(type);
    }

    int childCount() const override { return shownView(list()) ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        QAbstractItemView *view = shownView(list());
        return index == 0 && view ? QAccessible::queryAccessibleInterface(view) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() && child->object() == shownView(list()) ? 0 : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *shown = child(0);
        return shown && shown->rect().contains(x, y) ? shown : nullptr;
    }
};

// --- cells

bool ListCell::isValid() const
{
    if (!table_->isValid() || !table_->model())
        return false;
    if (kind_ != Kind::Header && (row_ < 0 || row_ >= table_->model()->rowCount()))
        return false;
    return table_->shownIndexOf(column_) >= 0;
}

QAccessibleInterface *ListCell::parent() const
{
    return const_cast<ListTable *>(table_);
}

QAccessibleInterface *ListCell::table() const
{
    return const_cast<ListTable *>(table_);
}

QModelIndex ListCell::index() const
{
    return table_->model() ? table_->model()->index(row_, column_) : QModelIndex();
}

QString ListCell::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name || !isValid())
        return {};
    if (kind_ == Kind::Header)
        return table_->model()->headerData(column_, Qt::Horizontal).toString();
    return index().data(Qt::DisplayRole).toString();
}

QRect ListCell::rect() const
{
    QAbstractItemView *pane = isValid() ? table_->viewShowing(column_) : nullptr;
    if (!pane)
        return {};
    if (kind_ == Kind::Header) {
        auto *table = qobject_cast<QTableView *>(pane);
        if (!table)
            return {};
        const QHeaderView *header = table->horizontalHeader();
        const QPoint topLeft = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(column_), 0));
        return {topLeft, QSize(header->sectionSize(column_), header->height())};
    }
    const QRect r = pane->visualRect(index());
    return r.isValid() ? QRect(pane->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QAccessible::State ListCell::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    QAbstractItemView *pane = table_->viewShowing(column_);
    auto *table = qobject_cast<QTableView *>(pane);
    // Where it is drawn: the pane's rows, or its titles.
    const QWidget *area = kind_ == Kind::Header && table ? table->horizontalHeader()->viewport()
                          : pane                         ? pane->viewport()
                                                         : nullptr;
    const QRect at = rect();
    if (!area || !area->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
    } else if (!area->rect().intersects(QRect(area->mapFromGlobal(at.topLeft()), at.size()))) {
        state.offscreen = true;
    }
    if (kind_ == Kind::Header)
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    const QItemSelectionModel *selection = table_->view()->selectionModel();
    state.focused = table_->view()->hasFocus() && selection && selection->currentIndex().row() == row_ &&
                    table_->focusColumn() == column_;
    return state;
}

QList<QAccessibleInterface *> ListCell::columnHeaderCells() const
{
    if (kind_ != Kind::Cell || !table_->headersShown())
        return {};
    return {table_->cell(Kind::Header, -1, column_)};
}

int ListCell::columnIndex() const
{
    return table_->shownIndexOf(column_);
}

bool ListCell::isSelected() const
{
    const QItemSelectionModel *selection = table_->view()->selectionModel();
    return kind_ != Kind::Header && selection && selection->isRowSelected(row_, {});
}

// --- the factory

// The list whose view this is.
ModelList *ownerOf(QAbstractItemView *view)
{
    for (QObject *up = view ? view->parent() : nullptr; up; up = up->parent()) {
        if (auto *list = qobject_cast<ModelList *>(up)) {
            const bool its = view == list->itemsView() || view == list->leftPane() || view == list->rightPane();
            return its ? list : nullptr;
        }
    }
    return nullptr;
}

ListTable *tableOf(QAbstractItemView *view)
{
    return dynamic_cast<ListTable *>(QAccessible::queryAccessibleInterface(view));
}

QAccessibleInterface *listAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ModelList"))
        if (auto *list = qobject_cast<ModelList *>(object))
            return new ListContainer(list);
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (ModelList *list = view ? ownerOf(view) : nullptr)
        return new ListTable(view, list);
    return nullptr;
}

// Events are told about the view in the tree only; the others stand aside.
ListTable *reportingTable(QAbstractItemView *view)
{
    if (!QAccessible::isActive())
        return nullptr;
    ModelList *list = ownerOf(view);
    if (!list || shownView(list) != view)
        return nullptr;
    return tableOf(view);
}

void reportFocusOn(QAbstractItemView *view, const QModelIndex &current)
{
    ListTable *table = reportingTable(view);
    if (!table || !current.isValid() || !view->hasFocus())
        return;
    const int child = table->focusChild(current.row());
    if (child < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installListAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(listAccessible);
        return true;
    }();
    (void)installed;
}

void reportCurrentChanged(QAbstractItemView *view, const QModelIndex &current)
{
    reportFocusOn(view, current);
}

void reportSelectionChanged(QAbstractItemView *view, const QItemSelection &selected, const QItemSelection &deselected)
{
    ListTable *table = reportingTable(view);
    if (!table)
        return;
    // As Qt's views do: the first record that changed stands for the rest.
    const auto report = [view, table](const QItemSelection &rows, QAccessible::Event type) {
        if (rows.isEmpty() || !rows.first().isValid())
            return;
        const int child = table->focusChild(rows.first().top());
        if (child < 0)
            return;
        QAccessibleEvent event(view, type);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    };
    report(selected, QAccessible::SelectionAdd);
    report(deselected, QAccessible::SelectionRemove);
}

namespace {

// The left pane took the keyboard or gave it away: the table is another one.
void reportPaneSwitch(QAbstractItemView *view)
{
    ModelList *list = ownerOf(view);
    if (list && view == list->leftPane() && list->currentView() != view) {
        QAccessibleEvent reorder(list, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
}

} // namespace

void reportFocusOut(QAbstractItemView *view)
{
    if (QAccessible::isActive())
        reportPaneSwitch(view);
}

void reportFocusIn(QAbstractItemView *view)
{
    if (!QAccessible::isActive())
        return;
    reportPaneSwitch(view);
    // After Qt told that the view has the focus, the cursored cell has it.
    QTimer::singleShot(0, view, [view] {
        if (view->selectionModel())
            reportFocusOn(view, view->selectionModel()->currentIndex());
    });
}

void reportViewChanged(ModelList *list)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent reorder(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    if (QAbstractItemView *view = shownView(list)) {
        QAccessibleEvent cells(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&cells);
    }
}

} // namespace modellist
