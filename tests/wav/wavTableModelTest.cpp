// The WAV list's table without a window: its columns, where files go, each
// file once, and where a progress line lands.
#include "wav/wavTableModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Model = wav::WavTableModel;

// A minute of CD audio: 44100 Hz, 16 bits, 2 channels, 10,584,000 bytes.
WavInfo minuteOf(const std::string &path)
{
    WavInfo info = describeWav(1, 2, 16, 44100, 176400, 10584000);
    info.isWav = true;
    info.path = path;
    return info;
}

QStringList shownPaths(const Model &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.index(row, Model::Filename).data().toString();
    return paths;
}

TEST(WavTableModel, ShowsTheDesignedColumnsAndTheFilesTexts)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    WavInfo text = describeOtherFile("/nonexistent/notes.txt");
    text.path = "/nonexistent/notes.txt";
    ASSERT_EQ(model.insertFiles(-1, {minuteOf("/music/a.wav"), text}), 2);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Icon", "Filename", "Type", "Size", "Bits", "Sample rate", "Channels", "Time",
                                   "Encoded size", "Progress"}));
    const auto cell = [&model](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, Model::Filename), "/music/a.wav");
    EXPECT_EQ(cell(0, Model::Type), "PCM");
    EXPECT_EQ(cell(0, Model::Time), "1:00");
    EXPECT_EQ(cell(0, Model::SampleRate), "44100");
    EXPECT_EQ(cell(0, Model::Size), "10584000");
    EXPECT_EQ(cell(1, Model::Type), "Unknown");
    EXPECT_EQ(cell(1, Model::Time), "N/A");
    EXPECT_TRUE(model.index(0, Model::Icon).data(Model::IsWavRole).toBool());
    EXPECT_FALSE(model.index(1, Model::Icon).data(Model::IsWavRole).toBool());
    EXPECT_FALSE(model.flags(model.index(0, Model::Filename)) & Qt::ItemIsEditable);
    // The path cut in its column is read whole in the tooltip.
    EXPECT_EQ(model.index(0, Model::Filename).data(Qt::ToolTipRole).toString(), "/music/a.wav");
    EXPECT_FALSE(model.index(0, Model::Type).data(Qt::ToolTipRole).isValid());

    model.estimateMp3Sizes([](const WavInfo &info) { return info.size / 11; });
    EXPECT_EQ(cell(0, Model::Mp3Size), "962181");
}

// Rows dragged out are their files as file URLs, in list order, each once,
// a name that is no UTF-8 byte for byte; they are copied, never moved.
TEST(WavTableModel, DraggedRowsAreTheirFilesAsUrls)
{
    Model model;
    model.insertFiles(-1, {minuteOf("/m/one two.wav"), minuteOf("/m/\xe9.wav"), minuteOf("/m/3.wav")});
    EXPECT_EQ(model.mimeTypes(), QStringList{"text/uri-list"});
    EXPECT_EQ(model.supportedDragActions(), Qt::CopyAction);
    EXPECT_TRUE(model.flags(model.index(0, Model::Filename)) & Qt::ItemIsDragEnabled);
    const std::unique_ptr<QMimeData> mime(model.mimeData(
        {model.index(1, Model::Size), model.index(0, Model::Filename), model.index(1, Model::Filename)}));
    ASSERT_NE(mime, nullptr);
    const QList<QUrl> urls = mime->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].isLocalFile());
    EXPECT_EQ(urls[0].toLocalFile(), "/m/one two.wav");
    EXPECT_EQ(urls[1].toEncoded(), QByteArray("file:///m/%E9.wav"));
    EXPECT_EQ(QByteArray::fromPercentEncoding(urls[1].path(QUrl::FullyEncoded).toLatin1()), QByteArray("/m/\xe9.wav"));
    EXPECT_EQ(model.mimeData({}), nullptr);
}

