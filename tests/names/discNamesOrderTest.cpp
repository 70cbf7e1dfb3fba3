/*
 * Runs refreshDisc on the test's own thread against test servers and disc images and checks which
 * source names the disc: MusicBrainz first, then CDDB, then the CD-Text. The fixture writes two
 * images of the same disc, with and without CD-Text, and collects the status and error lines. The
 * tests switch sources on and off through the request and play the user through the callback that
 * picks a match. A cancel stays in the shared token until it is reset, so a test that cancels must
 * reset it before its next refresh. The last test checks that token alone.
 */
#include "support/cddbServers.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"

#include "cd/cdDrive.h"
#include "names/discRefresh.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "musicbrainz/musicBrainzClient.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using cddbtest::kSongs;

// The refresh's sources in turn, each a real part on loopback: the
// MusicBrainz test server, the CDDB test server, the CD-Text of the image.
class DiscNamesOrderTest : public ::testing::Test {
protected:
    // The order matters: the image must be written before its table of contents can be read, and
    // the disc id is computed from that table. Both images hold the same disc, so the one id fits
    // both.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QDir dir(dir_.path());
        plain_ = testimage::writeCueImage(dir, QStringLiteral("plain"), testimage::threeTrackDisc());
        withCdText_ =
            testimage::writeCueImageWithCdText(dir, QStringLiteral("text"), testimage::threeTrackDisc(),
                                               {{QStringLiteral("Caf\u00e9 Album"), QStringLiteral("Disc Band")},
                                                {{QStringLiteral("Eins"), QString()},
                                                 {QStringLiteral("Zwei"), QStringLiteral("Guest")},
                                                 {QStringLiteral("Drei"), QString()}}});
        ASSERT_FALSE(plain_.isEmpty());
        ASSERT_FALSE(withCdText_.isEmpty());
        ASSERT_TRUE(readDisc(disc_.toc, plain_.toStdString()));
        // Eight hexadecimal digits with leading zeros, so 0x2a would become "0000002a". The CDDB
        // record is filed under this text, and a shorter one would not be found.
        disc_.idText = QString::asprintf("%08x", computeDiscId(disc_.toc));
        // Error lines are stored without their first sentence: the text after the first ". " is
        // kept, so "A. B. C" becomes "B. C". The tests compare with what is left.
        report::attachLines([this](const QString &text) { statuses_ << text; },
                            [this](const QString &text) { errors_ << text.section(QStringLiteral(". "), 1); });
    }
    // The callbacks point into this fixture, so they must be gone before its lists are.
    void TearDown() override { report::detachLines(); }

    // The CDDB server's record of the test disc.
    std::map<QString, QString> cddbRecord() const
    {
        // The key is the category and the disc id, and "rock" comes back as the category of the
        // names. The title line holds artist and album in one, parted by " / ", and is split again
        // when the names are made.
        return {
            {QStringLiteral("rock/") + disc_.idText, disc_.record(QStringLiteral("Cddb Artist / Cddb Album"), kSongs)}};
    }

    // A null server switches its source off, so a test chooses its sources by what it passes. The
    // servers must have been started before, since their addresses are copied here.
    static RefreshRequest request(const QString &image, const MbServerProcess *mb, const cddbtest::CddbServer *cddb)
    {
        RefreshRequest request;
        request.driveText = image.toStdString();
        // A comment already on the page. The names from MusicBrainz must leave their comment unset
        // and those from CDDB bring the record's own, so this text must not turn up in either.
        request.texts.comment = "page comment";
        request.cddb.useMusicBrainz = mb != nullptr;
        if (mb)
            request.cddb.musicBrainzServer = mb->url().toStdString();
        request.useCddb = cddb != nullptr;
        if (cddb)
            request.cddb.servers.push_back({cddb->entry().toStdString(), true});
        return request;
    }

    QTemporaryDir dir_;
    QString plain_;
    QString withCdText_;
    cddbtest::TestDisc disc_;
    QStringList statuses_;
    QStringList errors_;
    // Shared by all refreshes of a test; once cancelled it stays so until reset().
    CancelToken token_;
    musicbrainz::MusicBrainzClient client_{std::chrono::milliseconds(0)};
};

