#include "ui/lists/modelList.h"

#include "core/itemRoles.h"
#include "ui/lists/modelListAccessible.h"
#include "ui/pages/utf8LimitValidator.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace lists {

// What the list's three views share: the page's keys first, context menus,
// drags and drops routed to the list, Alt+click and a double click editing
// in place, and a right click that leaves the selection as it is.
template <typename Base> class ModelListView final : public Base {
public:
    explicit ModelListView(ModelList *owner) : Base(nullptr), owner_(owner)
    {
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDragEnabled(false);
        this->setDragDropMode(QAbstractItemView::DropOnly);
        this->setSelectionMode(QAbstractItemView::ExtendedSelection);
        this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

protected:
    // As the base views do, but told to a screen reader in the list's own
    // numbering of cells (see modelListAccessible.h).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QAbstractItemView::currentChanged(current, previous);
        modellist::reportCurrentChanged(this, current);
    }

    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override
    {
        QAbstractItemView::selectionChanged(selected, deselected);
        modellist::reportSelectionChanged(this, selected, deselected);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        owner_->cursorIntoView(this);
        Base::focusInEvent(event);
        modellist::reportFocusIn(this);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        modellist::reportFocusOut(this);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        owner_->cursorIntoView(this);
        if (owner_->handleKey(*event)) {
            event->accept();
            return;
        }
        Base::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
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

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        Base::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // As most lists with editable cells do, a double click edits one too.
        if (event->button() == Qt::LeftButton && owner_->editAt(this, event->position().toPoint())) {
            event->accept();
            return;
        }
        Base::mouseDoubleClickEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        owner_->requestContextMenu(this, event->pos(), event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
        event->accept();
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Taken, so that this view stays the drag's target; the move that
        // follows at once asks the page about this place.
        if (event->mimeData())
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->mimeData() && owner_->dragOver(this, event->position().toPoint(), event->mimeData())) {
            // Only what the drag carries is taken: the sources stay where they are.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    void dragLeaveEvent(QDragLeaveEvent *event) override { event->accept(); }

    void dropEvent(QDropEvent *event) override
    {
        if (event->mimeData() && owner_->drop(this, event->position().toPoint(), event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

private:
    ModelList *owner_;
};

// Paints a cell as the style does, with the row's icon where the list shows
// one and the source emphasis as a dashed outline around the row; edits in
// a line editor held to the column's limit, stored through the list.
class ModelListDelegate final : public QStyledItemDelegate {
public:
    ModelListDelegate(ModelList *owner, bool itemsView)
        : QStyledItemDelegate(owner), owner_(owner), itemsView_(itemsView)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!owner_->isRowSource(index.row()))
            return;
        painter->save();
        QPen pen(option.palette.color(QPalette::Text));
        pen.setStyle(Qt::DashLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const QRect box = option.rect.adjusted(0, 0, -1, -1);
        const auto *table = qobject_cast<const QTableView *>(option.widget);
        if (!table) {
            painter->drawRect(box);
        } else {
            // One outline around the row: each cell draws its share.
            painter->drawLine(box.topLeft(), box.topRight());
            painter->drawLine(box.bottomLeft(), box.bottomRight());
            const QHeaderView *header = table->horizontalHeader();
            int first = -1;
            int last = -1;
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (header->isSectionHidden(logical))
                    continue;
                if (first < 0)
                    first = logical;
                last = logical;
            }
            if (index.column() == first)
                painter->drawLine(box.topLeft(), box.bottomLeft());
            if (index.column() == last)
                painter->drawLine(box.topRight(), box.bottomRight());
        }
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setFrame(true);
            const int limit = owner_->editLimit(index.column());
            if (limit > 0)
                line->setValidator(new Utf8LimitValidator(limit, line));
        }
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            owner_->commitEdit(index, line->text());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QIcon icon = owner_->iconOf(index, itemsView_);
        if (icon.isNull())
            return;
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option->widget))
            option->decorationSize = view->iconSize();
        if (!itemsView_)
            option->decorationAlignment = Qt::AlignCenter;
    }

private:
    ModelList *owner_;
    bool itemsView_;
};

