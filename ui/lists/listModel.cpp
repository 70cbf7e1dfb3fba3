/*
 * Holds the records of a list and presents them to Qt's views as a flat table. The model owns the
 * records; each one carries a back pointer and its row number, which insertions and removals must
 * keep in step with its place in the vector. Edits go to the owning ListWidget, which decides
 * about them, and changes to a record's content reach the views through recordChanged or
 * allChanged.
 */
#include "ui/lists/listModel.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace lists {

ListModel::ListModel(ListWidget *owner) : QAbstractTableModel(owner), owner_(owner)
{
    // Works out the flags even with no details columns: recordColumn() is then 0 and flags_ gets
    // one entry, for the record column.
    setColumns({});
}

ListModel::~ListModel() = default;

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(records_.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    // With three details columns, 0 to 2 are those and 3 is the record column.
    return parent.isValid() ? 0 : recordColumn() + 1;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(records_.size()))
        return {};
    const ListRecord &record = *records_[std::size_t(index.row())];
    if (role == SourceRole)
        return record.source_;
    const int column = detailsColumn(index.column());
    if (column < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return record.text;
        case Qt::DecorationRole:
            return record.icon;
        case Qt::ToolTipRole: // the whole text where the view cuts it
            return record.text;
        default:
            return {};
        }
    }
    const ListColumn &c = columns_[std::size_t(column)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    switch (c.kind) {
    case ListColumn::Kind::Icon:
        return role == Qt::DecorationRole ? QVariant(record.icon) : QVariant();
    case ListColumn::Kind::RecordText:
        return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole ? QVariant(record.text)
                                                                                          : QVariant();
    case ListColumn::Kind::Text:
    case ListColumn::Kind::Number:
        // A column without a value function shows empty cells.
        if (!c.value)
            return {};
        if (role == Qt::DisplayRole)
            return c.value(record);
        // Always a string, because Qt picks the editor by the value's type and the delegate puts
        // its byte limit on line editors only.
        if (role == Qt::EditRole)
            return c.value(record).toString();
        return {};
    }
    return {};
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(records_.size()))
        return false;
    // The model neither changes the record nor emits dataChanged here. The record column is passed
    // on as -1.
    return owner_->commitEdit(records_[std::size_t(index.row())].get(), detailsColumn(index.column()),
                              value.toString());
}

// Takes a details column number, with -1 for the record column, not a model column.
bool ListModel::isTextEditable(int column) const
{
    if (column < 0) {
        // The record's text outside details view follows its column, if any.
        const int text = textColumn();
        return text < 0 || !columns_[std::size_t(text)].readOnly;
    }
    if (column >= int(columns_.size()))
        return false;
    const ListColumn &c = columns_[std::size_t(column)];
    if (c.readOnly)
        return false;
    // Icon and Number columns are never editable, and a Text column is only when it has a store
    // function.
    return c.kind == ListColumn::Kind::RecordText || (c.kind == ListColumn::Kind::Text && c.store);
}

int ListModel::textColumn() const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].kind == ListColumn::Kind::RecordText)
            return int(i);
    return -1;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the background, where no record lies.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const std::size_t column = std::size_t(index.column());
    return column < flags_.size() ? flags_[column] : Qt::NoItemFlags;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The record column has no title of its own, so its section goes to the base class as well.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn &c = columns_[std::size_t(section)];
    if (role == Qt::DisplayRole)
        return c.title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.titleAlignment);
    return {};
}

ListRecord *ListModel::at(int row) const
{
    return row >= 0 && row < int(records_.size()) ? records_[std::size_t(row)].get() : nullptr;
}

// Uses the number kept in the record instead of searching, and checks it against the vector before
// giving it out. The record must still be alive, since its fields are read first.
int ListModel::rowOf(const ListRecord *record) const
{
    if (!record || record->owner_ != this)
        return -1;
    const int row = record->row_;
    return row >= 0 && row < int(records_.size()) && records_[std::size_t(row)].get() == record ? row : -1;
}

void ListModel::renumberFrom(int row)
{
    for (std::size_t i = std::size_t(std::max(row, 0)); i < records_.size(); ++i)
        records_[i]->row_ = int(i);
}

// Takes ownership of the records, drops null entries and returns the first one inserted, or null
// when nothing is left to insert.
ListRecord *ListModel::insertAt(int row, ListRecords records)
{
    std::erase_if(records, [](const std::unique_ptr<ListRecord> &r) { return !r; });
    if (records.empty())
        return nullptr;
    // A negative row inserts at the front and one past the end appends.
    row = std::clamp(row, 0, int(records_.size()));
    ListRecord *first = records.front().get();
    for (auto &r : records)
        r->owner_ = this;
    // Qt takes the last row inclusively: three records at row 2 are announced as rows 2 to 4.
    beginInsertRows({}, row, row + int(records.size()) - 1);
    records_.insert(records_.begin() + row, std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
    // Numbers must be right before endInsertRows(), because its signal can bring callers back
    // through rowOf().
    renumberFrom(row);
    ++generation_;
    endInsertRows();
    return first;
}

void ListModel::removeRowsOf(std::vector<int> rows)
{
    std::erase_if(rows, [this](int r) { return r < 0 || r >= int(records_.size()); });
    if (rows.empty())
        return;
    if (rows.size() == records_.size()) {
        std::sort(rows.begin(), rows.end());
        // As many entries as records means the whole list only if none repeats: {0, 0, 1} in a
        // list of three still leaves row 2.
        if (std::unique(rows.begin(), rows.end()) == rows.end()) {
            removeAll();
            return;
        }
    }
    // Contiguous runs from the end, so earlier rows keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::size_t i = 0;
    // For rows 7, 6 and 3 the first pass removes 6 to 7 and the second removes 3.
    while (i < rows.size()) {
        const int last = rows[i];
        int first = last;
        while (i + 1 < rows.size() && rows[i + 1] == first - 1) {
            ++i;
            --first;
        }
        ++i;
        // The views would answer the selection's and the cursor's change
        // signals by laying out every row, once per removal; the rows
        // removed signal makes them lay out and repaint once, later.
        const QSignalBlocker quiet(selection_);
        beginRemoveRows({}, first, last);
        records_.erase(records_.begin() + first, records_.begin() + last + 1);
        ++generation_;
        endRemoveRows();
    }
    // The rows are in descending order, so the last entry is the lowest row removed; records
    // before it have not moved.
    renumberFrom(rows.back());
}

void ListModel::removeAll()
{
    if (records_.empty())
        return;
    // A reset invalidates persistent indexes and makes attached views drop their selection, unlike
    // the removal of single rows.
    beginResetModel();
    records_.clear();
    ++generation_;
    endResetModel();
}

void ListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    // Asked for every row at every layout: worked out once.
    flags_.clear();
    // Runs up to and including the record column. columns_ must already hold the new columns,
    // because recordColumn() and isTextEditable() read it.
    for (int c = 0; c <= recordColumn(); ++c) {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (isTextEditable(detailsColumn(c)))
            f |= Qt::ItemIsEditable;
        flags_.push_back(f);
    }
    endResetModel();
}

void ListModel::recordChanged(int row)
{
    // The range takes in the record column, the one that the icon and name views show.
    if (row >= 0 && row < int(records_.size()))
        emit dataChanged(index(row, 0), index(row, recordColumn()));
}

void ListModel::allChanged()
{
    if (!records_.empty())
        emit dataChanged(index(0, 0), index(int(records_.size()) - 1, recordColumn()));
}

} // namespace lists
