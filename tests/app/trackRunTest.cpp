#include "app/pages.h"
#include "app/windowRunFixture.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cd/ui/trackList.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/worker.h"
#include "support/discImage.h"
#include "ui/pages/controlId.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The whole road: Refresh reads a disc image on the worker, the reply builds
// the list named by the fallback format, a title edit renames its track by
// the primary format, and Convert grabs and encodes the two selected tracks
// (tool scripts standing in for the grabber and the encoder) into MP3 files
// of those names with their tags.
class TrackRun : public runtest::WindowRunFixture {
protected:
    void SetUp() override
    {
        WindowRunFixture::SetUp();
        ASSERT_TRUE(worker_.start());
        makeFactory_ = [this](ClientWindow &client) { return pageFactory(worker_, client.toolLists()); };
    }

    Worker worker_;
};

TEST_F(TrackRun, RefreshedDiscBecomesTaggedMp3sNamedByTheFormat)
{
    runtest::ToolSetup tools;
    tools.grabberExe = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/run/scripts/fakeGrab.sh");
    tools.encoderExe = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/run/scripts/fakeEncode.sh");
    startProgram(tools);
    client_->resize(900, 700);
    client_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(client_.get()));

    QDir discDir(root_.filePath(QStringLiteral("disc")));
    ASSERT_TRUE(discDir.mkpath(QStringLiteral(".")));
    const QString cue = testimage::writeCueImage(discDir, QStringLiteral("disc"), {{150}, {75}, {300}});
    ASSERT_FALSE(cue.isEmpty());
    combo(CdPage, cdpage::kDriveBox)->setEditText(cue);
    check(CdPage, cdpage::kUseCddb, false);
    setText(CdPage, cdpage::kArtist, QStringLiteral("Disc Artist"));
    setText(CdPage, cdpage::kTitle, QStringLiteral("Disc: Album"));
    setText(CdPage, cdpage::kComment, QStringLiteral("from the page"));
    setText(CdPage, cdpage::kCategory, QStringLiteral("Rock"));
    setText(CddbPage, cddbpage::kFallbackFormat, QStringLiteral("%l - %k"));
    setText(CddbPage, cddbpage::kFormat, QStringLiteral("%k %a - %t"));

    findControl<QPushButton>(page(CdPage), cdpage::kRefreshButton)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return trackList()->recordCount() == 3; }, 10000)) << "no list from the disc";
    const TrackRecord &first = *trackList()->recordAt(0)->fields<TrackRecord>();
    EXPECT_EQ(first.timeText, "0:02");
    EXPECT_EQ(first.size, 150u * 2352);
    EXPECT_EQ(trackList()->recordAt(0)->text, "Disc; Album - 01");
    EXPECT_EQ(trackList()->recordAt(2)->text, "Disc; Album - 03");

    ListRecord *third = trackList()->recordAt(2);
    ASSERT_TRUE(trackList()->openEdit(third, tracklist::kTitle));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Third?"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(third->text, "03 Disc Artist - Third!");

    trackList()->setEmphasis(trackList()->recordAt(0), CRA_SELECTED, true);
    trackList()->setEmphasis(third, CRA_SELECTED, true);
    const QString source = root_.filePath(QStringLiteral("source.wav"));
    writeWav(source, 1);
    qputenv("FAKE_SOURCE_WAV", source.toLocal8Bit());
    setRemoveAfterEncoding(true);
    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(mp3Dir()),
              QStringList({QStringLiteral("03 Disc Artist - Third!.mp3"), QStringLiteral("Disc; Album - 01.mp3")}));
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
    const struct {
        const char *file;
        const char *title;
    } expected[] = {{"Disc; Album - 01.mp3", ""}, {"03 Disc Artist - Third!.mp3", "Third?"}};
    for (const auto &e : expected) {
        const QByteArray mp3 = readFile(mp3Dir() + QLatin1Char('/') + QString::fromUtf8(e.file));
        ASSERT_GT(mp3.size(), 128) << e.file;
        const QByteArray tag = mp3.right(128);
        ASSERT_EQ(tag.left(3), QByteArray("TAG")) << e.file;
        EXPECT_EQ(tag.mid(3, 30).trimmed(), QByteArray(e.title)) << e.file;
        EXPECT_EQ(tag.mid(33, 30).trimmed(), QByteArray("Disc Artist")) << e.file;
        EXPECT_EQ(tag.mid(63, 30).trimmed(), QByteArray("Disc: Album")) << e.file;
        EXPECT_EQ(tag.mid(97, 13), QByteArray("from the page")) << e.file;
        EXPECT_EQ(quint8(tag.at(127)), 17) << e.file; // Rock
    }
    // Each converted track was deselected.
    EXPECT_EQ(trackList()->nextRecordWithEmphasis(nullptr, CRA_SELECTED), nullptr);
}

} // namespace