// Above the views: the dashed outline of source emphasis on the whole list.
class ModelListOverlay final : public QWidget {
public:
    explicit ModelListOverlay(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DashLine);
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace lists

using lists::ModelListDelegate;
using lists::ModelListOverlay;
using lists::ModelListView;

namespace {

// How many of a long list's names are measured for the left pane's width.
constexpr int kMeasuredNames = 200;
// Of those, how many of the widest by their advance are laid out as cells.
constexpr int kWidestMeasured = 4;

} // namespace

ModelList::ModelList(QWidget *parent)
    : QWidget(parent), itemsDelegate_(new ModelListDelegate(this, true)),
      leftDelegate_(new ModelListDelegate(this, false)), rightDelegate_(new ModelListDelegate(this, false)),
      stack_(new QStackedWidget(this)), items_(new ModelListView<QListView>(this)),
      splitter_(new QSplitter(Qt::Horizontal)), left_(new ModelListView<QTableView>(this)),
      right_(new ModelListView<QTableView>(this)), overlay_(new ModelListOverlay(this))
{
    // Before the views are given a model and report it.
    modellist::installListAccessibility();
    info_.attributes = CV_ICON;
    items_->setItemDelegate(itemsDelegate_);
    items_->setMovement(QListView::Static);
    items_->setResizeMode(QListView::Adjust);
    items_->setLayoutMode(QListView::Batched);
    items_->setBatchSize(1000);
    // One delegate per view: a delegate's editor signals reach every view using it.
    left_->setItemDelegate(leftDelegate_);
    right_->setItemDelegate(rightDelegate_);
    for (QTableView *pane : {left_, right_}) {
        pane->setSelectionBehavior(QAbstractItemView::SelectRows);
        pane->setShowGrid(false);
        pane->setWordWrap(false);
        pane->setCornerButtonEnabled(false);
        pane->verticalHeader()->hide();
        pane->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // A scroll bar at the bottom of both panes or of neither, so their
        // rows stay level: both once either pane's columns are wider than it.
        pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QHeaderView *header = pane->horizontalHeader();
        header->setSectionsMovable(false);
        header->setStretchLastSection(false);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setHighlightSections(false);
        splitter_->addWidget(pane);
    }
    left_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The left pane holds the names; paths differ at their ends.
    left_->setTextElideMode(Qt::ElideLeft);
    for (QTableView *pane : {left_, right_}) {
        // The range is kept up to date whether the bar shows or not.
        connect(pane->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            const bool wanted =
                left_->horizontalScrollBar()->maximum() > 0 || right_->horizontalScrollBar()->maximum() > 0;
            const Qt::ScrollBarPolicy policy = wanted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
            for (QTableView *each : {left_, right_}) {
                if (each->horizontalScrollBarPolicy() != policy)
                    each->setHorizontalScrollBarPolicy(policy);
            }
        });
    }
    connect(right_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, right_->verticalScrollBar(), &QScrollBar::setValue);

    splitter_->setChildrenCollapsible(false);
    // The split bar keeps its place in pixels; the right pane takes the rest.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setHandleWidth(4);
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int position, int) {
        info_.splitBar = position;
        splitBarMoved_ = true;
    });
    connect(left_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column < lastLeft())
            fitLeftPaneLater();
    });

    stack_->addWidget(items_);
    stack_->addWidget(splitter_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    overlay_->hide();

    for (ModelListDelegate *delegate : {itemsDelegate_, leftDelegate_, rightDelegate_})
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { editClosed(); });
    applyView();
}

ModelList::~ModelList()
{
    // Editors closed while the children go must not reach a half-gone list.
    editRow_ = QPersistentModelIndex();
    for (ModelListDelegate *delegate : {itemsDelegate_, leftDelegate_, rightDelegate_})
        disconnect(delegate, nullptr, this, nullptr);
}

