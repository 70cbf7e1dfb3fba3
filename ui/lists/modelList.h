#pragma once

#include "ui/lists/containerInfo.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QKeyEvent;
class QListView;
class QMimeData;
class QModelIndex;
class QSplitter;
class QStackedWidget;
class QTableView;

namespace lists {
class ModelListDelegate;
class ModelListOverlay;
} // namespace lists

// A list of the program (the track list, the WAV list) shown by Qt's stock
// views on a table model it does not own: a QListView for the icon and name
// views, and for the details view two QTableViews side by side on the same
// model and selection model, split by a bar: the left pane holds the columns
// up to the last left one (frozen, as the names stay in sight), the right
// pane the others. Every column is resized by its header; the left pane's
// last column (the name) takes the pane's width, and the pane grows with the
// list to show the names whole.
//
// It tells its page what happens by signals: a context menu asked for, files
// dropped, an edit ended. Where the list needs an answer (may this drag be
// dropped, may this edit be stored) it asks a hook the page sets; without
// one the answer is no.
class ModelList : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelList)

public:
    explicit ModelList(QWidget *parent = nullptr);
    ~ModelList() override;

    // The model shown, and its name column: the one the icon and name views
    // show and Shift+F9 edits. The list never owns the model.
    void setModel(QAbstractItemModel *model, int nameColumn);
    QAbstractItemModel *model() const { return model_; }
    int nameColumn() const { return nameColumn_; }
    int iconColumn() const { return iconColumn_; }
    // The one selection model of all three views; its current index is the cursor.
    QItemSelectionModel *selectionModel() const { return selection_; }
    // The icon of a row, shown in the icon column of the details view and
    // beside the name in the icon and name views.
    void setIcons(int iconColumn, std::function<QIcon(const QModelIndex &)> icon);

    // --- rows
    int rowCount() const;
    // The selected rows, in order.
    std::vector<int> selectedRows() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool on);
    void setAllSelected(bool on);
    // The row with the cursor, -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);

    // Source emphasis: a dashed outline around a row (what a menu applies
    // to), or around the whole list.
    void setRowSource(int row, bool on);
    bool isRowSource(int row) const;
    void clearRowSources();
    void setListSource(bool on);
    bool hasListSource() const;

    // --- view
    ContainerInfo containerInfo() const { return info_; }
    void setContainerInfo(const ContainerInfo &info, std::uint32_t changeMask);
    std::uint32_t viewAttributes() const { return info_.attributes; }
    bool inDetailsView() const { return (info_.attributes & CV_DETAIL) != 0; }

    // The rectangle of the row's name, in this widget's coordinates (null
    // when the row is not shown).
    QRect rowTextRect(int row) const;
    int rowAt(const QPoint &position) const; // in this widget's coordinates; -1: none

    // --- editing
    // Direct editing of the row's column (-1: the name column). False when
    // the cell cannot be edited or is not shown.
    bool openEdit(int row, int column = -1);
    // openEdit of what is under a point of one of the views (viewport
    // coordinates): its column in details view, else the name.
    bool editAt(QAbstractItemView *view, const QPoint &viewportPos);
    bool isEditing() const { return editRow_.isValid(); }

    // The most bytes of UTF-8 an edit of a column may hold (the editor takes
    // no more); 0 or less: no limit.
    void setEditLimit(std::function<int(int column)> limit) { editLimit_ = std::move(limit); }
    int editLimit(int column) const { return editLimit_ ? editLimit_(column) : 0; }

    // The page's keys: called for every key press in the list before the
    // list handles it; returning true takes the key.
    void setKeyHandler(std::function<bool(QKeyEvent &)> handler) { keyHandler_ = std::move(handler); }
    // Asked while something is dragged over the list: true accepts the drag
    // (as a copy) for a drop on row (-1: the background).
    using DropFilter = std::function<bool(const QMimeData *mime, int row)>;
    void setDropFilter(DropFilter filter) { dropFilter_ = std::move(filter); }
    // Asked before an edit is stored: true lets the model take text for the
    // row's column. bytes is the text's UTF-8 length with a terminating NUL.
    using EditFilter = std::function<bool(int row, int column, const QString &text, std::size_t bytes)>;
    void setEditFilter(EditFilter filter) { editFilter_ = std::move(filter); }

    // The views: the shown one (the focus target), and each of them.
    QAbstractItemView *currentView() const;
    QListView *itemsView() const;
    QTableView *leftPane() const;
    QTableView *rightPane() const;
    QSplitter *splitter() const { return splitter_; }

    // Internal: the views and the delegates call these.
    bool handleKey(QKeyEvent &event);
    void requestContextMenu(QAbstractItemView *view, const QPoint &viewportPos, const QPoint &globalPos, bool byMouse);
    bool dragOver(QAbstractItemView *view, const QPoint &viewportPos, const QMimeData *mime);
    bool drop(QAbstractItemView *view, const QPoint &viewportPos, const QMimeData *mime);
    void commitEdit(const QModelIndex &index, const QString &text);
    void editClosed();
    QIcon iconOf(const QModelIndex &index, bool itemsView) const;
    // Moves the cursor, on its row, to a column the view shows, so that the
    // view's keys move it.
    void cursorIntoView(QAbstractItemView *view);

signals:
    // A context menu is asked for on row (-1: the background), to stand at
    // globalPos: the pointer, or beside the cursored row when asked from the
    // keyboard.
    void contextMenuRequested(int row, const QPoint &globalPos);
    // An accepted drag was dropped on row (-1: the background), at position
    // in the list's coordinates. mime lives only for the call.
    void dropped(const QMimeData *mime, int row, const QPoint &position);
    // Direct editing of row's column ended; stored tells whether the edit
    // filter and the model took text (text is empty when not).
    void editEnded(int row, int column, const QString &text, bool stored);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void applyColumnsToPanes();
    void applyDrags();
    void applyView();
    void applySplitBar();
    int namesWidth() const;
    int namesColumnWidth(int column) const;
    void noteNames(int first, int last) const;
    void keepLongestNames() const;
    void fitLeftPaneLater();
    int rowUnder(QAbstractItemView *view, const QPoint &viewportPos) const;
    int lastLeft() const;

    QPointer<QAbstractItemModel> model_; // the page's, which may go first
    int nameColumn_ = 0;
    int iconColumn_ = -1;
    std::function<QIcon(const QModelIndex &)> icon_;
    QItemSelectionModel *selection_ = nullptr;
    lists::ModelListDelegate *itemsDelegate_;
    lists::ModelListDelegate *leftDelegate_;
    lists::ModelListDelegate *rightDelegate_;
    QStackedWidget *stack_;
    QListView *items_;
    QSplitter *splitter_;
    QTableView *left_;
    QTableView *right_;
    lists::ModelListOverlay *overlay_;
    ContainerInfo info_;
    bool splitBarMoved_ = false; // by the user: the pane keeps the width chosen
    bool fitPending_ = false;
    // In a long list, the rows of the longest names, which alone are measured
    // for the left pane's width; kept up as rows come and change.
    struct LongestNames {
        bool known = false;
        int column = -1;
        std::vector<std::pair<qsizetype, QPersistentModelIndex>> rows;
    };
    mutable LongestNames longest_;
    QSet<QPersistentModelIndex> sources_;
    std::function<int(int)> editLimit_;
    std::function<bool(QKeyEvent &)> keyHandler_;
    DropFilter dropFilter_;
    EditFilter editFilter_;
    QPersistentModelIndex editRow_; // the cell being edited
    bool editStored_ = false;
    QString editText_;
};
