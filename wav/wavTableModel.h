#pragma once

#include "wav/wavInfo.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <string>
#include <vector>

namespace wav {

// The WAV list as a table: one row per file, in list order, with the
// columns of the list's details view. Without widgets: the view picks the
// icon by IsWavRole. Paths are never edited; a file (its path's bytes) is
// listed once, so a path finds its row, and a progress line its cell, in
// constant time.
class WavTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WavTableModel)

public:
    enum Column : int {
        Icon = 0,
        Filename,
        Type,
        Size,
        Bits,
        SampleRate,
        Channels,
        Time,
        Mp3Size,
        Progress,
        ColumnCount
    };
    // True when the file's header was read: the WAV icon, else the other
    // file icon.
    static constexpr int IsWavRole = Qt::UserRole + 1;

    explicit WavTableModel(QObject *parent = nullptr);
    ~WavTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column's title, translated; empty for no column.
    static QString columnTitle(int column);
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    // Removes these rows (ascending, each once). A few runs of rows go run
    // by run, from the last, as removeRows tells the views; more go in one
    // pass told as a reset (each run told on its own costs the views a pass
    // over the rows after it, so thousands of runs would cost their square).
    // True when they went as a reset.
    bool removeRowSet(const std::vector<int> &rows);
    // Up to this many runs of rows go run by run.
    static constexpr std::size_t kRunsTold = 32;
    // Rows dragged out of the list carry their files as file URLs (the
    // path's bytes, percent-encoded), as a file manager's drag does; the
    // files are copied, never moved.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // Inserts the files before row (the end when row is out of range); a
    // file listed already is left out. Returns how many were inserted.
    int insertFiles(int row, std::vector<WavInfo> files);
    const WavInfo &file(int row) const { return files_[std::size_t(row)]; }
    // Puts what was read of the file of row (the same path) in its place.
    void setFile(int row, WavInfo info);
    int size() const { return int(files_.size()); }
    // The row of a path (the system's bytes), -1 when none.
    int rowOf(const std::string &path) const { return rowByPath_.value(QByteArray::fromStdString(path), -1); }

    // The MP3 size column follows a new estimate for every file.
    template <typename Estimate> void estimateMp3Sizes(Estimate estimate)
    {
        for (WavInfo &info : files_)
            info.mp3Size = estimate(info);
        if (!files_.empty())
            emit dataChanged(index(0, Mp3Size), index(size() - 1, Mp3Size), {Qt::DisplayRole});
    }

    // The Progress column, by path; an empty text clears it.
    void setProgress(const std::string &path, const QString &text);
    void clearProgress();
    QString progress(const std::string &path) const { return progress_.value(QByteArray::fromStdString(path)); }

private:
    void renumberFrom(int row);

    std::vector<WavInfo> files_;
    QHash<QByteArray, int> rowByPath_;
    QHash<QByteArray, QString> progress_;
};

// The record's texts as the model reads them: the one place that knows how
// the record holds them. The path is the system's bytes, shown decoded.
QString displayPath(const WavInfo &info);
QString wavTypeText(const WavInfo &info);
QString wavTimeText(const WavInfo &info);

} // namespace wav
