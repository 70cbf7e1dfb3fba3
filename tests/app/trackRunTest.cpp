/*
 * Drives the pages of a client window from a disc image to encoded files and checks what lands on
 * the disk. The fixture starts a worker thread and sets the page factory first, since the window
 * opened by each test gets its pages from it. A test then fills in the pages, clicks Refresh, runs
 * the event loop until the worker's reply has filled the list, selects rows and converts. One test
 * uses scripts as tools and reads the ID3v1 bytes itself; the other runs real tools and has the
 * tags read by a separate process.
 */
#include "app/pages.h"
#include "app/windowRunFixture.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cd/ui/trackList.h"
#include "cddb/ui/cddbPage.h"
#include "names/lookupThread.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"
#include "ui/pages/controlId.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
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
        // Only stored here and called later with the client, whose own tool lists the pages then
        // share with it.
        makeFactory_ = [this](ClientWindow &client) { return pageFactory(worker_, client.toolLists()); };
    }

    LookupThread worker_;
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
    // Lengths in CD sectors, 75 a second with 2352 bytes each: the first track's 150 last 2 s
    // ("0:02") and take 150 * 2352 = 352800 bytes.
    const QString cue = testimage::writeCueImage(discDir, QStringLiteral("disc"), {{150}, {75}, {300}});
    ASSERT_FALSE(cue.isEmpty());
    combo(CdPage, cdpage::kDriveBox)->setEditText(cue);
    // With no lookup the tracks get no titles, so their names must come from the fallback format.
    check(CdPage, cdpage::kUseCddb, false);
    setText(CdPage, cdpage::kArtist, QStringLiteral("Disc Artist"));
    // The colon tells names from tags: the file names below carry ";" in its place, while the
    // album tag keeps ":".
    setText(CdPage, cdpage::kTitle, QStringLiteral("Disc: Album"));
    setText(CdPage, cdpage::kComment, QStringLiteral("from the page"));
    setText(CdPage, cdpage::kCategory, QStringLiteral("Rock"));
    setText(CddbPage, cddbpage::kFallbackFormat, QStringLiteral("%l - %k"));
    setText(CddbPage, cddbpage::kFormat, QStringLiteral("%k %a - %t"));

    findControl<QPushButton>(page(CdPage), cdpage::kRefreshButton)->click();
    // The disc is read on another thread; waiting this way keeps the event loop running, without
    // which the reply could not be delivered.
    ASSERT_TRUE(QTest::qWaitFor([this] { return trackList()->rowCount() == 3; }, 10000)) << "no list from the disc";
    const TrackRecord &first = tracks().row(0).track;
    EXPECT_EQ(first.timeText, "0:02");
    EXPECT_EQ(first.size, 150u * 2352);
    EXPECT_EQ(tracks().row(0).fileName, "Disc; Album - 01");
    EXPECT_EQ(tracks().row(2).fileName, "Disc; Album - 03");

    const int third = 2;
    ASSERT_TRUE(trackList()->openEdit(third, tracklist::kTitle));
    // The cell's editor is reached through the focus. With no focus, or another kind of widget,
    // the cast gives null and the test stops.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Third?"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Now that the track has a title, "%k %a - %t" applies: 03, the page's artist, and the title
    // with "?" turned into "!" for the file name.
    EXPECT_EQ(tracks().row(third).fileName, "03 Disc Artist - Third!");

    trackList()->setRowSelected(0, true);
    trackList()->setRowSelected(third, true);
    const QString source = root_.filePath(QStringLiteral("source.wav"));
    writeWav(source, 1);
    // Set before the conversion, because a child process gets a copy of the environment as it is
    // when it starts.
    qputenv("FAKE_SOURCE_WAV", source.toLocal8Bit());
    setRemoveAfterEncoding(true);
    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    // The whole folder is compared, so a file for the unselected second track would fail the test
    // too.
    EXPECT_EQ(dirEntries(mp3Dir()),
              QStringList({QStringLiteral("03 Disc Artist - Third!.mp3"), QStringLiteral("Disc; Album - 01.mp3"),
                           QStringLiteral("Disc; Album.cue"), QStringLiteral("Disc; Album.log"),
                           QStringLiteral("Disc; Album.m3u8")}));
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
    const struct {
        const char *file;
        const char *title;
    } expected[] = {{"Disc; Album - 01.mp3", ""}, {"03 Disc Artist - Third!.mp3", "Third?"}};
    for (const auto &e : expected) {
        const QByteArray mp3 = readFile(mp3Dir() + QLatin1Char('/') + QString::fromUtf8(e.file));
        ASSERT_GT(mp3.size(), 128) << e.file;
        // An ID3v1 tag is the last 128 bytes: "TAG", then title, artist and album of 30 bytes each
        // at 3, 33 and 63, the comment at 97 and the genre in byte 127.
        const QByteArray tag = mp3.right(128);
        ASSERT_EQ(tag.left(3), QByteArray("TAG")) << e.file;
        // trimmed() removes blanks but no NUL bytes, so the fields must be padded with blanks; an
        // empty title is a field of blanks alone.
        EXPECT_EQ(tag.mid(3, 30).trimmed(), QByteArray(e.title)) << e.file;
        EXPECT_EQ(tag.mid(33, 30).trimmed(), QByteArray("Disc Artist")) << e.file;
        EXPECT_EQ(tag.mid(63, 30).trimmed(), QByteArray("Disc: Album")) << e.file;
        EXPECT_EQ(tag.mid(97, 13), QByteArray("from the page")) << e.file;
        EXPECT_EQ(quint8(tag.at(127)), 17) << e.file; // Rock
    }
    // Each converted track was deselected.
    EXPECT_TRUE(trackList()->selectedRows().empty());
}

