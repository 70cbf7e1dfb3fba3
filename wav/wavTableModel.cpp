/*
 * Serves the WAV list to its views from a vector of records in list order, with two hashes beside
 * it, both keyed by the path's bytes: one gives the row, the other the progress text. Inserting
 * and removing change the vector and the row index together, so that afterwards each listed path
 * maps to its present row. Progress text lives outside the records, so replacing a record or
 * moving its row leaves the text alone. Changes to cells are announced with dataChanged, changes
 * to rows with the begin and end calls, or with a model reset when the removed rows are widely
 * scattered.
 */
#include "wav/wavTableModel.h"

#include "core/itemRoles.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace wav {

namespace {

// Indexed by Column, so the order here must follow the enum. The macro only marks the texts for
// translation; columnTitle looks them up under the same context.
const char *const kTitles[WavTableModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("wav::WavPage", "Icon"),     QT_TRANSLATE_NOOP("wav::WavPage", "Filename"),
    QT_TRANSLATE_NOOP("wav::WavPage", "Type"),     QT_TRANSLATE_NOOP("wav::WavPage", "Size"),
    QT_TRANSLATE_NOOP("wav::WavPage", "Bits"),     QT_TRANSLATE_NOOP("wav::WavPage", "Sample rate"),
    QT_TRANSLATE_NOOP("wav::WavPage", "Channels"), QT_TRANSLATE_NOOP("wav::WavPage", "Time"),
    QT_TRANSLATE_NOOP("wav::WavPage", "Encoded size"), QT_TRANSLATE_NOOP("wav::WavPage", "Progress"),
};

bool isNumber(int column)
{
    return column == WavTableModel::Size || column == WavTableModel::Bits || column == WavTableModel::SampleRate ||
           column == WavTableModel::Channels || column == WavTableModel::Mp3Size;
}

} // namespace

QString displayPath(const WavInfo &info)
{
    return QFile::decodeName(QByteArray::fromStdString(info.path));
}

// The record keeps the source text and the translation is looked up at each call, so records need
// no rebuilding for another language.
QString wavTypeText(const WavInfo &info)
{
    return QCoreApplication::translate("WavInfo", info.typeText.c_str());
}

QString wavTimeText(const WavInfo &info)
{
    return QCoreApplication::translate("WavInfo", info.timeText.c_str());
}

WavTableModel::WavTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

WavTableModel::~WavTableModel() = default;

int WavTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children: a valid parent is a cell, and it reports no rows.
    return parent.isValid() ? 0 : int(files_.size());
}

int WavTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WavTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const WavInfo &f = files_[std::size_t(index.row())];
    const int column = index.column();
    if (role == IsWavRole)
        return column == Icon || column == Filename ? QVariant(f.isWav) : QVariant();
    // The path's bytes: as many characters or, for letters beyond ASCII,
    // a few more.
    if (role == itemrole::kTextLength)
        return column == Filename ? QVariant(qlonglong(f.path.size())) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isNumber(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    // A path cut to the column's width is read whole in its tooltip.
    if (role == Qt::ToolTipRole)
        return column == Filename ? QVariant(displayPath(f)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Filename:
        return displayPath(f);
    case Type:
        return wavTypeText(f);
    case Size:
        return qulonglong(f.size);
    case Bits:
        return qulonglong(f.bits);
    case SampleRate:
        return qulonglong(f.sampleRate);
    case Channels:
        return qulonglong(f.channels);
    case Time:
        return wavTimeText(f);
    case Mp3Size:
        return qulonglong(f.mp3Size);
    case Progress:
        // Looked up by path, since the record holds no progress.
        return progress(f.path);
    default:
        return {};
    }
}

Qt::ItemFlags WavTableModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::ItemIsDropEnabled; // the background takes drops
    // Every row takes a drop too: files dropped on a row go before it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDropEnabled |
           Qt::ItemIsDragEnabled;
}

QStringList WavTableModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *WavTableModel::mimeData(const QModelIndexList &indexes) const
{
    // A selected row arrives as one index per selected cell, so rows are gathered without repeats.
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (checkIndex(index, CheckIndexOption::IndexIsValid) && !rows.contains(index.row()))
            rows.append(index.row());
    if (rows.isEmpty())
        return nullptr;
    // Indexes may come in the order of selection; the drag carries the files in list order.
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (const int row : rows) {
        // The bytes as they are: a name that is no UTF-8 stays percent-encoded.
        const QByteArray path = QByteArray::fromStdString(files_[std::size_t(row)].path);
        urls.append(QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode));
    }
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

QString WavTableModel::columnTitle(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QCoreApplication::translate("wav::WavPage", kTitles[column]);
}

QVariant WavTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

