#pragma once

#include <QStyledItemDelegate>

namespace lists {

// Paints the records: the style's item, then the source emphasis as a dashed
// outline and, in the details panes, the column separators. In the panes all
// rows have one height so the two panes stay level.
class ListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListDelegate)

public:
    enum class Kind { Items, Details };
    ListDelegate(Kind kind, QObject *parent);

    void setRowHeight(int height) { rowHeight_ = height; }
    // Columns with a separator line at their right edge (details panes).
    void setSeparators(std::vector<bool> separators) { separators_ = std::move(separators); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A line editor held to the column's editBytes.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    using QStyledItemDelegate::initStyleOption;

private:
    Kind kind_;
    int rowHeight_ = 0;
    std::vector<bool> separators_;
};

} // namespace lists
