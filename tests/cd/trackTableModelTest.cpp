// The track list's table without a window: its columns, its texts, what an
// edit may store and where a progress line lands.
#include "cd/trackTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Model = cd::TrackTableModel;

// Three tracks: two audio tracks of one minute and 2:05, then a data track.
std::vector<Model::Row> threeTracks()
{
    return {{QStringLiteral("01 Intro"), makeAudioTrackRecord(1, 1, 0, 10584000, 2)},
            {QStringLiteral("02 Song"), makeAudioTrackRecord(2, 2, 5, 22050000, 2)},
            {QStringLiteral("03 Data"), makeDataTrackRecord(3, 4096, 2)}};
}

QString cell(const Model &model, int row, int column)
{
    return model.index(row, column).data().toString();
}

TEST(TrackTableModel, ShowsTheDesignedColumnsAndTheTracksTexts)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(threeTracks());
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Icon", "Filename", "Track #", "Type", "Time", "Size", "Encoded size", "Title", "Artist",
                                   "Album", "Year", "Genre", "Comment", "Progress"}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, Model::Filename), "01 Intro");
    EXPECT_EQ(cell(model, 1, Model::TrackNumber), "2");
    EXPECT_EQ(cell(model, 1, Model::Type), "Audio");
    EXPECT_EQ(cell(model, 1, Model::Time), "2:05");
    EXPECT_EQ(cell(model, 0, Model::Size), "10584000");
    EXPECT_EQ(cell(model, 2, Model::Type), "Data");
    EXPECT_EQ(cell(model, 2, Model::Time), "N/A");
    EXPECT_EQ(model.index(0, Model::Icon).data(Model::IconIdRole).toInt(), kAudioTrackIcon);
    EXPECT_EQ(model.index(2, Model::Icon).data(Model::IconIdRole).toInt(), kDataTrackIcon);
    const auto alignment = [&model](int column) {
        return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(Model::Size), Qt::AlignRight);
    EXPECT_EQ(alignment(Model::TrackNumber), Qt::AlignRight);
    EXPECT_EQ(alignment(Model::Title), Qt::AlignLeft);
    // The name cut in its column is read whole in the tooltip; no other cell has one.
    EXPECT_EQ(model.index(0, Model::Filename).data(Qt::ToolTipRole).toString(), "01 Intro");
    EXPECT_FALSE(model.index(0, Model::Title).data(Qt::ToolTipRole).isValid());
}

// A tag edit renames the track: the new name reaches the row, and the MP3
// sizes follow a new estimate, the views told of both.
TEST(TrackTableModel, FileNameAndSizesChangeInPlace)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(threeTracks());
    std::vector<std::pair<int, int>> told; // row, column
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&told](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row)
            told.emplace_back(row, from.column());
    });
    model.setFileName(1, QStringLiteral("02 Renamed"));
    EXPECT_EQ(cell(model, 1, Model::Filename), "02 Renamed");
    EXPECT_EQ((told), (std::vector<std::pair<int, int>>{{1, Model::Filename}}));
    model.setFileName(3, QStringLiteral("none")); // no such row: nothing
    told.clear();
    model.estimateMp3Sizes([](const TrackRecord &track) { return track.isData() ? 0u : track.size / 10; });
    EXPECT_EQ(cell(model, 0, Model::Mp3Size), "1058400");
    EXPECT_EQ(cell(model, 2, Model::Mp3Size), "0");
    EXPECT_EQ(told.size(), 3u);
}

// A tag takes what its ID3v1 field holds: 79 bytes, 7 for the year; the
// file name any text; the disc's own values none.
TEST(TrackTableModel, EditsStoreWhatTheFieldHolds)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(threeTracks());
    const struct {
        int column;
        QString text;
        bool stored;
    } cases[] = {
        {Model::Title, QString(79, QLatin1Char('t')), true},
        {Model::Title, QString(80, QLatin1Char('t')), false},
        {Model::Artist, QString(39, QChar(0x00e9)) + QLatin1Char('x'), true}, // 78 + 1 bytes
        {Model::Artist, QString(40, QChar(0x00e9)), false},                   // 80 bytes
        {Model::Year, QStringLiteral("1999 AD"), true},
        {Model::Year, QStringLiteral("1999 A.D"), false},
        {Model::Comment, QString(), true},
        {Model::Filename, QString(300, QLatin1Char('n')), true},
        {Model::TrackNumber, QStringLiteral("7"), false},
        {Model::Time, QStringLiteral("9:99"), false},
        {Model::Progress, QStringLiteral("done"), false},
    };
    for (const auto &c : cases) {
        const QModelIndex index = model.index(0, c.column);
        const QString before = index.data().toString();
        EXPECT_EQ(model.setData(index, c.text), c.stored) << c.column << " " << c.text.size();
        EXPECT_EQ(index.data().toString(), c.stored ? c.text : before) << c.column;
        EXPECT_EQ(bool(model.flags(index) & Qt::ItemIsEditable), Model::editBytes(c.column) >= 0) << c.column;
    }
    EXPECT_EQ(QString::fromUtf8(model.row(0).track.tag.year.c_str()), "1999 AD");
}

// A progress line changes its track's Progress cell and nothing else; it
// is kept by track number, so a disc read again still shows it.
TEST(TrackTableModel, ProgressReachesTheRowOfItsTrack)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(threeTracks());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setProgress(2, QStringLiteral("Grabbing 42%"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, Model::Progress));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, Model::Progress));
    EXPECT_EQ(cell(model, 1, Model::Progress), "Grabbing 42%");
    EXPECT_EQ(cell(model, 0, Model::Progress), "");

    model.setProgress(9, QStringLiteral("done")); // no such track: kept, nothing redrawn
    EXPECT_EQ(changed.size(), 1);

    std::vector<Model::Row> again = threeTracks();
    std::swap(again[0], again[1]);
    model.setRows(std::move(again));
    EXPECT_EQ(model.rowOfTrack(2), 0);
    EXPECT_EQ(cell(model, 0, Model::Progress), "Grabbing 42%");
    model.setProgress(2, QString());
    EXPECT_EQ(cell(model, 0, Model::Progress), "");
    model.setProgress(3, QStringLiteral("done"));
    model.clearProgress();
    EXPECT_EQ(cell(model, 2, Model::Progress), "");
    EXPECT_EQ(model.rowOfTrack(4), -1);
}

} // namespace