// The tags of the file as mutagen, an independent reader, sees them: key to
// texts ("TIT2", "TXXX:MusicBrainz Album Id" or the Vorbis comment keys).
std::map<QString, QStringList> mutagenTags(const char *kind, const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readTags.py"), QLatin1String(kind), path});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        // This records the failure without leaving the test: the caller goes on with an empty map,
        // and its checks of the fields fail as well.
        ADD_FAILURE() << "mutagen could not read " << path.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return {};
    }
    std::map<QString, QStringList> tags;
    // The script prints an object whose "fields" maps each key to an array of texts. Output that
    // is no JSON ends as an empty map.
    const QJsonObject fields = QJsonDocument::fromJson(reader.readAllStandardOutput()).object()["fields"].toObject();
    for (auto field = fields.begin(); field != fields.end(); ++field)
        for (const QJsonValue &text : field.value().toArray())
            tags[field.key()] << text.toString();
    return tags;
}

// One format to rip to. The encoder must be spelled as in the tool file, and the extension also
// decides whether ID3 or Vorbis keys are checked.
struct RipCase {
    const char *name;
    const char *encoder; // of the shipped tool file
    const char *tool;
    const char *extension;
};

class NamedRip : public TrackRun, public ::testing::WithParamInterface<RipCase> {};