// Files go at the end or before a row, each (by its path's bytes) once: two
// names that are no UTF-8 and show alike are still two files.
TEST(WavTableModel, FilesGoBeforeTheRowTheyAreDroppedOnEachOnce)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.insertFiles(-1, {minuteOf("/m/1.wav"), minuteOf("/m/2.wav"), minuteOf("/m/1.wav")}), 2);
    EXPECT_EQ(model.insertFiles(1, {minuteOf("/m/3.wav"), minuteOf("/m/2.wav")}), 1);
    EXPECT_EQ(shownPaths(model), (QStringList{"/m/1.wav", "/m/3.wav", "/m/2.wav"}));
    EXPECT_EQ(model.insertFiles(0, {minuteOf("/m/\xe9.wav"), minuteOf("/m/\xe8.wav")}), 2);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(0, Model::Filename).data().toString(), model.index(1, Model::Filename).data().toString());
    EXPECT_EQ(model.file(1).path, "/m/\xe8.wav");
    EXPECT_EQ(model.insertFiles(99, {minuteOf("/m/\xe8.wav")}), 0);
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_FALSE(model.removeRows(2, 5));
    EXPECT_EQ(model.insertFiles(3, {minuteOf("/m/\xe8.wav")}), 1); // gone, so listed again
    EXPECT_EQ(model.rowOf("/m/\xe8.wav"), 3);
}

// A progress line changes its file's Progress cell and nothing else, also
// after files before it went.
TEST(WavTableModel, ProgressReachesTheRowOfItsFile)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.insertFiles(-1, {minuteOf("/m/1.wav"), minuteOf("/m/2.wav"), minuteOf("/m/3.wav")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setProgress("/m/3.wav", QStringLiteral("42%"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(2, Model::Progress));
    ASSERT_TRUE(model.removeRows(0, 1));
    model.setProgress("/m/3.wav", QStringLiteral("done"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex(), model.index(1, Model::Progress));
    EXPECT_EQ(model.index(1, Model::Progress).data().toString(), "done");
    EXPECT_EQ(model.index(0, Model::Progress).data().toString(), "");
    model.setProgress("/m/gone.wav", QStringLiteral("1%"));
    EXPECT_EQ(changed.size(), 2);
    model.clearProgress();
    EXPECT_EQ(model.index(1, Model::Progress).data().toString(), "");
}

// Rows removed in runs: a few runs told one by one, many in one pass told as
// a reset; either way the rows left are the others, in order, each found by
// its path.
TEST(WavTableModel, ARowSetGoesRunByRunOrInOnePass)
{
    const struct {
        const char *name;
        int files;
        std::vector<int> rows;
        bool reset;
    } cases[] = {
        {"two runs", 10, {1, 2, 7}, false},
        {"every other of 200", 200, {}, true},
        {"the first and the last", 200, {0, 199}, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::vector<WavInfo> files;
        for (int i = 0; i < each.files; ++i)
            files.push_back(minuteOf("/m/" + std::to_string(i) + ".wav"));
        ASSERT_EQ(model.insertFiles(-1, std::move(files)), each.files);
        std::vector<int> rows = each.rows;
        if (rows.empty()) {
            for (int row = 0; row < each.files; row += 2)
                rows.push_back(row);
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        EXPECT_EQ(model.removeRowSet(rows), each.reset);
        EXPECT_EQ(resets.size(), each.reset ? 1 : 0);
        QStringList expected;
        for (int i = 0, next = 0; i < each.files; ++i) {
            if (next < int(rows.size()) && rows[std::size_t(next)] == i) {
                ++next;
                EXPECT_EQ(model.rowOf("/m/" + std::to_string(i) + ".wav"), -1);
                continue;
            }
            expected << QStringLiteral("/m/%1.wav").arg(i);
        }
        EXPECT_EQ(shownPaths(model), expected);
        for (int row = 0; row < model.size(); ++row)
            ASSERT_EQ(model.rowOf(model.file(row).path), row);
    }
}

// A row removed near the top of a long list leaves every later one found
// under its new number (the index is moved down, not made anew).
TEST(WavTableModel, RowsAfterARemovedOneAreFoundAtTheirNewPlace)
{
    Model model;
    std::vector<WavInfo> files;
    for (int i = 0; i < 100; ++i)
        files.push_back(minuteOf("/m/" + std::to_string(i) + ".wav"));
    model.insertFiles(-1, std::move(files));
    ASSERT_TRUE(model.removeRows(3, 2));
    ASSERT_TRUE(model.removeRows(90, 1)); // near the end: the rows after it made anew
    for (int row = 0; row < model.size(); ++row)
        ASSERT_EQ(model.rowOf(model.file(row).path), row) << row;
    EXPECT_EQ(model.rowOf("/m/4.wav"), -1);
    EXPECT_EQ(model.rowOf("/m/5.wav"), 3);
}

} // namespace
