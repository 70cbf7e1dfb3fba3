#pragma once

#include "ui/lists/containerInfo.h"

#include <QByteArray>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// Emphasis of a record.
inline constexpr int CRA_SELECTED = 0x0001;
inline constexpr int CRA_CURSORED = 0x0004;
inline constexpr int CRA_SOURCE = 0x4000;

class QItemSelectionModel;
class QKeyEvent;
class QMimeData;
class QStackedWidget;
class QSplitter;

namespace lists {
class ListModel;
class ListDelegate;
class ListIconView;
class ListTreeView;
class ListOverlay;
} // namespace lists

// ---------------------------------------------------------------------------
// A record: the header every list keeps (text, icon, source emphasis) and,
// in RecordWith<T>, the page's own fields. The list owns its records; a
// pointer stays valid until the record is removed.

class ListRecord {
public:
    ListRecord() = default;
    virtual ~ListRecord() = default;
    ListRecord(const ListRecord &) = delete;
    ListRecord &operator=(const ListRecord &) = delete;

    QString text; // the icon text: the track's file name, the WAV file's path
    QIcon icon;

    // The page's own fields, or nullptr when this record carries another type.
    template <typename T> T *fields();
    template <typename T> const T *fields() const;

private:
    friend class lists::ListModel;
    friend class ListWidget;
    const void *owner_ = nullptr; // the model that holds it
    int row_ = -1;                // its place in item order while held
    bool source_ = false;         // source emphasis (selection and cursor live in the view)
};

template <typename T> class RecordWith final : public ListRecord {
public:
    T data{}; // value-initialised: a plain struct starts zeroed
};

template <typename T> T *ListRecord::fields()
{
    auto *record = dynamic_cast<RecordWith<T> *>(this);
    return record ? &record->data : nullptr;
}

template <typename T> const T *ListRecord::fields() const
{
    auto *record = dynamic_cast<const RecordWith<T> *>(this);
    return record ? &record->data : nullptr;
}

using ListRecords = std::vector<std::unique_ptr<ListRecord>>;

// ---------------------------------------------------------------------------
// A column of the details view.

struct ListColumn {
    enum class Kind {
        Icon,       // the record's icon
        RecordText, // the record's text (editable unless readOnly)
        Text,       // value() shown as text; store() for an editable column
        Number,     // value() shown as a number
    };

    QString title;
    Kind kind = Kind::Text;
    std::function<QVariant(const ListRecord &)> value;
    std::function<void(ListRecord &, const QString &)> store; // an allowed edit
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    bool readOnly = true;
    // The most bytes of UTF-8 an edit of the column may hold (the editor
    // takes no more); 0: no limit.
    std::size_t editBytes = 0;
    bool separator = true; // vertical line at the column's right edge
    bool titleSeparator = true;

    static ListColumn iconColumn(const QString &title);
    static ListColumn textColumn(const QString &title, bool readOnly = false);

    // A column of the page's fields: get(const T &) returns what is shown
    // (QString, integer); store(T &, const QString &) makes it editable.
    template <typename T, typename Get> static ListColumn field(const QString &title, Kind kind, Get get)
    {
        ListColumn column;
        column.title = title;
        column.kind = kind;
        if (kind == Kind::Number)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        column.value = [get](const ListRecord &record) -> QVariant {
            const T *f = record.fields<T>();
            return f ? QVariant::fromValue(get(*f)) : QVariant();
        };
        return column;
    }

    template <typename T, typename Get, typename Store>
    static ListColumn editableField(const QString &title, Get get, Store storeText)
    {
        ListColumn column = field<T>(title, Kind::Text, get);
        column.readOnly = false;
        column.store = [storeText](ListRecord &record, const QString &text) {
            if (T *f = record.fields<T>())
                storeText(*f, text);
        };
        return column;
    }
};