// A disc named by MusicBrainz, ripped with the real cd-paranoia and encoder
// of the shipped tool file: a standard reader finds each title whole, the
// track number with the disc's total, the album artist and the ids; an MP3
// still ends with the ID3v1 tag, a FLAC file has none.
TEST_P(NamedRip, MusicBrainzNamesReachTheTagsWhole)
{
    const RipCase &rip = GetParam();
    // A fatal assertion inside a helper only leaves the helper; without this wrapper the test
    // would go on without its window.
    ASSERT_NO_FATAL_FAILURE(openWithShippedTools(QLatin1String(rip.encoder), {"cd-paranoia", rip.tool}));
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("long")));
    QDir discDir(root_.filePath(QStringLiteral("disc")));
    ASSERT_TRUE(discDir.mkpath(QStringLiteral(".")));
    combo(CdPage, cdpage::kDriveBox)
        ->setEditText(testimage::writeCueImage(discDir, QStringLiteral("disc"), testimage::threeTrackDisc()));
    check(CddbPage, cddbpage::kUseMusicBrainz, true);
    setText(CddbPage, cddbpage::kMusicBrainzServer, server.url());
    // The number alone makes the file names "01" and "02", whatever the length of the titles.
    setText(CddbPage, cddbpage::kFormat, QStringLiteral("%k"));

    findControl<QPushButton>(page(CdPage), cdpage::kRefreshButton)->click();
    // Three rows alone may still carry fallback names; "02" shows that the primary format, and so
    // the names, have arrived.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trackList()->rowCount() == 3 && tracks().row(1).fileName == "02"; }, 30000))
        << "no names from MusicBrainz";
    trackList()->setRowSelected(0, true);
    trackList()->setRowSelected(1, true);
    convert(120000);
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());

    // Six characters 34 times are 204, cut to 200 so that the title does not end in a blank. In
    // UTF-8 it takes 534 bytes, far more than an ID3v1 field holds.
    const QString longTitle = QString::fromUtf8("\u5915\u713c\u3051\u306e\u6b4c ").repeated(34).left(200);
    const bool mp3 = QLatin1String(rip.extension) == QLatin1String("mp3");
    const struct {
        const char *file;
        QString title;
        const char *artist;
        const char *number;
    } expected[] = {{"01", longTitle, "Anna & Ben", "1"}, {"02", QStringLiteral("Mittag"), "Cleo", "2"}};
    for (const auto &e : expected) {
        const QString path =
            mp3Dir() + QLatin1Char('/') + QLatin1String(e.file) + QLatin1Char('.') + QLatin1String(rip.extension);
        const auto tags = mutagenTags(mp3 ? "mp3" : "vorbis", path);
        // A missing key gives an empty list, so the comparison fails and names the file.
        auto field = [&](const char *id3, const char *vorbis) {
            const auto found = tags.find(QLatin1String(mp3 ? id3 : vorbis));
            return found == tags.end() ? QStringList() : found->second;
        };
        EXPECT_EQ(field("TIT2", "TITLE"), QStringList(e.title)) << e.file;
        EXPECT_EQ(field("TPE1", "ARTIST"), QStringList(QLatin1String(e.artist))) << e.file;
        EXPECT_EQ(field("TPE2", "ALBUMARTIST"), QStringList(QStringLiteral("Anna & Ben"))) << e.file;
        EXPECT_EQ(field("TALB", "ALBUM"), QStringList(QString::fromUtf8("Drei T\u00f6ne"))) << e.file;
        // ID3 keeps number and total in one frame ("1/3"), Vorbis in two fields. The total is the
        // disc's 3, not the 2 tracks ripped.
        if (mp3) {
            EXPECT_EQ(field("TRCK", ""), QStringList(QLatin1String(e.number) + QStringLiteral("/3"))) << e.file;
        } else {
            EXPECT_EQ(field("", "TRACKNUMBER"), QStringList(QLatin1String(e.number))) << e.file;
            EXPECT_EQ(field("", "TRACKTOTAL"), QStringList(QStringLiteral("3"))) << e.file;
        }
        EXPECT_EQ(field("UFID:http://musicbrainz.org", "MUSICBRAINZ_TRACKID"),
                  QStringList(QStringLiteral("recording-1-") + QLatin1String(e.number)))
            << e.file;
        EXPECT_EQ(field("TXXX:MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID"),
                  QStringList(QStringLiteral("release-long")))
            << e.file;
        EXPECT_EQ(field("TXXX:MusicBrainz Release Group Id", "MUSICBRAINZ_RELEASEGROUPID"),
                  QStringList(QStringLiteral("group-release-long")))
            << e.file;
        EXPECT_EQ(field("TXXX:MusicBrainz Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID"),
                  QStringList({QStringLiteral("artist-anna"), QStringLiteral("artist-ben")}))
            << e.file;

        const QByteArray bytes = readFile(path);
        if (mp3) {
            // The ID3v1 tag last, as ever (in ISO-8859-1, cut to 30 bytes).
            const QByteArray id3v1 = bytes.right(128);
            ASSERT_EQ(id3v1.left(3), QByteArray("TAG")) << e.file;
            // The other title has no ISO-8859-1 form, so only this one is compared.
            if (e.title == QLatin1String("Mittag")) {
                EXPECT_EQ(id3v1.mid(3, 30).trimmed(), QByteArray("Mittag"));
            }
        } else {
            EXPECT_NE(bytes.right(128).left(3), QByteArray("TAG")) << e.file;
        }
    }
}

// The last argument names the runs by format, as in ".../Mp3"; such names must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(Formats, NamedRip,
                         ::testing::Values(RipCase{"Mp3", "LAME MP3 (CBR)", "lame", "mp3"},
                                           RipCase{"Flac", "FLAC (lossless)", "flac", "flac"}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
