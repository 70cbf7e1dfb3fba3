#pragma once

#include "ui/lists/listWidget.h"

#include <QAbstractTableModel>

class QItemSelectionModel;

namespace lists {

// Roles beyond Qt's: the record's source emphasis, for the delegate.
inline constexpr int SourceRole = Qt::UserRole + 1;

// The records of one list in item order, as a flat table: one column per
// details column and, last, the record column (text and icon) that the icon
// and name views show and the details panes hide.
class ListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListModel)

public:
    ListModel(ListWidget *owner);
    ~ListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int recordColumn() const { return int(columns_.size()); }
    // A details column, or -1 for the record column.
    int detailsColumn(int modelColumn) const { return modelColumn == recordColumn() ? -1 : modelColumn; }
    bool isTextEditable(int column) const;
    int textColumn() const; // the first column showing the record's text, or -1

    int size() const { return int(records_.size()); }
    ListRecord *at(int row) const;
    int rowOf(const ListRecord *record) const;

    ListRecord *insertAt(int row, ListRecords records);
    // Rows in any order, duplicates allowed.
    void removeRowsOf(std::vector<int> rows);
    void removeAll();

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn> &columns() const { return columns_; }

    void setSelectionModel(QItemSelectionModel *selection) { selection_ = selection; }
    // Counts the changes of which records the model holds.
    quint64 generation() const { return generation_; }

    void recordChanged(int row);
    void allChanged();

private:
    void renumberFrom(int row);

    ListWidget *owner_;
    ListRecords records_;
    std::vector<ListColumn> columns_;
    std::vector<Qt::ItemFlags> flags_;
    QItemSelectionModel *selection_ = nullptr;
    quint64 generation_ = 0;
};

} // namespace lists