// ---------------------------------------------------------------------------
// The program's list control (track list and WAV list): records with a text,
// an icon and emphasis, in item order, shown in icon, name or details view.
//
// It tells its page what happens by signals: a context menu asked for, files
// dropped, an edit ended. Where the list needs an answer (may this drag be
// dropped, may this edit be stored) it asks a hook the page sets; without
// one the answer is no.
//
// Selection and cursor are the view's selection model (cursored = current
// index); the emphasis calls read and write it, so there is one truth.
class ListWidget : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListWidget)

public:
    explicit ListWidget(QWidget *parent = nullptr);
    ~ListWidget() override;

    // --- records
    // count zeroed records carrying T (RecordWith<T>), not yet in any list.
    template <typename T> static ListRecords allocateRecords(std::size_t count)
    {
        ListRecords records;
        records.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(std::make_unique<RecordWith<T>>());
        return records;
    }
    static ListRecords allocateRecords(std::size_t count); // header only

    // Insert at the end, or right after `after` (nullptr: at the front), as
    // one block, in the given order. Returns the first inserted record.
    ListRecord *insertRecords(ListRecords records);
    ListRecord *insertRecordsAfter(const ListRecord *after, ListRecords records);
    ListRecord *insertRecord(std::unique_ptr<ListRecord> record);

    // Remove and free. Records not in this list are ignored.
    void removeRecord(ListRecord *record);
    void removeRecords(std::span<ListRecord *const> records);
    void removeAllRecords();

    // Walks in item order; nullptr ends a walk.
    int recordCount() const;
    ListRecord *firstRecord() const;
    ListRecord *lastRecord() const;
    ListRecord *nextRecord(const ListRecord *record) const;
    ListRecord *previousRecord(const ListRecord *record) const;
    ListRecord *recordAt(int index) const;       // by position in item order
    int indexOf(const ListRecord *record) const; // -1 when not in this list
    bool contains(const ListRecord *record) const { return indexOf(record) >= 0; }

    // Changes whenever records are inserted or removed: what an index of the
    // records by key (RecordIndex) compares to know it is still right.
    quint64 recordsGeneration() const;

    // Redraw one record, or all (after the page changed fields).
    void invalidateRecord(const ListRecord *record);
    void invalidateRecords();

    // --- emphasis
    // The record after `after` (nullptr: from the first) that has every bit
    // of `emphasis`, or nullptr.
    ListRecord *nextRecordWithEmphasis(const ListRecord *after, int emphasis) const;
    int emphasis(const ListRecord *record) const;
    // On one record, or with nullptr on the whole list: CRA_SELECTED selects
    // or deselects every record, CRA_SOURCE marks the list itself.
    void setEmphasis(ListRecord *record, int emphasis, bool on);
    bool hasListSourceEmphasis() const;

    // --- columns and views
    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn> &columns() const;
    void invalidateColumns(); // redraw all columns

    ContainerInfo containerInfo() const;
    void setContainerInfo(const ContainerInfo &info, std::uint32_t changeMask);
    std::uint32_t viewAttributes() const { return containerInfo().attributes; }
    void setViewAttributes(std::uint32_t attributes);

    // --- geometry, editing, keys
    // The rectangle of the record's text, in this widget's coordinates (null
    // when the record is not shown).
    QRect recordTextRect(const ListRecord *record) const;
    ListRecord *recordAt(const QPoint &position) const; // in this widget's coordinates

    // Direct editing of the record's text (column -1, or any view but
    // details) or of a details column. False when nothing can be edited.
    bool openEdit(ListRecord *record, int column = -1);
    // openEdit of what is under a point of one of the views (viewport
    // coordinates): its column in details view, else the record's text.
    bool editAt(QWidget *view, const QPoint &viewportPos);
    bool isEditing() const;
    // True for a column showing the record's text, and for -1.
    bool isTextColumn(int column) const;

    // The page's keys: called for every key press in the list before the
    // list handles it; returning true takes the key.
    void setKeyHandler(std::function<bool(QKeyEvent &)> handler);

    // Asked while something is dragged over the list: true accepts the drag
    // (as a copy) for a drop on record (nullptr: the background). A drop
    // comes only where the filter accepted.
    using DropFilter = std::function<bool(const QMimeData *mime, const ListRecord *record)>;
    void setDropFilter(DropFilter filter);

    // Asked before an edit is stored: true stores text in record's column
    // (-1: the record's text outside details view). bytes is the text's
    // UTF-8 length with a terminating NUL.
    using EditFilter =
        std::function<bool(const ListRecord &record, int column, const QString &text, std::size_t bytes)>;
    void setEditFilter(EditFilter filter);

    // The shown item view (the focus target) and, in details view, the panes.
    QWidget *currentView() const;
    QWidget *leftDetailsPane() const;
    QWidget *rightDetailsPane() const;

    // Internal: the views and the model call these.
    bool handleKey(QKeyEvent &event);
    void requestContextMenu(QWidget *view, const QPoint &viewportPos, const QPoint &globalPos, bool byMouse);
    bool dragOver(QWidget *view, const QPoint &viewportPos, const QMimeData *mime, Qt::DropAction *action);
    bool drop(QWidget *view, const QPoint &viewportPos, const QMimeData *mime, Qt::DropAction *action);
    bool commitEdit(ListRecord *record, int column, const QString &text);
    void editClosed();