void ModelList::setModel(QAbstractItemModel *model, int nameColumn)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    nameColumn_ = nameColumn;
    sources_.clear();
    if (model) {
        // Before the views hear of it: an editor whose row goes stores nothing.
        const auto forgetEdit = [this](const QModelIndex &, int first, int last) {
            if (editRow_.isValid() && editRow_.row() >= first && editRow_.row() <= last)
                editRow_ = QPersistentModelIndex();
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forgetEdit);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { editRow_ = QPersistentModelIndex(); });
    }
    QItemSelectionModel *old = selection_;
    selection_ = new QItemSelectionModel(model, this);
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_}) {
        view->setModel(model);
        // Each view made its own selection model; all share one.
        QItemSelectionModel *own = view->selectionModel();
        view->setSelectionModel(selection_);
        if (own != selection_)
            delete own;
    }
    delete old;
    items_->setModelColumn(nameColumn);
    applyDrags();
    if (model) {
        // The left pane follows the names it shows.
        longest_ = {};
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
                noteNames(first, last);
            fitLeftPaneLater();
        });
        // The names are looked for anew; the rows kept till then go at once,
        // as the model would otherwise move each of them at every removal.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            longest_.known = false;
            longest_.rows.clear();
            fitLeftPaneLater();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            longest_.known = false;
            longest_.rows.clear();
            fitLeftPaneLater();
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
            if (from.column() <= lastLeft()) {
                noteNames(from.row(), to.row());
                fitLeftPaneLater();
            }
        });
        // As in any list with rows, one of them has the cursor: keys such as
        // Delete act on it even before a row was clicked.
        const auto cursorOnFirst = [this] {
            if (model_ && !selection_->currentIndex().isValid() && model_->rowCount() > 0)
                selection_->setCurrentIndex(model_->index(0, nameColumn_), QItemSelectionModel::NoUpdate);
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, cursorOnFirst);
        connect(model, &QAbstractItemModel::modelReset, this, cursorOnFirst);
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            sources_.clear();
            applyColumnsToPanes();
        });
        cursorOnFirst();
    }
    applyColumnsToPanes();
    applyView();
}

void ModelList::applyDrags()
{
    // Rows are dragged out only as files (a model that gives them as file
    // URLs), and only copied: the list keeps them.
    const bool files = model_ && model_->mimeTypes().contains(QStringLiteral("text/uri-list"));
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_}) {
        view->setDragEnabled(files);
        view->setDragDropMode(files ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
        view->setDefaultDropAction(Qt::CopyAction);
    }
}

void ModelList::setIcons(int iconColumn, std::function<QIcon(const QModelIndex &)> icon)
{
    iconColumn_ = iconColumn;
    icon_ = std::move(icon);
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_})
        view->viewport()->update();
}

QIcon ModelList::iconOf(const QModelIndex &index, bool itemsView) const
{
    if (!icon_ || !index.isValid() || index.column() != (itemsView ? nameColumn_ : iconColumn_))
        return {};
    return icon_(index);
}

void ModelList::cursorIntoView(QAbstractItemView *view)
{
    const QModelIndex current = selection_ ? selection_->currentIndex() : QModelIndex();
    if (!model_ || !current.isValid())
        return;
    int column = nameColumn_;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        column = current.column();
        for (int c = 0; c < model_->columnCount() && table->isColumnHidden(column); ++c)
            column = c;
        if (table->isColumnHidden(column))
            return;
    }
    if (column != current.column())
        selection_->setCurrentIndex(model_->index(current.row(), column), QItemSelectionModel::NoUpdate);
}

// --- rows ----------------------------------------------------------------------

int ModelList::rowCount() const
{
    return model_ ? model_->rowCount() : 0;
}

std::vector<int> ModelList::selectedRows() const
{
    std::vector<int> rows;
    if (!model_)
        return rows;
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange &range : selection_->selection())
        if (range.isValid())
            runs.emplace_back(range.top(), range.bottom());
    std::sort(runs.begin(), runs.end());
    int next = 0; // rows below this one are taken already (rows selected in several columns)
    for (const auto &[top, bottom] : runs) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows.push_back(row);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

