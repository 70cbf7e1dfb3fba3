/*
 * Implements the views that a ListWidget shows and the overlay drawn above them. The shared base
 * class offers keys, clicks, context menus and drags to the owner, and keys and left clicks that
 * it does not take go on to Qt's own handling. Changes of cursor, selection and focus are reported
 * for accessibility after Qt has dealt with them. The icon and tree classes add their layout
 * settings, and the icon view can also tell where an item's text lies.
 */
#include "ui/lists/listView.h"

#include "ui/lists/listAccessible.h"
#include "ui/lists/listDelegate.h"
#include "ui/lists/listWidget.h"

#include <QPainter>

#include <type_traits>

namespace lists {

template <typename Base> void ListViewBase<Base>::keyPressEvent(QKeyEvent *event)
{
    owner_->flushSelection();
    // A key the owner takes must not reach Base, which could also move the cursor or change the
    // selection with it.
    if (owner_->handleKey(*event)) {
        event->accept();
        return;
    }
    Base::keyPressEvent(event);
}

template <typename Base> void ListViewBase<Base>::mousePressEvent(QMouseEvent *event)
{
    owner_->flushSelection();
    if (event->button() == Qt::RightButton) {
        // Mouse button 2 opens the popup menu; the selection stays.
        this->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // Alt with mouse button 1 edits the text under the pointer in place.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier) &&
        owner_->editAt(this, event->position().toPoint())) {
        event->accept();
        return;
    }
    Base::mousePressEvent(event);
}

template <typename Base> void ListViewBase<Base>::mouseDoubleClickEvent(QMouseEvent *event)
{
    // As most lists with editable cells do, a double click edits one too.
    if (event->button() == Qt::LeftButton && owner_->editAt(this, event->position().toPoint())) {
        event->accept();
        return;
    }
    Base::mouseDoubleClickEvent(event);
}

template <typename Base> void ListViewBase<Base>::mouseReleaseEvent(QMouseEvent *event)
{
    // The press of this button was kept from Base, so its release is kept back too.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    Base::mouseReleaseEvent(event);
}

template <typename Base> void ListViewBase<Base>::contextMenuEvent(QContextMenuEvent *event)
{
    // The last argument tells the owner whether the mouse asked for the menu; for a request from
    // the keyboard the position need not be the pointer's.
    owner_->requestContextMenu(this, event->pos(), event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
    event->accept();
}

template <typename Base> void ListViewBase<Base>::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken, so that this view stays the drag's target; the move that
    // follows at once asks the page about this place.
    if (event->mimeData())
        event->acceptProposedAction();
    else
        event->ignore();
}

template <typename Base> void ListViewBase<Base>::dragMoveEvent(QDragMoveEvent *event)
{
    // The owner may replace the proposed action through the pointer. accept() then keeps the
    // action that was set, where acceptProposedAction() would put the proposed one back.
    Qt::DropAction action = event->proposedAction();
    if (event->mimeData() && owner_->dragOver(this, event->position().toPoint(), event->mimeData(), &action)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

template <typename Base> void ListViewBase<Base>::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Base is left out of all the drag events, so it has no drag state of its own to end here.
    event->accept();
}

template <typename Base> void ListViewBase<Base>::dropEvent(QDropEvent *event)
{
    Qt::DropAction action = event->proposedAction();
    if (event->mimeData() && owner_->drop(this, event->position().toPoint(), event->mimeData(), &action)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

template <typename Base>
void ListViewBase<Base>::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Base's own report would number the cells of every model column, the
    // hidden ones too; what else it does is done here.
    if constexpr (std::is_same_v<Base, QTreeView>) {
        // The cursor is drawn across the whole row.
        for (const QModelIndex &index : {previous, current}) {
            if (!index.isValid())
                continue;
            // visualRect() covers one cell, so it is widened to the viewport. Both rows are
            // repainted: the previous one loses the cursor and the current one gains it.
            QRect row = this->visualRect(index);
            row.setX(0);
            row.setWidth(this->viewport()->width());
            this->viewport()->update(row);
        }
    }
    // Calls QAbstractItemView directly, past Base. Going through Base would bring back its own
    // accessibility report beside the one below.
    QAbstractItemView::currentChanged(current, previous);
    reportCurrentChanged(this, current);
}

template <typename Base>
void ListViewBase<Base>::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    reportSelectionChanged(this, selected, deselected);
}

template <typename Base> void ListViewBase<Base>::focusInEvent(QFocusEvent *event)
{
    Base::focusInEvent(event);
    reportFocusIn(this);
}

template <typename Base> void ListViewBase<Base>::focusOutEvent(QFocusEvent *event)
{
    Base::focusOutEvent(event);
    reportFocusOut(this);
}

// The member definitions are in this source file, so every base used needs an instantiation here
// and a matching extern declaration in the header.
template class ListViewBase<QListView>;
template class ListViewBase<QTreeView>;

ListIconView::ListIconView(ListWidget *owner) : ListViewBase<QListView>(owner)
{
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // One item's size serves for all, so a long list need not be measured item by item.
    setUniformItemSizes(true);
    // Layout is done in batches with events handled in between: 2500 items take three batches of
    // up to 1000.
    setLayoutMode(QListView::Batched);
    setBatchSize(1000);
}

QRect ListIconView::textRect(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The delegate fills in the item's text and icon; without them the style could not tell where
    // the text goes.
    if (auto *delegate = qobject_cast<ListDelegate *>(itemDelegateForIndex(index)))
        delegate->initStyleOption(&option, index);
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // Falls back to the whole item when the style gives no usable text area.
    return text.isValid() ? text : option.rect;
}

ListTreeView::ListTreeView(ListWidget *owner) : ListViewBase<QTreeView>(owner)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // Goes with currentChanged(), which repaints the cursor over the full row width.
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A bar that came and went would change the height left for the rows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextElideMode(Qt::ElideRight);
}

ListOverlay::ListOverlay(QWidget *parent) : QWidget(parent)
{
    // Mouse events pass through to the views below, and without a system background those views
    // stay visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ListOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on the rectangle's edge, so an inset of one pixel keeps the
    // full line inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

} // namespace lists