signals:
    // A context menu is asked for on record (nullptr: the background), to
    // stand at globalPos: the pointer, or beside the cursored record when
    // asked from the keyboard.
    void contextMenuRequested(ListRecord *record, const QPoint &globalPos);
    // An accepted drag was dropped on record (nullptr: the background), at
    // position in the list's coordinates. mime lives only for the call.
    void dropped(const QMimeData *mime, ListRecord *record, const QPoint &position);
    // Direct editing of record's column ended; stored tells whether the
    // edit filter let text be stored (text is empty when not).
    void editEnded(ListRecord *record, int column, const QString &text, bool stored);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void applyView();
    void applyColumnsToPanes();
    void applySplitBar();
    // The width the left pane's columns want for the rows it shows.
    int namesWidth() const;
    void fitLeftPaneLater();
    ListRecord *recordUnder(QWidget *view, const QPoint &viewportPos) const;
    QWidget *viewOf(QWidget *widget) const;

    lists::ListModel *model_;
    lists::ListDelegate *iconDelegate_;
    lists::ListDelegate *treeDelegate_;
    lists::ListDelegate *rightDelegate_;
    QItemSelectionModel *selection_;
    // Selected rows as sorted disjoint [first, last] runs, rebuilt from the
    // selection model after it changed: a cache, never written on its own.
    mutable std::vector<std::pair<int, int>> selectedRuns_;
    mutable bool selectionDirty_ = true;
    const std::vector<std::pair<int, int>> &selectedRuns() const;
    bool isRowSelected(int row) const;
    void selectRow(int row, bool on); // -1: every row
    void handOverRuns(const std::vector<std::pair<int, int>> &runs);
    bool selectionPending_ = false; // selectedRuns_ holds changes the selection model has not seen

public:
    // Hands a scattered selection kept back to the selection model; the
    // views call it before they read or change the selection.
    void flushSelection();

private:
    QStackedWidget *stack_;
    lists::ListIconView *iconView_;
    QSplitter *splitter_;
    lists::ListTreeView *left_;
    lists::ListTreeView *right_;
    lists::ListOverlay *overlay_;
    ContainerInfo info_;
    bool splitBarMoved_ = false; // by the user: the pane keeps the width chosen
    bool fitPending_ = false;
    std::function<bool(QKeyEvent &)> keyHandler_;
    DropFilter dropFilter_;
    EditFilter editFilter_;
    ListRecord *editRecord_ = nullptr;
    int editColumn_ = -1;
    bool editStored_ = false;
    QString editText_;
};