bool ModelList::isRowSelected(int row) const
{
    if (!model_)
        return false;
    // Selected in any column: the items view selects the name only.
    const QItemSelection selection = selection_->selection();
    return std::any_of(selection.begin(), selection.end(), [row](const QItemSelectionRange &range) {
        return range.isValid() && range.top() <= row && row <= range.bottom();
    });
}

void ModelList::setRowSelected(int row, bool on)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    const QItemSelection rowRange(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    selection_->select(rowRange, on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void ModelList::setAllSelected(bool on)
{
    if (!model_)
        return;
    if (!on || model_->rowCount() == 0) {
        selection_->clearSelection();
        return;
    }
    const QItemSelection all(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
    selection_->select(all, QItemSelectionModel::ClearAndSelect);
}

int ModelList::currentRow() const
{
    const QModelIndex current = selection_ ? selection_->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

void ModelList::setCurrentRow(int row)
{
    if (!model_)
        return;
    const QModelIndex index = row >= 0 && row < model_->rowCount() ? model_->index(row, nameColumn_) : QModelIndex();
    selection_->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ModelList::setRowSource(int row, bool on)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    const QPersistentModelIndex index(model_->index(row, 0));
    if (on == sources_.contains(index))
        return;
    if (on)
        sources_.insert(index);
    else
        sources_.remove(index);
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_})
        view->viewport()->update();
}

bool ModelList::isRowSource(int row) const
{
    if (sources_.isEmpty() || !model_ || row < 0 || row >= model_->rowCount())
        return false;
    return sources_.contains(QPersistentModelIndex(model_->index(row, 0)));
}

void ModelList::clearRowSources()
{
    sources_.clear();
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_})
        view->viewport()->update();
}

void ModelList::setListSource(bool on)
{
    overlay_->setGeometry(rect());
    overlay_->setVisible(on);
    if (on)
        overlay_->raise();
}

bool ModelList::hasListSource() const
{
    return !overlay_->isHidden();
}

// --- views -----------------------------------------------------------------------

int ModelList::lastLeft() const
{
    const int columns = model_ ? model_->columnCount() : 0;
    return std::min(info_.lastLeftField, columns - 1);
}

void ModelList::setContainerInfo(const ContainerInfo &info, std::uint32_t changeMask)
{
    if (changeMask & CMA_FLWINDOWATTR)
        info_.attributes = info.attributes;
    if (changeMask & CMA_PFIELDINFOLAST)
        info_.lastLeftField = info.lastLeftField;
    if (changeMask & CMA_XVERTSPLITBAR)
        info_.splitBar = std::max(info.splitBar, 0);
    if (changeMask & CMA_PFIELDINFOLAST)
        applyColumnsToPanes();
    applyView();
}

