/*
 * Presents the disc's tracks to a Qt view as a flat table and takes in-place edits back into the
 * rows. A cell is read in data() and written in setData(), both going through the free text
 * functions for the tags, and editBytes() decides which columns may be edited and how long a text
 * may be. setRows() replaces the rows and rebuilds the index from track number to row, which
 * setProgress() needs to find the cell to repaint. The progress texts live apart from the rows,
 * keyed by track number, so they outlast a change of rows.
 */
#include "cd/trackTableModel.h"

#include <QCoreApplication>

namespace cd {

namespace {

// The limits count UTF-8 bytes, not characters: 79 bytes hold 79 ASCII letters but only 39 letters
// of two bytes each.
constexpr int kTagBytes = 79;
constexpr int kYearBytes = 7;

// Indexed by the Column value, so the order must follow the enum. A new column needs its title at
// the same place, since an entry left out at the end would be a null pointer. The context must
// stay the one columnTitle() translates with.
const char *const kTitles[TrackTableModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("cd::TrackList", "Icon"),     QT_TRANSLATE_NOOP("cd::TrackList", "Filename"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Track #"),  QT_TRANSLATE_NOOP("cd::TrackList", "Type"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Time"),     QT_TRANSLATE_NOOP("cd::TrackList", "Size"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Encoded size"), QT_TRANSLATE_NOOP("cd::TrackList", "Title"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Artist"),   QT_TRANSLATE_NOOP("cd::TrackList", "Album"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Year"),     QT_TRANSLATE_NOOP("cd::TrackList", "Genre"),
    QT_TRANSLATE_NOOP("cd::TrackList", "Comment"),  QT_TRANSLATE_NOOP("cd::TrackList", "Progress"),
};

bool isNumber(int column)
{
    return column == TrackTableModel::TrackNumber || column == TrackTableModel::Size ||
           column == TrackTableModel::Mp3Size;
}

} // namespace

QString trackTypeText(const TrackRecord &track)
{
    return QCoreApplication::translate("TrackRecord", track.typeText.c_str());
}

// "N/A" can have a translation. A time such as "3:07" normally has none, and translate() then
// returns the source text unchanged.
QString trackTimeText(const TrackRecord &track)
{
    return QCoreApplication::translate("TrackRecord", track.timeText.c_str());
}

QString trackTagText(const TrackRecord &track, int column)
{
    const TagBlock &tag = track.tag;
    switch (column) {
    case TrackTableModel::Title:
        return QString::fromUtf8(tag.title.c_str());
    case TrackTableModel::Artist:
        return QString::fromUtf8(tag.artist.c_str());
    case TrackTableModel::Album:
        return QString::fromUtf8(tag.album.c_str());
    case TrackTableModel::Year:
        return QString::fromUtf8(tag.year.c_str());
    case TrackTableModel::Genre:
        return QString::fromUtf8(tag.genre.c_str());
    case TrackTableModel::Comment:
        return QString::fromUtf8(tag.comment.c_str());
    default:
        return {};
    }
}

// Stores the text whatever its length; the byte limit is checked by setData() before it calls
// this.
bool setTrackTagText(TrackRecord &track, int column, const QString &text)
{
    TagBlock &tag = track.tag;
    const std::string bytes = text.toStdString();
    switch (column) {
    case TrackTableModel::Title:
        tag.title = bytes;
        return true;
    case TrackTableModel::Artist:
        tag.artist = bytes;
        return true;
    case TrackTableModel::Album:
        tag.album = bytes;
        return true;
    case TrackTableModel::Year:
        tag.year = bytes;
        return true;
    case TrackTableModel::Genre:
        tag.genre = bytes;
        return true;
    case TrackTableModel::Comment:
        tag.comment = bytes;
        return true;
    default:
        return false;
    }
}

TrackTableModel::TrackTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

TrackTableModel::~TrackTableModel() = default;

int TrackTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children, hence 0 rows below it.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TrackTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Both flags() and setData() go by this answer, so a column becomes editable in one place. Callers
// must keep 0 (edited, no limit) apart from -1 (not edited).
int TrackTableModel::editBytes(int column)
{
    switch (column) {
    case Filename:
        return 0;
    case Title:
    case Artist:
    case Album:
    case Genre:
    case Comment:
        return kTagBytes;
    case Year:
        return kYearBytes;
    default:
        return -1;
    }
}

QVariant TrackTableModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, belongs to another model or lies out of range, which is
    // what makes the unchecked subscript of rows_ below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &r = rows_[std::size_t(index.row())];
    const TrackRecord &t = r.track;
    const int column = index.column();
    if (role == IconIdRole)
        return column == Icon || column == Filename ? QVariant(t.iconId()) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isNumber(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    // A name cut to the column's width is read whole in its tooltip.
    if (role == Qt::ToolTipRole)
        return column == Filename ? QVariant(r.fileName) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Filename:
        return r.fileName;
    case TrackNumber:
        // Numbers are handed out as numbers and not as text, so code that compares the values puts
        // 9 before 10.
        return qulonglong(t.trackNumber);
    case Type:
        return trackTypeText(t);
    case Time:
        return trackTimeText(t);
    case Size:
        return qulonglong(t.size);
    case Mp3Size:
        return qulonglong(t.mp3Size);
    case Progress:
        // Looked up by track number and not by row; a track without an entry gives an empty text.
        return progress(t.trackNumber);
    case Icon:
        return {};
    default:
        return trackTagText(t, column);
    }
}

bool TrackTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int limit = editBytes(index.column());
    const QString text = value.toString();
    // A text that is too long is refused whole, not cut: "2010-07-07" has 10 bytes and is turned
    // down for the year, which takes 7. The size is taken after conversion to UTF-8, because
    // QString counts UTF-16 units.
    if (limit < 0 || (limit > 0 && text.toUtf8().size() > limit))
        return false;
    Row &r = rows_[std::size_t(index.row())];
    if (index.column() == Filename)
        r.fileName = text;
    else if (!setTrackTagText(r.track, index.column(), text))
        return false;
    // Announces the edited cell alone. Whoever derives the file name from the tags has to react to
    // this signal and call setFileName().
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TrackTableModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    // The comparison includes 0, the answer for the file name, which is editable without a limit.
    if (editBytes(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QString TrackTableModel::columnTitle(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QCoreApplication::translate("cd::TrackList", kTitles[column]);
}

QVariant TrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

void TrackTableModel::setRows(std::vector<Row> rows)
{
    // The rows and their index change together between the begin and end of the reset, so views
    // that read again afterwards find both in step. If two rows had the same track number, the
    // later one would win in the index. progress_ is deliberately left alone here.
    beginResetModel();
    rows_ = std::move(rows);
    rowByTrack_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rowByTrack_.insert(rows_[i].track.trackNumber, int(i));
    endResetModel();
}

void TrackTableModel::setFileName(int row, const QString &fileName)
{
    if (row < 0 || row >= size())
        return;
    rows_[std::size_t(row)].fileName = fileName;
    emit dataChanged(index(row, Filename), index(row, Filename), {Qt::DisplayRole, Qt::EditRole});
}

void TrackTableModel::setProgress(std::uint32_t trackNumber, const QString &text)
{
    // The text is kept even when no row has this track number yet; it appears once setRows()
    // brings the track. Only the repaint depends on the row.
    if (text.isEmpty())
        progress_.remove(trackNumber);
    else
        progress_.insert(trackNumber, text);
    const int row = rowOfTrack(trackNumber);
    if (row >= 0)
        emit dataChanged(index(row, Progress), index(row, Progress), {Qt::DisplayRole});
}

void TrackTableModel::clearProgress()
{
    // The whole column is announced as one range. Without rows there is no last cell to name, so
    // the signal is left out.
    progress_.clear();
    if (!rows_.empty())
        emit dataChanged(index(0, Progress), index(size() - 1, Progress), {Qt::DisplayRole});
}

} // namespace cd