// Each case offers a different set of sources and states who must name the disc, how much CDDB was
// asked and what was reported. The first case has all three sources able to name it, so it shows
// the order and not just that MusicBrainz works.
TEST_F(DiscNamesOrderTest, TheFirstSourceThatKnowsTheDiscNamesIt)
{
    using Source = DiscNames::Source;
    const struct {
        const char *how;
        const char *scenario; // the MusicBrainz server's; nullptr: "Use MusicBrainz" off
        bool cddbHasDisc;
        bool cdText;
        // No value means that the refresh ends without names, which is not a failure of the
        // refresh itself.
        std::optional<Source> source;
        // None when MusicBrainz has named the disc, three when the query finds nothing, and four
        // when the record found is read as well.
        int cddbCommands; // proto, hello, query (and read)
        const char *status;
        // With nullptr there must be no error line at all. A disc unknown to MusicBrainz gives
        // none, while a malformed answer does, and the refresh still goes on to CDDB.
        const char *error;
    } cases[] = {
        {"MusicBrainz knows it", "one", true, true, Source::MusicBrainz, 0, "Names from MusicBrainz", nullptr},
        {"MusicBrainz does not", "notfound", true, true, Source::Cddb, 4, "Names from CDDB server ", nullptr},
        {"MusicBrainz fails", "malformed", true, false, Source::Cddb, 4, "Names from CDDB server ",
         "MusicBrainz Error: The answer is not JSON ("},
        {"MusicBrainz off", nullptr, true, false, Source::Cddb, 4, "Names from CDDB server ", nullptr},
        // The CDDB server without the disc says so.
        {"neither knows it", "notfound", false, true, Source::CdText, 3, "Names from CD-Text",
         "CDDB: No match found on "},
        {"no source names it", "notfound", false, false, std::nullopt, 3, "", "CDDB: No match found on "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        MbServerProcess mb;
        cddbtest::CddbServer cddb;
        // Without a scenario the server is not started, and the request gets a null pointer for
        // it.
        if (c.scenario) {
            ASSERT_TRUE(mb.start(QString::fromLatin1(c.scenario)));
        }
        ASSERT_TRUE(cddb.start(c.cddbHasDisc ? cddbRecord() : std::map<QString, QString>{}));
        statuses_.clear();
        errors_.clear();
        // Counts the calls of the callback. One exact match is taken without asking the user, so
        // it has to stay 0.
        int choices = 0;
        const RefreshResult result = refreshDisc(
            request(c.cdText ? withCdText_ : plain_, c.scenario ? &mb : nullptr, &cddb), token_,
            [&choices](const std::vector<CddbMatch> &) {
                ++choices;
                return CddbMatch{};
            },
            &client_);
        // The table of contents is there even when no source names the disc.
        ASSERT_NE(result.toc, nullptr);
        EXPECT_EQ(choices, 0);
        if (c.scenario) {
            // One request is enough for the names; a failed or empty answer is not asked for
            // again.
            EXPECT_EQ(mb.requests().size(), 1);
        }
        EXPECT_EQ(cddb.commands().size(), c.cddbCommands) << cddb.commands().join('|').toStdString();
        ASSERT_EQ(result.names.has_value(), c.source.has_value());
        const QString last = statuses_.value(statuses_.size() - 1);
        EXPECT_TRUE(last.startsWith(QLatin1String(c.status))) << last.toStdString();
        if (c.error) {
            // Checked before the first element is used; an index into an empty list would crash
            // the test.
            ASSERT_EQ(errors_.size(), 1);
            EXPECT_TRUE(errors_[0].startsWith(QLatin1String(c.error))) << errors_[0].toStdString();
        } else {
            EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
        }
        // Without a source there are no names, and the lines below would read an empty optional.
        if (!c.source)
            continue;
        const DiscNames &names = *result.names;
        EXPECT_EQ(names.source, *c.source);
        ASSERT_EQ(names.tracks.size(), 3u);
        switch (*c.source) {
        case Source::MusicBrainz:
            EXPECT_EQ(names.artist, "Anna & Ben");
            EXPECT_EQ(names.title, "Drei T\u00f6ne");
            EXPECT_EQ(names.year, "2004");
            EXPECT_EQ(names.tracks[0].title, "Fr\u00fch");
            EXPECT_EQ(names.tracks[1].artist, "Cleo");
            // The index counts from 0 like tracks. A track with its own artist gives that one, and
            // the third track, which has none, gives the artist of the disc.
            EXPECT_EQ(names.trackArtist(1), "Cleo");
            EXPECT_EQ(names.trackArtist(2), "Anna & Ben");
            EXPECT_EQ(names.releaseId, "release-one");
            EXPECT_EQ(names.artistIds, (std::vector<std::string>{"artist-anna", "artist-ben"}));
            EXPECT_EQ(names.tracks[0].recordingId, "recording-1-1");
            EXPECT_EQ(names.tracks[1].artistIds, std::vector<std::string>{"artist-cleo"});
            EXPECT_EQ(names.discCount, 0); // one medium
            EXPECT_FALSE(names.comment.has_value());
            EXPECT_FALSE(names.category.has_value());
            // Holds a CDDB record when that source was used, so it is empty here.
            EXPECT_FALSE(result.disc.has_value());
            break;
        case Source::Cddb:
            // The server is named by the same entry the request was given.
            EXPECT_EQ(names.server, cddb.entry().toStdString());
            // With "Use MusicBrainz" the status line says there is no cover.
            EXPECT_EQ(last, "Names from CDDB server " + cddb.entry() +
                                (c.scenario ? "; no cover art: the disc is not named by MusicBrainz." : ""));
            EXPECT_EQ(names.artist, "Cddb Artist");
            EXPECT_EQ(names.title, "Cddb Album");
            EXPECT_EQ(names.comment, "from the server");
            EXPECT_EQ(names.category, "rock");
            EXPECT_EQ(names.tracks[2].title, "Third Song");
            ASSERT_TRUE(result.disc.has_value()); // the record itself stays for its readers
            EXPECT_EQ(result.match.category, "rock");
            break;
        case Source::CdText:
            EXPECT_EQ(names.artist, "Disc Band");
            EXPECT_EQ(names.title, "Caf\u00e9 Album");
            EXPECT_EQ(names.tracks[0].title, "Eins");
            EXPECT_EQ(names.tracks[1].artist, "Guest");
            // The missing performer stays empty and is not filled with "Disc Band".
            EXPECT_EQ(names.tracks[2].artist, "");
            EXPECT_EQ(names.year, "");
            break;
        }
    }
}

// Three releases fit the disc, so the callback gets them as lines to choose from. The test runs
// once with a choice and once without.
TEST_F(DiscNamesOrderTest, SeveralReleasesAreOfferedAsCloseMatches)
{
    MbServerProcess mb;
    cddbtest::CddbServer cddb;
    ASSERT_TRUE(mb.start(QStringLiteral("several")));
    ASSERT_TRUE(cddb.start(cddbRecord()));
    const struct {
        const char *how;
        // The lines are numbered from 1 in the disc id field, so 2 takes the second line offered.
        // As no line has 0, that value finds nothing and the callback returns an empty match,
        // which stands for no choice.
        std::uint32_t pick; // the chosen line's disc id; 0: none
        std::optional<std::string> album;
    } cases[] = {{"the second", 2, "Three Tones"}, {"none", 0, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<CddbMatch> offered;
        const RefreshResult result = refreshDisc(
            request(plain_, &mb, &cddb), token_,
            [&](const std::vector<CddbMatch> &matches) {
                // A later call would replace the list. Finding the three releases in it afterwards
                // shows that CDDB, asked next when nothing was chosen, did not offer a list of its
                // own.
                offered = matches;
                for (const CddbMatch &match : matches)
                    if (match.discId == c.pick)
                        return match;
                return CddbMatch{};
            },
            &client_);
        ASSERT_EQ(offered.size(), 3u);
        // A line is made of artist, title, date, country and format. What a release lacks is left
        // out with its comma, as the third line shows, which has neither date nor country.
        EXPECT_EQ(offered[0].title, "Anna & Ben / Drei T\u00f6ne, 2004, DE, CD");
        EXPECT_EQ(offered[1].title, "Anna & Ben / Three Tones, 2005-06, GB, CD");
        // The release without the disc id only resembles the disc.
        EXPECT_EQ(offered[2].title, "Anna & Ben / Sanshoku, CD, similar disc, by track lengths");
        ASSERT_TRUE(result.names.has_value());
        if (c.album) {
            EXPECT_EQ(result.names->source, DiscNames::Source::MusicBrainz);
            EXPECT_EQ(result.names->title, *c.album);
            EXPECT_EQ(result.names->tracks[0].title, "Tone 1");
        } else {
            // No choice goes on with the CDDB servers.
            EXPECT_EQ(result.names->source, DiscNames::Source::Cddb);
        }
    }
    // The list is not cleared between the two cases, so this covers both.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// The disc is the second of three media, and the names must come from that medium's tracks. No
// callback is passed, as a single release with the disc id needs no choice.
TEST_F(DiscNamesOrderTest, AReleaseOfSeveralMediaGivesTheDiscNumber)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("multidisc")));
    const RefreshResult result = refreshDisc(request(plain_, &mb, nullptr), token_, {}, &client_);
    ASSERT_TRUE(result.names.has_value());
    EXPECT_EQ(result.names->discNumber, 2);
    EXPECT_EQ(result.names->discCount, 3);
    EXPECT_EQ(result.names->tracks[0].title, "Zweite 1");
    EXPECT_EQ(result.names->artist, "Anna");
}