// Paths enter the index before the rows exist, with numbers that are right only for an append.
// With 3 files listed and 2 new ones put before row 1, the new paths first get 3 and 4;
// renumbering from row 1 then gives them 1 and 2, and the old rows 1 and 2 become 3 and 4.
int WavTableModel::insertFiles(int row, std::vector<WavInfo> files)
{
    if (row < 0 || row > size())
        row = size();
    // Each new path is hashed once: it goes into the index straight away,
    // numbered as if appended, which also drops its repeats in `files`.
    std::vector<WavInfo> taken;
    taken.reserve(files.size());
    for (WavInfo &info : files) {
        const qsizetype known = rowByPath_.size();
        int &slot = rowByPath_[QByteArray::fromStdString(info.path)];
        // The lookup adds a missing key, so an unchanged count means the path is already listed or
        // came earlier in this batch.
        if (rowByPath_.size() == known)
            continue;
        slot = int(files_.size() + taken.size());
        taken.push_back(std::move(info));
    }
    if (taken.empty())
        return 0;
    const int count = int(taken.size());
    beginInsertRows({}, row, row + count - 1);
    // Must be asked before the insertion, which changes size().
    const bool appended = row == size();
    files_.insert(files_.begin() + row, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    if (!appended)
        renumberFrom(row);
    endInsertRows();
    return count;
}

bool WavTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    // The paths are read from the records, so their keys must go before the records are erased.
    for (int i = row; i < row + count; ++i)
        rowByPath_.remove(QByteArray::fromStdString(files_[std::size_t(i)].path));
    files_.erase(files_.begin() + row, files_.begin() + row + count);
    // size() is already the reduced count here. With 160 files left, 5 rows after the gap give 80
    // < 160 and only those are hashed again; 10 give 160, not less, and the whole index is walked
    // instead.
    if (std::size_t(size() - row) * 16 < files_.size()) {
        renumberFrom(row);
    } else {
        // Many rows after it: the index's own numbers are moved down, which
        // makes no key anew.
        for (auto entry = rowByPath_.begin(); entry != rowByPath_.end(); ++entry) {
            if (entry.value() >= row)
                entry.value() -= count;
        }
    }
    endRemoveRows();
    return true;
}

// Counts the runs first: rows 2, 3 and 7 make two. An empty set makes none, removes nothing and
// returns false.
bool WavTableModel::removeRowSet(const std::vector<int> &rows)
{
    std::size_t runs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i - 1] + 1 != rows[i])
            ++runs;
    }
    if (runs <= kRunsTold) {
        // Going from the last run to the first keeps the earlier row numbers valid while rows
        // disappear.
        for (std::size_t end = rows.size(); end > 0;) {
            std::size_t start = end - 1;
            while (start > 0 && rows[start - 1] + 1 == rows[start])
                --start;
            removeRows(rows[start], int(end - start));
            end = start;
        }
        return false;
    }
    beginResetModel();
    std::vector<WavInfo> kept;
    kept.reserve(files_.size() - std::min(files_.size(), rows.size()));
    // Walks `rows` in step with the files, which works only because they are ascending and without
    // repeats.
    std::size_t next = 0;
    for (std::size_t row = 0; row < files_.size(); ++row) {
        if (next < rows.size() && rows[next] == int(row)) {
            ++next;
            continue;
        }
        kept.push_back(std::move(files_[row]));
    }
    files_ = std::move(kept);
    rowByPath_.clear();
    rowByPath_.reserve(qsizetype(files_.size()));
    renumberFrom(0);
    endResetModel();
    return true;
}

// Overwrites the numbers of paths from this row on but drops no key, so removed paths must have
// left the index before.
void WavTableModel::renumberFrom(int row)
{
    for (int i = row; i < size(); ++i)
        rowByPath_.insert(QByteArray::fromStdString(files_[std::size_t(i)].path), i);
}

// The text is kept even for a path that is not listed, and shows once that file is inserted.
void WavTableModel::setProgress(const std::string &path, const QString &text)
{
    if (text.isEmpty())
        progress_.remove(QByteArray::fromStdString(path));
    else
        progress_.insert(QByteArray::fromStdString(path), text);
    const int row = rowOf(path);
    if (row >= 0)
        emit dataChanged(index(row, Progress), index(row, Progress), {Qt::DisplayRole});
}

void WavTableModel::clearProgress()
{
    progress_.clear();
    if (!files_.empty())
        emit dataChanged(index(0, Progress), index(size() - 1, Progress), {Qt::DisplayRole});
}

void WavTableModel::setFile(int row, WavInfo info)
{
    // A result whose row now holds another file is dropped. The equal path also means the index
    // needs no update.
    if (row < 0 || row >= size() || files_[std::size_t(row)].path != info.path)
        return;
    files_[std::size_t(row)] = std::move(info);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace wav