void ModelList::applyColumnsToPanes()
{
    const int columns = model_ ? model_->columnCount() : 0;
    const int leftLast = lastLeft();
    // Each pane shows its own columns only: the others are hidden, so that a
    // screen reader meets each cell in one pane.
    for (int c = 0; c < columns; ++c) {
        left_->setColumnHidden(c, c > leftLast);
        right_->setColumnHidden(c, c <= leftLast);
        // The left pane's last column (the name) takes the pane's width, so
        // the icons never scroll out of sight beside it.
        left_->horizontalHeader()->setSectionResizeMode(c, c == leftLast ? QHeaderView::Stretch
                                                                         : QHeaderView::Interactive);
        right_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    left_->setVisible(leftLast >= 0);
    right_->setVisible(leftLast < columns - 1 || columns == 0);
    modellist::reportViewChanged(this);
}

void ModelList::applyView()
{
    const std::uint32_t a = info_.attributes;
    const bool mini = a & CV_MINI;
    const int iconExtent = style()->pixelMetric(mini ? QStyle::PM_SmallIconSize : QStyle::PM_IconViewIconSize);
    const QSize iconSize(iconExtent, iconExtent);
    const bool hadFocus = stack_->currentWidget() && stack_->currentWidget()->isAncestorOf(focusWidget());

    if (a & CV_DETAIL) {
        const int rowHeight = std::max(iconExtent, fontMetrics().height()) + 4;
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        for (QTableView *pane : {left_, right_}) {
            pane->setIconSize(iconSize);
            pane->verticalHeader()->setDefaultSectionSize(rowHeight);
            pane->verticalHeader()->setMinimumSectionSize(rowHeight);
            pane->horizontalHeader()->setVisible(a & CA_DETAILSVIEWTITLES);
            // An icon column starts as wide as its icons or its title; like
            // every other column, its header resizes it.
            QHeaderView *header = pane->horizontalHeader();
            if (iconColumn_ >= 0 && model_ && iconColumn_ < model_->columnCount() &&
                header->sectionResizeMode(iconColumn_) == QHeaderView::Interactive)
                header->resizeSection(iconColumn_,
                                      std::max(header->sectionSizeHint(iconColumn_), iconExtent + 4 * margin));
        }
        stack_->setCurrentWidget(splitter_);
        applySplitBar();
        setFocusProxy(right_->isVisibleTo(splitter_) ? static_cast<QWidget *>(right_) : left_);
    } else {
        items_->setIconSize(iconSize);
        if (a & (CV_NAME | CV_TEXT)) {
            items_->setViewMode(QListView::ListMode);
            items_->setFlow(QListView::TopToBottom);
            items_->setWrapping(a & CV_FLOW);
            // A name view line is whole and as wide as its own text.
            items_->setWordWrap(false);
            items_->setUniformItemSizes(false);
        } else {
            items_->setViewMode(QListView::IconMode);
            items_->setFlow(QListView::LeftToRight);
            items_->setWrapping(true);
            items_->setMovement(QListView::Static);
            items_->setWordWrap(true);
            items_->setUniformItemSizes(true);
        }
        items_->setResizeMode(QListView::Adjust);
        // Mode and movement changes reset these; rows are never moved.
        applyDrags();
        items_->viewport()->setAcceptDrops(true);
        stack_->setCurrentWidget(items_);
        setFocusProxy(items_);
    }
    cursorIntoView(currentView());
    if (hadFocus)
        currentView()->setFocus();
    modellist::reportViewChanged(this);
}

void ModelList::applySplitBar()
{
    if (!left_->isVisibleTo(splitter_) || !right_->isVisibleTo(splitter_))
        return;
    const int room = splitter_->width() - splitter_->handleWidth();
    // The split bar is the least width of the left pane; until the user
    // moves it, the pane also grows with the list to show its names whole,
    // up to half the list, so that names that differ early stay apart.
    int width = info_.splitBar;
    if (!splitBarMoved_)
        width = std::max(width, std::min(namesWidth(), room / 2));
    const int total = std::max(room, width + 1);
    splitter_->setSizes({width, std::max(total - width, 1)});
}

int ModelList::namesWidth() const
{
    const int leftLast = lastLeft();
    int width = 2 * left_->frameWidth();
    for (int c = 0; c <= leftLast; ++c) {
        // The columns before the name keep the width their headers give them.
        if (!left_->isColumnHidden(c))
            width += c < leftLast ? left_->horizontalHeader()->sectionSize(c) : std::max(0, namesColumnWidth(c));
    }
    return width;
}

int ModelList::namesColumnWidth(int column) const
{
    // Laying out a text costs far more than fetching it: in a long list only
    // the longest texts are measured, among which is the widest.
    const QAbstractItemView *view = left_;
    const int rows = model_ ? model_->rowCount() : 0;
    if (rows <= kMeasuredNames)
        return view->sizeHintForColumn(column);
    if (longest_.known && longest_.column == column &&
        std::any_of(longest_.rows.begin(), longest_.rows.end(),
                    [](const auto &entry) { return !entry.second.isValid(); }))
        longest_.known = false;
    if (!longest_.known || longest_.column != column) {
        longest_.rows.clear();
        longest_.column = column;
        longest_.known = true;
        noteNames(0, rows - 1);
    }
    keepLongestNames();
    left_->ensurePolished();
    // Of those, the widest few by their texts' advance, which a full layout
    // of each cell would take several times as long to tell, are measured
    // as the cells they are.
    const QFontMetrics metrics(left_->font());
    std::vector<std::pair<int, QModelIndex>> widths;
    widths.reserve(longest_.rows.size());
    for (const auto &[length, index] : longest_.rows) {
        if (!left_->isRowHidden(index.row()))
            widths.emplace_back(metrics.horizontalAdvance(index.data().toString()), index);
    }
    const auto widest = widths.begin() + std::min<std::ptrdiff_t>(kWidestMeasured, std::ssize(widths));
    std::partial_sort(widths.begin(), widest, widths.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    int hint = 0;
    for (auto it = widths.begin(); it != widest; ++it)
        hint = std::max(hint, view->sizeHintForIndex(it->second).width());
    return left_->showGrid() ? hint + 1 : hint;
}

void ModelList::noteNames(int first, int last) const
{
    if (!longest_.known || !model_ || first > last)
        return;
    std::vector<std::pair<qsizetype, QPersistentModelIndex>> &rows = longest_.rows;
    // A changed row is taken again with its new text.
    std::erase_if(rows, [first, last](const auto &entry) {
        return !entry.second.isValid() || (entry.second.row() >= first && entry.second.row() <= last);
    });
    std::vector<std::pair<qsizetype, int>> lengths;
    lengths.reserve(std::size_t(last - first + 1));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row, longest_.column);
        const QVariant length = index.data(itemrole::kTextLength);
        lengths.emplace_back(length.isValid() ? qsizetype(length.toLongLong()) : index.data().toString().size(), row);
    }
    const auto kept = lengths.begin() + std::min<std::ptrdiff_t>(kMeasuredNames, std::ssize(lengths));
    std::nth_element(lengths.begin(), kept, lengths.end(), std::greater<>());
    for (auto it = lengths.begin(); it != kept; ++it)
        rows.emplace_back(it->first, model_->index(it->second, longest_.column));
    // Trimmed now and then, not for every row that changes.
    if (rows.size() > 2 * std::size_t(kMeasuredNames))
        keepLongestNames();
}