// Releases MusicBrainz finds by the track lengths alone (it does not know
// the disc id) are close matches, also one alone: offered, marked, taken only
// when chosen; no choice asks CDDB and the CD-Text as for an unknown disc.
TEST_F(DiscNamesOrderTest, ReleasesFoundByTrackLengthsAreOnlyOffered)
{
    using Source = DiscNames::Source;
    // Appended to the expected lines, so that each release found this way must carry it, also when
    // it is the only one.
    const std::string mark = ", similar disc, by track lengths";
    const struct {
        const char *how;
        const char *scenario;
        std::uint32_t pick; // the chosen line's disc id; 0: none
        bool cddbHasDisc;
        // The lines the callback must have seen, in this order, and no others.
        std::vector<std::string> offered;
        std::optional<Source> source;
        const char *album;
        const char *status;
    } cases[] = {
        {"one, taken", "fuzzy", 1, true, {"Anna & Ben / Beinahe, 1999, AT, 2\u00D7CD" + mark}, Source::MusicBrainz,
         "Beinahe", "Names from MusicBrainz"},
        {"one, none taken", "fuzzy", 0, true, {"Anna & Ben / Beinahe, 1999, AT, 2\u00D7CD" + mark}, Source::Cddb,
         "Cddb Album", "Names from CDDB server "},
        {"two, the second taken",
         "toc-several",
         2,
         true,
         {"Anna & Ben / Beinahe, 1999, AT, CD" + mark, "Cleo / Weit weg, 2001-02-03, CH, CD" + mark},
         Source::MusicBrainz,
         "Weit weg",
         "Names from MusicBrainz"},
        {"two, none taken, CDDB without the disc",
         "toc-several",
         0,
         false,
         {"Anna & Ben / Beinahe, 1999, AT, CD" + mark, "Cleo / Weit weg, 2001-02-03, CH, CD" + mark},
         Source::CdText,
         "Caf\u00e9 Album",
         "Names from CD-Text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        MbServerProcess mb;
        cddbtest::CddbServer cddb;
        ASSERT_TRUE(mb.start(QString::fromLatin1(c.scenario)));
        // In the last case the CDDB server runs but has no record, so the search has to go one
        // source further, to the CD-Text.
        ASSERT_TRUE(cddb.start(c.cddbHasDisc ? cddbRecord() : std::map<QString, QString>{}));
        statuses_.clear();
        std::vector<std::string> offered;
        const RefreshResult result = refreshDisc(
            request(withCdText_, &mb, &cddb), token_,
            [&](const std::vector<CddbMatch> &matches) {
                // Added to and not replaced, so lines offered by a second call would show up in
                // the comparison below.
                for (const CddbMatch &match : matches)
                    offered.push_back(match.title);
                for (const CddbMatch &match : matches)
                    if (match.discId == c.pick)
                        return match;
                return CddbMatch{};
            },
            &client_);
        EXPECT_EQ(offered, c.offered);
        ASSERT_TRUE(result.names.has_value());
        EXPECT_EQ(result.names->source, c.source);
        // The title tells the second release from the first, which the source alone could not.
        EXPECT_EQ(result.names->title, c.album);
        // CDDB is asked exactly when no release was taken.
        EXPECT_EQ(cddb.commands().isEmpty(), c.pick != 0);
        const QString last = statuses_.value(statuses_.size() - 1);
        EXPECT_TRUE(last.startsWith(QLatin1String(c.status))) << last.toStdString();
    }
}

// What the tags take from a release beyond the names: the whole date, the
// country, status and type as MusicBrainz's tagger writes them, the disc id,
// each track's release track id, and the genre of the most votes (the
// first listed on a tie), the release's own before its group's.
TEST_F(DiscNamesOrderTest, AReleaseGivesTheTagsDateGenreAndIds)
{
    // The first has genres of its own, the second has them on its group, and the third has none.
    // With none the genre is unset and not an empty text.
    const struct {
        const char *scenario;
        std::optional<std::string> genre;
    } cases[] = {{"genres", "Electronic"}, {"group-genres", "rock"}, {"one", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        MbServerProcess mb;
        ASSERT_TRUE(mb.start(QString::fromLatin1(c.scenario)));
        const RefreshResult result = refreshDisc(request(plain_, &mb, nullptr), token_, {}, &client_);
        ASSERT_TRUE(result.names.has_value());
        const DiscNames &names = *result.names;
        EXPECT_EQ(names.genre, c.genre);
        EXPECT_EQ(names.year, "2004");
        EXPECT_EQ(names.date, "2004-03-15");
        EXPECT_EQ(names.releaseCountry, "DE");
        EXPECT_EQ(names.releaseStatus, "official");
        EXPECT_EQ(names.releaseType, "album");
        // The id of the three-track test disc, as the request asked for it.
        ASSERT_EQ(mb.requests().size(), 1);
        const QString line = mb.requests()[0].value(QStringLiteral("line")).toString();
        // The question mark ends the id in the address, so the whole id has to agree and not just
        // its beginning.
        EXPECT_TRUE(line.contains(QStringLiteral("/ws/2/discid/") + QString::fromStdString(names.discId) + "?"))
            << line.toStdString();
        // The web service sends such parts of a release only when they are asked for. Without
        // "genres" in this list the genre would be missing, and without "release-groups" the type
        // and the group's genres. The closing "&" makes sure that nothing else follows in the
        // list.
        EXPECT_TRUE(line.contains(QStringLiteral("inc=recordings+artist-credits+release-groups+genres&")))
            << line.toStdString();
        // The comparison above would also hold if the id were empty in both places.
        EXPECT_FALSE(names.discId.empty());
        ASSERT_EQ(names.tracks.size(), 3u);
        EXPECT_EQ(names.tracks[1].releaseTrackId, "track-1-2");
    }
}

// Cancel ends the lookups on the network, not the refresh: the disc's own
// CD-Text still names it, and the status line says it was cancelled.
TEST_F(DiscNamesOrderTest, CancelDuringASlowAnswerLeavesTheCdText)
{
    // The second pass has no CD-Text, so there the cancelled refresh must end without names.
    for (const bool cdText : {true, false}) {
        SCOPED_TRACE(cdText ? "with CD-Text" : "without CD-Text");
        MbServerProcess mb;
        cddbtest::CddbServer cddb;
        ASSERT_TRUE(mb.start(QStringLiteral("slow")));
        // CDDB has a record of the disc, so it would name it if it were still asked after the
        // cancel.
        ASSERT_TRUE(cddb.start(cddbRecord()));
        statuses_.clear();
        // The first pass leaves the token cancelled. Without the reset the second refresh would
        // start out cancelled, and the MusicBrainz server might not be asked at all.
        token_.reset();
        // Cancel once the server has the request, from another thread as the
        // Cancel button does.
        std::atomic<bool> asked = false;
        // Started before refreshDisc, which keeps this thread busy until it returns. The loop
        // gives up after 1000 waits of 10 ms, about 10 s, and cancels even then, so that a request
        // that does not come fails the check of asked and does not leave the test waiting.
        std::thread canceller([&] {
            for (int i = 0; i < 1000 && mb.requests().isEmpty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            asked = !mb.requests().isEmpty();
            token_.cancel();
        });
        const auto started = std::chrono::steady_clock::now();
        const RefreshResult result =
            refreshDisc(request(cdText ? withCdText_ : plain_, &mb, &cddb), token_, {}, &client_);
        // Must come before the value of asked is read and before an ASSERT that could leave the
        // loop: destroying a thread that was not joined ends the whole program, and the thread
        // uses variables of this pass.
        canceller.join();
        EXPECT_TRUE(asked);
        // Long before the answer, which comes only after 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ASSERT_NE(result.toc, nullptr);
        // No CDDB after a Cancel, and no time-out on the error line.
        EXPECT_TRUE(cddb.commands().isEmpty());
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
        EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
        // The CD-Text is on the disc and needs no network, so a cancel does not keep it from being
        // used.
        ASSERT_EQ(result.names.has_value(), cdText);
        if (cdText) {
            EXPECT_EQ(result.names->source, DiscNames::Source::CdText);
            EXPECT_EQ(result.names->title, "Caf\u00e9 Album");
            EXPECT_EQ(result.names->tracks[1].artist, "Guest");
        }
    }
}

// A cancel may come before there is anything to interrupt. It must be remembered all the same, or
// the job would start as if nobody had cancelled.
TEST(CancelTokenTest, ACancelCountsUntilTheNextJob)
{
    CancelToken token;
    EXPECT_FALSE(token.cancelled());
    EXPECT_FALSE(token.cancel()); // nothing published, yet the job is cancelled
    EXPECT_TRUE(token.cancelled());
    // Each new job needs this first; the cancelled state does not clear itself.
    token.reset();
    EXPECT_FALSE(token.cancelled());
}

} // namespace
