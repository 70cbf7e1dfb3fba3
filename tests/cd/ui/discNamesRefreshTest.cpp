/*
 * Runs a refresh of disc names through the CD page, the CDDB page and the worker, then checks the
 * track records, the page's fields, the file names, the status texts and the saved profile. A test
 * first writes a cue image and puts its path in the drive box, sets up a server where it needs
 * one, and calls refresh. Dialog answers and cancels are handed to refresh as callbacks, because
 * they must happen while it is still waiting. The two pages, the worker and the recorded statuses
 * are shared by all refreshes of a test, so a second refresh also shows what the first one left
 * behind.
 */
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/profile.h"
#include "core/report.h"
#include "names/discNames.h"
#include "names/lookupThread.h"
#include "refreshPages.h"
#include "support/cddbServers.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"
#include "support/runningDialog.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Refresh through the two pages and the real worker, from a disc image the
// test writes, with the MusicBrainz test server or the image's CD-Text as
// the source of the names.
class DiscNamesRefreshTest : public RefreshPagesTest {
protected:
    // The base class comes first because the fields are looked up in page_. The two texts stand
    // for what a user typed: a source without a genre must leave "my genre" on the tracks, while
    // the "genres" server replaces it with "Electronic".
    void SetUp() override
    {
        RefreshPagesTest::SetUp();
        findControl<QLineEdit>(page_.get(), cdpage::kComment)->setText(QStringLiteral("my comment"));
        findControl<QLineEdit>(page_.get(), cdpage::kCategory)->setText(QStringLiteral("my genre"));
    }

    // Puts the path of a cue image where a drive would be chosen. An empty path records a fatal
    // failure, but ASSERT leaves only this helper, so the calling test runs on with the drive box
    // unchanged.
    void useImage(const QString &image)
    {
        ASSERT_FALSE(image.isEmpty());
        findControl<QComboBox>(page_.get(), cdpage::kDriveBox)->setEditText(image);
    }
    // The server's url is read once, here, so the tests start the server before they call this.
    void useMusicBrainz(const MbServerProcess &server)
    {
        findControl<QCheckBox>(cddb_.get(), cddbpage::kUseMusicBrainz)->setChecked(true);
        findControl<QLineEdit>(cddb_.get(), cddbpage::kMusicBrainzServer)->setText(server.url());
    }

    const TrackRecord &track(int index) const { return trackModel().row(index).track; }
    // Collects one text per row, in list order, so a single comparison checks both the values and
    // the number of rows: three tracks of 2004 must equal QStringList(3, "2004"). The getter's
    // std::string is read as UTF-8.
    QStringList column(const std::function<std::string(const TrackRecord &)> &get) const
    {
        QStringList texts;
        for (int i = 0; i < list_->rowCount(); ++i)
            texts << QString::fromStdString(get(track(i)));
        return texts;
    }
    // The file name is kept in the row beside the track record, so it can't be read through
    // column.
    QStringList names() const
    {
        QStringList texts;
        for (int i = 0; i < list_->rowCount(); ++i)
            texts << trackModel().row(i).fileName;
        return texts;
    }
    // The three tracks cover three cases: the first has a title but no artist and takes the disc's
    // "Disc Band", the second has its own artist "Guest", and the third has no text, which gives
    // an empty title and the file name "03-".
    QString writeCdTextImage() const
    {
        return testimage::writeCueImageWithCdText(
            QDir(dir_.path()), QStringLiteral("text"), testimage::threeTrackDisc(),
            {{QStringLiteral("Caf\u00e9 Album"), QStringLiteral("Disc Band")},
             {{QStringLiteral("Eins"), QString()}, {QStringLiteral("Zwei"), QStringLiteral("Guest")}, {}}});
    }
    // Null when no source named the disc, so tests assert on it before they read through it. The
    // cast is not checked: page_ must hold a cd::CdPage.
    const DiscNames *discNames() const { return qobject_cast<cd::CdPage *>(page_->page())->trackList().discNames(); }
};

