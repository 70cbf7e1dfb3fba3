#pragma once

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTreeView>

class ListWidget;

namespace lists {

// What the list's item views share: the page's keys first, context menus,
// drags and drops routed to the list's notifications, and a right click that
// does not change the selection.
template <typename Base> class ListViewBase : public Base {
public:
    explicit ListViewBase(ListWidget *owner) : Base(nullptr), owner_(owner)
    {
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDragEnabled(false);
        this->setDragDropMode(QAbstractItemView::DropOnly);
        this->setSelectionMode(QAbstractItemView::ExtendedSelection);
        this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    ListWidget *owner() const { return owner_; }

protected:
    // As the base views do, but told to a screen reader in the list's own
    // numbering of cells (see listAccessible.h).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    ListWidget *owner_;
};

class ListIconView final : public ListViewBase<QListView> {
public:
    explicit ListIconView(ListWidget *owner);
    // The text part of an item, in viewport coordinates.
    QRect textRect(const QModelIndex &index) const;
};

class ListTreeView final : public ListViewBase<QTreeView> {
public:
    explicit ListTreeView(ListWidget *owner);
    // What the column's shown rows want.
    int contentsWidth(int column) const { return sizeHintForColumn(column); }
};

// Above the views: the dashed outline of source emphasis on the whole list.
class ListOverlay final : public QWidget {
public:
    explicit ListOverlay(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

extern template class ListViewBase<QListView>;
extern template class ListViewBase<QTreeView>;

} // namespace lists
