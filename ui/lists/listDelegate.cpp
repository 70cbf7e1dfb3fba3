/*
 * Draws list items and sets up their text editors. Painting runs the style first and then adds
 * separators and the dashed source outline on top, reading the emphasis through the model's
 * SourceRole. In a details pane each cell draws just its part of the row's outline, so the parts
 * have to meet across the shown columns.
 */
#include "ui/lists/listDelegate.h"

#include "ui/lists/listModel.h"
#include "ui/pages/utf8LimitValidator.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTreeView>

namespace lists {

ListDelegate::ListDelegate(Kind kind, QObject *parent) : QStyledItemDelegate(parent), kind_(kind)
{
}

namespace {

// First and last shown columns of a details pane, for the ends of the outline.
std::pair<int, int> shownColumnRange(const QTreeView *view)
{
    const QHeaderView *header = view->header();
    int first = -1;
    int last = -1;
    // Walks the columns in the order they appear but returns logical numbers, which paint compares
    // with index.column(). With visual order 2, 0, 1 and column 1 hidden the result is {2, 0};
    // with all of them hidden it is {-1, -1}.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        last = logical;
    }
    return {first, last};
}

} // namespace

void ListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    if (kind_ == Kind::Details) {
        // The separator list may be shorter than the columns; those beyond its end get no line.
        if (index.column() < int(separators_.size()) && separators_[std::size_t(index.column())]) {
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(r.topRight(), r.bottomRight());
        }
    }
    if (index.data(SourceRole).toBool()) {
        QPen pen(option.palette.color(QPalette::Text));
        pen.setStyle(Qt::DashLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so a cell of 100 by 20 needs a box of 99 by 19 to stay inside.
        const QRect box = r.adjusted(0, 0, -1, -1);
        if (kind_ == Kind::Details) {
            // One outline around the row: each cell draws its share.
            painter->drawLine(box.topLeft(), box.topRight());
            painter->drawLine(box.bottomLeft(), box.bottomRight());
            if (const auto *view = qobject_cast<const QTreeView *>(option.widget)) {
                const auto [first, last] = shownColumnRange(view);
                if (index.column() == first)
                    painter->drawLine(box.topLeft(), box.bottomLeft());
                if (index.column() == last)
                    painter->drawLine(box.topRight(), box.bottomRight());
            }
        } else {
            painter->drawRect(box);
        }
    }
    painter->restore();
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A row height of 0 leaves the style's own height in force.
    if (kind_ == Kind::Details && rowHeight_ > 0)
        size.setHeight(rowHeight_);
    return size;
}

QWidget *ListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return editor;
    line->setFrame(true);
    if (const auto *model = qobject_cast<const ListModel *>(index.model())) {
        // The record column of the item views edits what the text column does.
        const int column = index.column() < model->recordColumn() ? index.column() : model->textColumn();
        const std::vector<ListColumn> &columns = model->columns();
        // textColumn() gives -1 when no column shows the record's text; the editor then gets no
        // limit, just as with an editBytes of 0. The validator is a child of the editor and is
        // destroyed with it.
        if (column >= 0 && std::size_t(column) < columns.size() && columns[std::size_t(column)].editBytes > 0)
            line->setValidator(new Utf8LimitValidator(int(columns[std::size_t(column)].editBytes), line));
    }
    return editor;
}

} // namespace lists