// The "one" answer holds a single release for the disc, which is taken without asking.
TEST_F(DiscNamesRefreshTest, MusicBrainzNamesEveryTrackWithTheYearAndTheAlbumArtist)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("one")));
    useImage(testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc()));
    useMusicBrainz(server);
    refresh();

    // A single request has to bring the titles, artists, year and ids checked below, and no dialog
    // may have come up on the way.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(dialogs_, 0);
    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }),
              QStringList({QString::fromUtf8("Fr\u00fch"), "Mittag", "Nacht"}));
    // A track's own artist in its tag, the album artist in the others'.
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.artist; }),
              QStringList({"Anna & Ben", "Cleo", "Anna & Ben"}));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.album; }),
              QStringList(3, QString::fromUtf8("Drei T\u00f6ne")));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.year; }), QStringList(3, "2004"));
    // MusicBrainz has no comment or genre: the page's stay.
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.genre; }), QStringList(3, "my genre"));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.comment; }), QStringList(3, "my comment"));
    EXPECT_EQ(pageField(cdpage::kArtist), "Anna & Ben");
    EXPECT_EQ(pageField(cdpage::kTitle), QString::fromUtf8("Drei T\u00f6ne"));
    EXPECT_EQ(pageField(cdpage::kComment), "my comment");
    EXPECT_EQ(pageField(cdpage::kCategory), "my genre");
    // Named by the primary format "%k-%t".
    EXPECT_EQ(names(), QStringList({QString::fromUtf8("01-Fr\u00fch"), "02-Mittag", "03-Nacht"}));
    // The ids and the album artist stay beside the list for the tags.
    ASSERT_NE(discNames(), nullptr);
    // The disc's artist is "Anna & Ben" although the second track's tag says "Cleo". Tracks are
    // counted from 0 here, so index 2 is the third track, whose id ends in 3.
    EXPECT_EQ(discNames()->artist, "Anna & Ben");
    EXPECT_EQ(discNames()->releaseId, "release-one");
    EXPECT_EQ(discNames()->tracks.at(2).recordingId, "recording-1-3");
    // Compares the last status. With no status at all the index is -1, for which value gives an
    // empty text, so the check fails instead of reading out of range.
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Names from MusicBrainz");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Two refreshes on the same pages: the first disc has CD-Text, the second has the same tracks
// without it, so the second also shows that the first disc's titles are gone from the list.
TEST_F(DiscNamesRefreshTest, WithoutAServerTheCdTextNamesTheTracks)
{
    useImage(testimage::writeCueImageWithCdText(
        QDir(dir_.path()), QStringLiteral("text"), testimage::threeTrackDisc(),
        {{QStringLiteral("Caf\u00e9 Album"), QStringLiteral("Disc Band")},
         {{QStringLiteral("Eins"), QString()}, {QStringLiteral("Zwei"), QStringLiteral("Guest")}, {}}}));
    refresh();

    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"Eins", "Zwei", ""}));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.artist; }),
              QStringList({"Disc Band", "Guest", "Disc Band"}));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.album; }),
              QStringList(3, QString::fromUtf8("Caf\u00e9 Album")));
    EXPECT_EQ(pageField(cdpage::kArtist), "Disc Band");
    EXPECT_EQ(pageField(cdpage::kTitle), QString::fromUtf8("Caf\u00e9 Album"));
    // The format puts the title after the dash, so the third track, which has none, is left with
    // "03-".
    EXPECT_EQ(names(), QStringList({"01-Eins", "02-Zwei", "03-"}));
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Names from CD-Text");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();

    // A disc without CD-Text is named by the fallback format, as before.
    useImage(testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("plain"), testimage::threeTrackDisc()));
    // Typed after the first refresh has filled the field with the CD-Text album, so the tracks
    // must now take "Typed" as their album.
    findControl<QLineEdit>(page_.get(), cdpage::kTitle)->setText(QStringLiteral("Typed"));
    refresh();
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"", "", ""}));
    EXPECT_EQ(track(0).tag.album, "Typed");
    EXPECT_EQ(discNames(), nullptr);
}

// The row handed to choose counts from 0, so 1 picks the second line, "Three Tones". Its line
// shows the date as "2005-06", while the tag's year keeps only "2005". The third line has neither
// date nor country and goes straight from the title to "CD".
TEST_F(DiscNamesRefreshTest, SeveralReleasesAreChosenInTheCloseMatchDialog)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("several")));
    useImage(testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc()));
    useMusicBrainz(server);
    QStringList offered;
    refresh(choose(offered, 1));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(offered, QStringList({QString::fromUtf8("Anna & Ben / Drei T\u00f6ne, 2004, DE, CD"),
                                    "Anna & Ben / Three Tones, 2005-06, GB, CD",
                                    "Anna & Ben / Sanshoku, CD, similar disc, by track lengths"}));
    EXPECT_EQ(pageField(cdpage::kTitle), "Three Tones");
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"Tone 1", "Tone 2", "Tone 3"}));
    EXPECT_EQ(track(0).tag.year, "2005");
}