void ModelList::keepLongestNames() const
{
    std::vector<std::pair<qsizetype, QPersistentModelIndex>> &rows = longest_.rows;
    if (rows.size() <= std::size_t(kMeasuredNames))
        return;
    std::nth_element(rows.begin(), rows.begin() + kMeasuredNames, rows.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    rows.resize(kMeasuredNames);
}

void ModelList::fitLeftPaneLater()
{
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        if (stack_->currentWidget() == splitter_)
            applySplitBar();
    });
}

QAbstractItemView *ModelList::currentView() const
{
    if (stack_->currentWidget() == items_)
        return items_;
    return right_->isVisibleTo(splitter_) ? static_cast<QAbstractItemView *>(right_) : left_;
}

QListView *ModelList::itemsView() const
{
    return items_;
}

QTableView *ModelList::leftPane() const
{
    return left_;
}

QTableView *ModelList::rightPane() const
{
    return right_;
}

// --- geometry ----------------------------------------------------------------------

QRect ModelList::rowTextRect(int row) const
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return {};
    QAbstractItemView *view = items_;
    if (stack_->currentWidget() == splitter_)
        view = nameColumn_ <= lastLeft() && left_->isVisibleTo(splitter_) ? left_ : right_;
    const QRect r = view->visualRect(model_->index(row, nameColumn_));
    if (!r.isValid())
        return {};
    return QRect(view->viewport()->mapTo(this, r.topLeft()), r.size());
}

int ModelList::rowUnder(QAbstractItemView *view, const QPoint &viewportPos) const
{
    const QModelIndex index = view ? view->indexAt(viewportPos) : QModelIndex();
    return index.isValid() ? index.row() : -1;
}

