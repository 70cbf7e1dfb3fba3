#pragma once

#include "cd/trackRecord.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace cd {

// The track list as a table: one row per track of the disc, in disc order,
// with the columns of the list's details view. Without widgets: the view
// picks the icon by IconIdRole. The tag columns and the file name are
// edited in place; a tag takes what its ID3v1 field holds (79 bytes, 7 for
// the year), the file name any text.
class TrackTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackTableModel)

public:
    enum Column : int {
        Icon = 0,
        Filename,
        TrackNumber,
        Type,
        Time,
        Size,
        Mp3Size,
        Title,
        Artist,
        Album,
        Year,
        Genre,
        Comment,
        Progress, // the run's word on the track while and after it is converted
        ColumnCount
    };
    // The resource id of the row's icon: the audio or the data track icon.
    static constexpr int IconIdRole = Qt::UserRole + 1;

    struct Row {
        QString fileName; // without extension
        TrackRecord track;
    };

    explicit TrackTableModel(QObject *parent = nullptr);
    ~TrackTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column's title, translated; empty for no column.
    static QString columnTitle(int column);

    // The most UTF-8 bytes an edit of the column may hold; 0 for no limit,
    // -1 for a column that is not edited.
    static int editBytes(int column);

    // The disc's tracks, replacing the rows there were.
    void setRows(std::vector<Row> rows);
    const Row &row(int row) const { return rows_[std::size_t(row)]; }
    // A new file name for the row (a tag edit renames the track).
    void setFileName(int row, const QString &fileName);
    // The MP3 size column follows a new estimate for every track.
    template <typename Estimate> void estimateMp3Sizes(Estimate estimate)
    {
        for (Row &r : rows_)
            r.track.mp3Size = estimate(r.track);
        if (!rows_.empty())
            emit dataChanged(index(0, Mp3Size), index(size() - 1, Mp3Size), {Qt::DisplayRole});
    }
    int size() const { return int(rows_.size()); }
    // The row of a track number, -1 when none: in constant time.
    int rowOfTrack(std::uint32_t trackNumber) const { return rowByTrack_.value(trackNumber, -1); }

    // The Progress column, kept by track number so a rebuilt list still
    // shows it; an empty text clears it.
    void setProgress(std::uint32_t trackNumber, const QString &text);
    void clearProgress();
    QString progress(std::uint32_t trackNumber) const { return progress_.value(trackNumber); }

private:
    std::vector<Row> rows_;
    QHash<std::uint32_t, int> rowByTrack_;
    QHash<std::uint32_t, QString> progress_;
};

// The record's texts as the model reads and writes them: the one place that
// knows how the record holds them.
QString trackTypeText(const TrackRecord &track);
QString trackTimeText(const TrackRecord &track);
// The tag text of a tag column (Title to Comment); empty for any other.
QString trackTagText(const TrackRecord &track, int column);
// Stores a tag column's text; false for any other column.
bool setTrackTagText(TrackRecord &track, int column, const QString &text);

} // namespace cd