// One release MusicBrainz finds by the track lengths alone is not taken
// unasked: the dialog offers it as a similar disc; Cancel there names the
// disc from its CD-Text, OK on the line from the release.
TEST_F(DiscNamesRefreshTest, AReleaseFoundByTrackLengthsIsOfferedAsASimilarDisc)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("fuzzy")));
    useImage(writeCdTextImage());
    useMusicBrainz(server);
    // Row -1 leaves the dialog without a choice, row 0 takes its only line. The round without a
    // choice runs first, so the second one must replace the CD-Text names that are by then in the
    // fields.
    for (const int row : {-1, 0}) {
        SCOPED_TRACE(row < 0 ? "none chosen" : "chosen");
        QStringList offered;
        // Without this the last status of the first round could stand in for one the second round
        // never gave.
        statuses_.clear();
        refresh(choose(offered, row));
        // Both rounds expect 1, so dialogs_ is the count of the latest refresh and not a running
        // total.
        EXPECT_EQ(dialogs_, 1);
        EXPECT_EQ(offered, QStringList{QString::fromUtf8(
                               "Anna & Ben / Beinahe, 1999, AT, 2\u00D7CD, similar disc, by track lengths")});
        ASSERT_EQ(list_->rowCount(), 3);
        if (row < 0) {
            EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"Eins", "Zwei", ""}));
            EXPECT_EQ(pageField(cdpage::kTitle), QString::fromUtf8("Caf\u00e9 Album"));
            EXPECT_EQ(track(0).names.releaseId, "");
            // The remark about cover art belongs to a refresh with MusicBrainz switched on; the
            // test without a server expects plain "Names from CD-Text" for the same names.
            EXPECT_EQ(statuses_.value(statuses_.size() - 1),
                      "Names from CD-Text; no cover art: the disc is not named by MusicBrainz.");
        } else {
            EXPECT_EQ(pageField(cdpage::kTitle), "Beinahe");
            EXPECT_EQ(track(0).names.releaseId, "release-near");
            EXPECT_EQ(track(0).names.discId, "") << "the release does not hold the disc's id";
            EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Names from MusicBrainz");
        }
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// The release's top genre is the tracks' genre, and its texts and ids reach
// the records for the tags; the year field keeps the year.
TEST_F(DiscNamesRefreshTest, TheReleasesGenreDateAndIdsReachTheTracks)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("genres")));
    useImage(testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc()));
    useMusicBrainz(server);
    refresh();
    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.genre; }), QStringList(3, "Electronic"));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.year; }), QStringList(3, "2004"));
    EXPECT_EQ(column([](const TrackRecord &t) { return t.names.releaseTrackId; }),
              QStringList({"track-1-1", "track-1-2", "track-1-3"}));
    // This local hides the fixture's names() for the rest of the test. The full date "2004-03-15"
    // is kept here, beside the bare "2004" in the tag's year.
    const TrackNames &names = track(1).names;
    EXPECT_EQ(names.date, "2004-03-15");
    EXPECT_EQ(names.releaseCountry, "DE");
    EXPECT_EQ(names.releaseStatus, "official");
    EXPECT_EQ(names.releaseType, "album");
    ASSERT_NE(discNames(), nullptr);
    EXPECT_EQ(names.discId, discNames()->discId);
    // A MusicBrainz disc id is a 20-byte SHA-1 in a base64 form: 20 bytes fill 7 groups of 4
    // characters, which makes 28.
    EXPECT_EQ(names.discId.size(), 28u);
}