int ModelList::rowAt(const QPoint &position) const
{
    const bool details = stack_->currentWidget() == splitter_;
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{items_, left_, right_}) {
        if ((view == items_) == details || !view->isVisibleTo(this))
            continue;
        const QPoint local = view->viewport()->mapFrom(this, position);
        if (view->viewport()->rect().contains(local))
            return rowUnder(view, local);
    }
    return -1;
}

// --- page hooks and signals ---------------------------------------------------

bool ModelList::handleKey(QKeyEvent &event)
{
    return keyHandler_ && keyHandler_(event);
}

void ModelList::requestContextMenu(QAbstractItemView *view, const QPoint &viewportPos, const QPoint &globalPos,
                                   bool byMouse)
{
    int row = -1;
    QPoint position = globalPos;
    if (byMouse) {
        row = rowUnder(view, viewportPos);
    } else {
        // From the keyboard: the row with the cursor, the menu beside it.
        row = currentRow();
        const QRect text = rowTextRect(row);
        position = mapToGlobal(text.isValid() ? text.bottomRight() : rect().center());
    }
    emit contextMenuRequested(row, position);
}

bool ModelList::dragOver(QAbstractItemView *view, const QPoint &viewportPos, const QMimeData *mime)
{
    return dropFilter_ && dropFilter_(mime, rowUnder(view, viewportPos));
}

bool ModelList::drop(QAbstractItemView *view, const QPoint &viewportPos, const QMimeData *mime)
{
    // The page sees the drop only where it would take it.
    if (!dragOver(view, viewportPos, mime))
        return false;
    emit dropped(mime, rowUnder(view, viewportPos), view->viewport()->mapTo(this, viewportPos));
    return true;
}

// --- direct editing --------------------------------------------------------------

bool ModelList::editAt(QAbstractItemView *view, const QPoint &viewportPos)
{
    const QModelIndex index = view ? view->indexAt(viewportPos) : QModelIndex();
    if (!index.isValid())
        return false;
    return openEdit(index.row(), stack_->currentWidget() == splitter_ ? index.column() : -1);
}

bool ModelList::openEdit(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->rowCount() || isEditing())
        return false;
    if (column < 0 || stack_->currentWidget() != splitter_)
        column = nameColumn_;
    if (column >= model_->columnCount())
        return false;
    QAbstractItemView *view = items_;
    if (stack_->currentWidget() == splitter_) {
        QTableView *pane = column <= lastLeft() ? left_ : right_;
        if (!pane->isVisibleTo(splitter_) || pane->isColumnHidden(column))
            return false;
        view = pane;
    }
    const QModelIndex index = model_->index(row, column);
    if (!(model_->flags(index) & Qt::ItemIsEditable))
        return false;
    editRow_ = index;
    editStored_ = false;
    editText_.clear();
    view->setFocus();
    view->scrollTo(index);
    view->edit(index);
    if (!view->indexWidget(index)) {
        editRow_ = QPersistentModelIndex();
        return false;
    }
    return true;
}

void ModelList::commitEdit(const QModelIndex &index, const QString &text)
{
    if (!index.isValid() || index != editRow_)
        return;
    const bool allow =
        editFilter_ && model_ && editFilter_(index.row(), index.column(), text, std::size_t(text.toUtf8().size()) + 1);
    const bool stored = allow && model_->setData(index, text, Qt::EditRole);
    editStored_ = stored;
    editText_ = stored ? text : QString();
}

void ModelList::editClosed()
{
    const QPersistentModelIndex edited = editRow_;
    editRow_ = QPersistentModelIndex();
    // The row may have left the model meanwhile.
    if (!edited.isValid())
        return;
    emit editEnded(edited.row(), edited.column(), editStored_ ? editText_ : QString(), editStored_);
}

// --- events --------------------------------------------------------------------

void ModelList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    if (stack_->currentWidget() == splitter_)
        applySplitBar();
}

void ModelList::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    currentView()->setFocus();
}