// Cancel during the MusicBrainz lookup ends it; the disc is still named from
// its CD-Text when it has one (else by the fallback format), and the status
// line says so either way.
TEST_F(DiscNamesRefreshTest, CancelDuringASlowAnswerStillReadsTheCdText)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("slow")));
    useMusicBrainz(server);
    // Set once, before both rounds, so that the first round's CD-Text has a text to replace.
    findControl<QLineEdit>(page_.get(), cdpage::kArtist)->setText(QStringLiteral("Page Artist"));
    for (const bool cdText : {true, false}) {
        SCOPED_TRACE(cdText ? "with CD-Text" : "without CD-Text");
        useImage(
            cdText ? writeCdTextImage()
                   : testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc()));
        statuses_.clear();
        // One server serves both rounds and its list of requests keeps growing, so a new request
        // is told by comparing with the count at the start of the round.
        const qsizetype before = server.requests().size();
        bool cancelled = false;
        // The empty first argument means that no dialog is to be answered. The second is called
        // again and again while refresh waits, hence the flag that lets cancel go out once.
        refresh({}, [&] {
            // The Cancel button, once the server has the request.
            if (!cancelled && server.requests().size() > before) {
                worker_->cancel();
                cancelled = true;
            }
        });
        // If the server were never asked, the round would prove nothing about cancelling.
        EXPECT_TRUE(cancelled);
        ASSERT_EQ(list_->rowCount(), 3);
        if (cdText) {
            EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"Eins", "Zwei", ""}));
            EXPECT_EQ(track(1).tag.artist, "Guest");
            EXPECT_EQ(names(), QStringList({"01-Eins", "02-Zwei", "03-"}));
        } else {
            // The second image has the same tracks but no CD-Text. The artist field still holds
            // what the first round put there, so the track gets "Disc Band" and not "Page Artist".
            EXPECT_EQ(track(0).tag.artist, "Disc Band") << "the page's artist from the CD-Text before";
            EXPECT_EQ(track(0).tag.title, "");
            EXPECT_EQ(discNames(), nullptr);
        }
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
        // The cancel is reported last even when the CD-Text has named the tracks, so "Names from
        // CD-Text" must not be the final status.
        EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
    }
}

// The same after a Cancel while a CDDB server keeps the lookup waiting.
TEST_F(DiscNamesRefreshTest, CancelDuringACddbLookupStillReadsTheCdText)
{
    cddbtest::SilentServer silent;
    ASSERT_TRUE(silent.start());
    findControl<QCheckBox>(page_.get(), cdpage::kUseCddb)->setChecked(true);
    auto *servers = findControl<QListWidget>(cddb_.get(), cddbpage::kServers);
    // Leaves the silent server as the only entry, and a selected one, so the lookup has no other
    // CDDB server to turn to.
    servers->clear();
    servers->addItem(silent.entry());
    servers->item(0)->setSelected(true);
    useImage(writeCdTextImage());
    // This status is the sign that the lookup has reached the server. The text holds the server's
    // entry, so it is put together at run time.
    const QString waiting = "Looking at CDDB Server Banner at " + silent.entry();
    bool cancelled = false;
    refresh({}, [&] {
        if (!cancelled && statuses_.contains(waiting)) {
            worker_->cancel();
            cancelled = true;
        }
    });
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.title; }), QStringList({"Eins", "Zwei", ""}));
    EXPECT_EQ(pageField(cdpage::kArtist), "Disc Band");
    // Names read from the CD-Text fill the list and the fields but leave last_ without a disc.
    EXPECT_FALSE(last_.disc.has_value());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
}

// The names a source found are the named disc's: the next disc finds the
// fields as the user typed them (the title's default "Title", an empty
// artist, the typed comment and genre) and none of the names reach its
// tracks; what the user types stays; the profile keeps the typed texts.
class NamesOfTheirDiscTest : public DiscNamesRefreshTest {
protected:
    void SetUp() override
    {
        DiscNamesRefreshTest::SetUp();
        // The title and artist mix umlauts, a semicolon and an ampersand with plain words; the
        // plain words "Hits" and "Friends" are what the profile is searched for later.
        named_ = testimage::writeCueImageWithCdText(
            QDir(dir_.path()), QStringLiteral("named"), testimage::threeTrackDisc(),
            {{QString::fromUtf8("Gr\u00f6\u00dfte Hits; Live-Unplugged!"),
              QString::fromUtf8("Die \u00c4rzte & Friends")},
             {{QStringLiteral("Eins"), QString()}, {QStringLiteral("Zwei"), QString()}, {}}});
        // Another disc: two tracks of other lengths, no CD-Text.
        plain_ = testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("plain"), {{300}, {450}});
        // A fatal failure in SetUp keeps the test body from running. The other path, named_, is
        // checked when useImage gets it.
        ASSERT_FALSE(plain_.isEmpty());
    }

    // Holds after a refresh of plain_. File names come from the fallback format here, the title
    // field and a two-digit number: "Title_01" and "Title_02", where a named disc would give "01-"
    // and its title.
    void expectNoNamesOfTheNamedDisc()
    {
        EXPECT_EQ(pageField(cdpage::kArtist), "");
        EXPECT_EQ(pageField(cdpage::kTitle), "Title");
        EXPECT_EQ(pageField(cdpage::kComment), "my comment");
        EXPECT_EQ(pageField(cdpage::kCategory), "my genre");
        EXPECT_EQ(discNames(), nullptr);
        ASSERT_EQ(list_->rowCount(), 2);
        EXPECT_EQ(names(), QStringList({"Title_01", "Title_02"}));
        EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.album; }), QStringList(2, "Title"));
        EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.artist; }), QStringList(2, ""));
        EXPECT_EQ(column([](const TrackRecord &t) { return t.tag.genre; }), QStringList(2, "my genre"));
    }

    // Saves both pages and makes them anew from the profile, as a restart.
    void restart()
    {
        // Both pages are saved before either dialog is replaced, since replacing one destroys the
        // fields the save reads.
        page_->page()->save();
        cddb_->page()->save();
        page_.reset(createDialog(100));
        // The lambda looks up cddb_ when it is called, not now, so it reads the new CDDB dialog
        // that takes the old one's place on the next line. The worker is kept across the restart.
        new cd::CdPage(*page_, {}, worker_.get(), [this] { return cddbSettingsOf(*cddb_); });
        cddb_.reset(createDialog(400));
        new cddb::CddbPage(*cddb_, worker_.get());
        page_->page()->load();
        cddb_->page()->load();
        page_->show();
        // The old list went with the old dialog; without this line column and names would work on
        // a dangling pointer.
        list_ = findControl<ModelList>(page_.get(), cdpage::kTrackList);
    }

    QString named_;
    QString plain_;
};

TEST_F(NamesOfTheirDiscTest, AnotherDiscGetsNoneOfTheNamesOfTheDiscBefore)
{
    useImage(named_);
    refresh();
    EXPECT_EQ(pageField(cdpage::kArtist), QString::fromUtf8("Die \u00c4rzte & Friends"));
    EXPECT_EQ(pageField(cdpage::kTitle), QString::fromUtf8("Gr\u00f6\u00dfte Hits; Live-Unplugged!"));
    // The same disc again keeps its names.
    refresh();
    EXPECT_EQ(pageField(cdpage::kArtist), QString::fromUtf8("Die \u00c4rzte & Friends"));
    // The tag holds UTF-8 in a std::string, so the expected text is converted instead of the tag.
    EXPECT_EQ(track(0).tag.album, QString::fromUtf8("Gr\u00f6\u00dfte Hits; Live-Unplugged!").toStdString());

    useImage(plain_);
    refresh();
    expectNoNamesOfTheNamedDisc();

    // A text the user types over a name is the user's: it stays.
    useImage(named_);
    refresh();
    QLineEdit *artist = findControl<QLineEdit>(page_.get(), cdpage::kArtist);
    // Selecting everything makes the first key replace the found name. The text arrives as key
    // events, as from a user, and not through setText.
    artist->selectAll();
    QTest::keyClicks(artist, QStringLiteral("Typed Artist"));
    useImage(plain_);
    refresh();
    EXPECT_EQ(pageField(cdpage::kArtist), "Typed Artist");
    // Only the artist was typed over, so the title goes back to its default and the tracks' album
    // with it.
    EXPECT_EQ(pageField(cdpage::kTitle), "Title");
    EXPECT_EQ(track(0).tag.artist, "Typed Artist");
    EXPECT_EQ(track(0).tag.album, "Title");
}

TEST_F(NamesOfTheirDiscTest, TheProfileKeepsWhatTheUserTyped)
{
    useImage(named_);
    refresh();
    // The found names must be in the fields before the save; otherwise their absence from the
    // profile would mean nothing.
    ASSERT_EQ(pageField(cdpage::kArtist), QString::fromUtf8("Die \u00c4rzte & Friends"));
    restart();
    // The fields show what the user typed, not the names of the disc before.
    EXPECT_EQ(pageField(cdpage::kArtist), "");
    EXPECT_EQ(pageField(cdpage::kTitle), "Title");
    EXPECT_EQ(pageField(cdpage::kComment), "my comment");
    QFile profile(profilePath());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    // The file is searched as raw bytes, which works whatever encoding the umlauts have, because
    // the words looked for are plain ASCII. The typed comment must be found as well, so an empty
    // profile does not pass.
    const QByteArray text = profile.readAll();
    EXPECT_FALSE(text.contains("Hits")) << text.constData();
    EXPECT_FALSE(text.contains("Friends")) << text.constData();
    EXPECT_TRUE(text.contains("Comments=my comment")) << text.constData();

    // The box belongs to the dialog that restart made, so it is cleared there, and the last
    // refresh asks no MusicBrainz server.
    findControl<QCheckBox>(cddb_.get(), cddbpage::kUseMusicBrainz)->setChecked(false);
    useImage(plain_);
    refresh();
    expectNoNamesOfTheNamedDisc();
}

} // namespace
