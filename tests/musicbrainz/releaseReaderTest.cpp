/*
 * Feeds MusicBrainz answers, as JSON text, to readDiscIdAnswer together with one fixed three-track
 * disc and checks what comes back. Small builders put together answers with one release, so that a
 * row of the table states little more than the fields it is about. A row either expects a part of
 * an error text and no releases, or hands the releases to its own check. Together the rows show
 * how the disc's medium is found, by disc id or else by track count and lengths, and how null,
 * missing and wrongly typed fields are read.
 */
#include "musicbrainz/releaseReader.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

using namespace musicbrainz;

namespace {

// The disc of the sample: 2 s 10 frames, 1 s, 1 min 2 s 5 frames.
DiscIdentity threeTrackDisc()
{
    // Track starts and the end of the disc in frames, 75 to the second. 310 - 150 = 160 frames are
    // 2133 ms, 385 - 310 = 75 are 1000 ms and 5040 - 385 = 4655 are 62067 ms, the three lengths
    // the sample gives its tracks.
    return discIdentityOf(1, 3, {150, 310, 385}, 5040);
}

// The sample above the reader, whole.
const char kSample[] =
    R"({"id": "JRhWYyVaw1IBLM5dyUDJD.sRgAA-", "sectors": 5040, "offset-count": 3, "offsets": [150, 310, 385],
 "releases": [{
  "id": "a1b2c3d4-0000-4000-8000-000000000001", "title": "Drei Töne", "status": "Official",
  "date": "2004-03-15", "country": "DE",
  "release-group": {"id": "f0000000-0000-4000-8000-0000000000ff", "title": "Drei Töne", "primary-type": "Album"},
  "artist-credit": [{"name": "Anna", "joinphrase": " & ",
                     "artist": {"id": "a0000000-0000-4000-8000-00000000000a", "name": "Anna"}},
                    {"name": "Ben", "joinphrase": "",
                     "artist": {"id": "b0000000-0000-4000-8000-00000000000b", "name": "Ben"}}],
  "media": [{"position": 1, "format": "CD", "title": "", "track-count": 3,
             "discs": [{"id": "JRhWYyVaw1IBLM5dyUDJD.sRgAA-", "sectors": 5040}],
             "tracks": [{"id": "t1", "position": 1, "number": "1", "title": "Eins", "length": 2133,
                         "artist-credit": [{"name": "Anna", "joinphrase": " & ",
                                            "artist": {"id": "a0000000-0000-4000-8000-00000000000a"}},
                                           {"name": "Ben", "joinphrase": "",
                                            "artist": {"id": "b0000000-0000-4000-8000-00000000000b"}}],
                         "recording": {"id": "r1", "title": "Eins"}},
                        {"id": "t2", "position": 2, "number": "2", "title": "Zwei", "length": 1000,
                         "artist-credit": [{"name": "Cleo", "joinphrase": "",
                                            "artist": {"id": "c0000000-0000-4000-8000-00000000000c"}}],
                         "recording": {"id": "r2", "title": "Zwei"}},
                        {"id": "t3", "position": 3, "number": "3", "title": "Drei", "length": 62067,
                         "recording": {"id": "r3", "title": "Drei",
                                       "artist-credit": [{"name": "Anna", "joinphrase": " & ",
                                                          "artist": {"id": "a0000000-0000-4000-8000-00000000000a"}},
                                                         {"name": "Ben", "joinphrase": "",
                                                          "artist": {"id": "b0000000-0000-4000-8000-00000000000b"}}]}}]}]}]})";

// A release of the given media; each medium a JSON object text.
QByteArray releaseWith(const QByteArray &fields, const QByteArray &media)
{
    // The fields are spliced in between two members of the release object, so their text must be
    // empty or end with a comma; otherwise the answer is no valid JSON.
    return R"({"releases": [{"id": "rel", "title": "Album", "artist-credit": [{"name": "X", "artist": {"id": "x"}}],)" +
           fields + R"("media": [)" + media + "]}]}";
}

// Builds one medium as JSON. A title such as "T2-1" means track 1 of the medium at position 2, so
// a check can tell from the titles which medium was taken. All tracks share one length, and a null
// discId gives an empty disc list. The texts go in unescaped, so they must hold no quote or
// backslash.
QByteArray medium(int position, const char *format, int tracks, const char *discId, int lengthMs = 0)
{
    QByteArray list;
    for (int i = 1; i <= tracks; ++i) {
        // The comma goes before each track but the first, as JSON allows none after the last.
        if (i > 1)
            list += ",";
        // These tracks carry no position and no artist credit, so the rows built from them also
        // show that the reader can do without both.
        list += QString::asprintf(R"({"id": "t%d", "title": "T%d-%d", "length": %d, "recording": {"id": "r%d"}})", i,
                                  position, i, lengthMs, i)
                    .toUtf8();
    }
    const QByteArray discs = discId ? QByteArray(R"({"id": ")") + discId + R"("})" : QByteArray();
    return QString::asprintf(R"({"position": %d, "format": "%s", "track-count": %d, "discs": [%s], "tracks": [)",
                             position, format, tracks, discs.constData())
               .toUtf8() +
           list + "]}";
}

// One answer and what must come of it. A row has either an error or a check; with an error the
// check stays empty, because the loop goes on to the next row before it would call it.
struct Row {
    const char *name;
    QByteArray body;
    const char *error; // a part of the error text; nullptr when the answer reads
    // A failed ASSERT in here leaves just this function, so the remaining rows still run.
    std::function<void(const std::vector<Release> &)> check;
};

TEST(ReleaseReader, Answers)
{
    const std::string id = threeTrackDisc().discId;
    // The rows put this id into their media. If it differed from the one spelled out in the
    // sample, the matches by disc id would fail for a reason that has nothing to do with reading,
    // so the test stops here.
    ASSERT_EQ(id, "JRhWYyVaw1IBLM5dyUDJD.sRgAA-");
    const Row rows[] = {
        {"the sample", kSample, nullptr,
         [](const std::vector<Release> &releases) {
             ASSERT_EQ(releases.size(), 1u);
             const Release &r = releases[0];
             EXPECT_EQ(r.id, "a1b2c3d4-0000-4000-8000-000000000001");
             EXPECT_EQ(r.releaseGroupId, "f0000000-0000-4000-8000-0000000000ff");
             EXPECT_EQ(r.title, "Drei Töne");
             // Each credited name is followed by its join phrase: "Anna", " & ", "Ben" and an
             // empty one.
             EXPECT_EQ(r.artist, "Anna & Ben");
             EXPECT_EQ(r.artistIds,
                       (std::vector<std::string>{"a0000000-0000-4000-8000-00000000000a",
                                                 "b0000000-0000-4000-8000-00000000000b"}));
             EXPECT_EQ(r.date, "2004-03-15");
             // The year is cut from the front of the date; the rows with "1987-11" and "19x7"
             // below show a shorter date and one that gives no year.
             EXPECT_EQ(r.year, "2004");
             EXPECT_EQ(r.country, "DE");
             EXPECT_EQ(r.formatText(), "CD");
             EXPECT_EQ(r.discNumber, 1);
             EXPECT_EQ(r.discCount, 1);
             // True because the medium's own disc list holds the id of the disc that was asked
             // for, not because the lengths agree.
             EXPECT_TRUE(r.discIdMatched);
             ASSERT_EQ(r.tracks.size(), 3u);
             EXPECT_EQ(r.tracks[0].title, "Eins");
             // The track's credit is the same as the release's, so it is left empty. The credit of
             // the second track differs and is kept, with its artist ids.
             EXPECT_EQ(r.tracks[0].artist, "");
             EXPECT_EQ(r.tracks[1].title, "Zwei");
             EXPECT_EQ(r.tracks[1].artist, "Cleo");
             EXPECT_EQ(r.tracks[1].artistIds, std::vector<std::string>{"c0000000-0000-4000-8000-00000000000c"});
             EXPECT_EQ(r.tracks[2].artist, ""); // the recording's credit, the same as the release's
             EXPECT_EQ(r.tracks[2].recordingId, "r3");
             EXPECT_EQ(r.tracks[2].trackId, "t3");
             EXPECT_EQ(r.tracks[2].discTrack, 3);
             EXPECT_EQ(r.tracks[2].lengthMs, 62067);
             // As MusicBrainz's tagger writes them: lower case.
             EXPECT_EQ(r.status, "official");
             EXPECT_EQ(r.type, "album");
             EXPECT_EQ(r.genre, "");
             EXPECT_EQ(r.discId, "JRhWYyVaw1IBLM5dyUDJD.sRgAA-");
         }},
        {"the genre of the most votes, the first on a tie",
         releaseWith(R"("genres": [{"name": "ambient", "count": 1}, {"name": "Synth-pop", "count": 5},
                                  {"name": "house", "count": 5}, {"name": "", "count": 9}, {"count": 9}, 7],
                       "release-group": {"id": "g", "primary-type": "EP", "genres": [{"name": "rock", "count": 50}]},
                       "status": "Promotion",)",
                     medium(1, "CD", 3, id.c_str())),
         nullptr,
         [](const std::vector<Release> &releases) {
             // The entries with an empty name, without a name and the bare 7 are passed over, even
             // with 9 votes. Of the two with 5 votes the first listed wins. The group's "rock"
             // does not count in spite of its 50 votes, since the release has genres of its own.
             // The genre keeps its capital letter, while type and status are put in lower case.
             EXPECT_EQ(releases.at(0).genre, "Synth-pop");
             EXPECT_EQ(releases.at(0).type, "ep");
             EXPECT_EQ(releases.at(0).status, "promotion");
         }},
        {"the group's genre when the release has none",
         releaseWith(R"("genres": [], "release-group": {"id": "g", "primary-type": null,
                                                        "genres": [{"name": "folk", "count": 0}, {"name": "jazz"}]},)",
                     medium(1, "CD", 3, id.c_str())),
         nullptr,
         [](const std::vector<Release> &releases) {
             EXPECT_EQ(releases.at(0).genre, "folk"); // a missing count is 0: the first of the tie
             // A null type and an absent status both read as empty text.
             EXPECT_EQ(releases.at(0).type, "");
             EXPECT_EQ(releases.at(0).status, "");
         }},
        {"genres that are no list", releaseWith(R"("genres": "rock", "release-group": {"genres": {"name": "pop"}},)",
                                                medium(1, "CD", 3, id.c_str())),
         nullptr, [](const std::vector<Release> &releases) { EXPECT_EQ(releases.at(0).genre, ""); }},
        {"the second medium holds the disc", releaseWith(R"("date": "2010",)", medium(1, "CD", 5, "other") + "," +
                                                                                 medium(2, "CD", 3, id.c_str()) +
                                                                                 "," + medium(3, "DVD-Video", 1, nullptr)),
         nullptr,
         [](const std::vector<Release> &releases) {
             ASSERT_EQ(releases.size(), 1u);
             // The medium is found by the disc id in its list; the first one lists another id and
             // has five tracks.
             EXPECT_EQ(releases[0].discNumber, 2);
             EXPECT_EQ(releases[0].discCount, 3);
             // Media of the same format are counted together, so two CDs and one DVD-Video give a
             // number before CD and none before the single DVD-Video.
             EXPECT_EQ(releases[0].formatText(), "2\u00D7CD + DVD-Video");
             EXPECT_EQ(releases[0].tracks[0].title, "T2-1");
             EXPECT_EQ(releases[0].year, "2010");
         }},
        {"a close match by toc: the medium nearest in lengths",
         R"({"release-count": 1, "release-offset": 0, )" +
             releaseWith("", medium(1, "CD", 3, nullptr, 600000) + "," + medium(2, "CD", 3, nullptr, 1500) + "," +
                                 medium(3, "CD", 4, nullptr, 1500))
                 .mid(1),
         nullptr,
         [](const std::vector<Release> &releases) {
             // The row's text opens its own object to put the counts before the releases, so
             // mid(1) drops the opening brace that releaseWith wrote.
             ASSERT_EQ(releases.size(), 1u);
             // No medium lists a disc id, so the release merely resembles the disc, and it gets no
             // disc id either.
             EXPECT_FALSE(releases[0].discIdMatched);
             EXPECT_EQ(releases[0].discId, "");
             // The third medium is out with its four tracks. Against 2133, 1000 and 62067 ms, the
             // second medium's 1500 ms are off by 633, 500 and 60567; the first medium's 600000 ms
             // are off by 597867, 599000 and 537933, further away on each track.
             EXPECT_EQ(releases[0].discNumber, 2);
             EXPECT_EQ(releases[0].tracks[2].title, "T2-3");
         }},
        {"no close match", R"({"release-count": 0, "release-offset": 0, "releases": []})", nullptr,
         [](const std::vector<Release> &releases) { EXPECT_TRUE(releases.empty()); }},
        {"nulls and no date", releaseWith(R"("date": null, "country": null,)", medium(1, "", 3, id.c_str())), nullptr,
         [](const std::vector<Release> &releases) {
             ASSERT_EQ(releases.size(), 1u);
             // A JSON null reads like a missing field: empty text and no error.
             EXPECT_EQ(releases[0].date, "");
             EXPECT_EQ(releases[0].year, "");
             EXPECT_EQ(releases[0].country, "");
             EXPECT_EQ(releases[0].formatText(), "");
             EXPECT_EQ(releases[0].tracks[0].artist, "");
         }},
        {"a NUL in a title", releaseWith("", medium(1, "CD", 3, id.c_str())).replace("T1-1", "T1\\u0000-1"), nullptr,
         [](const std::vector<Release> &releases) { EXPECT_EQ(releases.at(0).tracks.at(0).title, "T1-1"); }},
        {"a date of year and month", releaseWith(R"("date": "1987-11",)", medium(1, "CD", 3, id.c_str())), nullptr,
         [](const std::vector<Release> &releases) { EXPECT_EQ(releases.at(0).year, "1987"); }},
        {"a date that is no year", releaseWith(R"("date": "19x7",)", medium(1, "CD", 3, id.c_str())), nullptr,
         [](const std::vector<Release> &releases) { EXPECT_EQ(releases.at(0).year, ""); }},
        {"a medium's position beyond the release's media", releaseWith("", medium(2, "CD", 3, id.c_str())), nullptr,
         [](const std::vector<Release> &releases) {
             // The medium claims position 2 in a release of one medium. The number must not exceed
             // the count, so the disc becomes 1 of 1.
             EXPECT_EQ(releases.at(0).discNumber, 1);
             EXPECT_EQ(releases.at(0).discCount, 1);
         }},
        {"a bad release beside a good one",
         QByteArray(R"({"releases": [{"id": "bad"}, )") + releaseWith("", medium(1, "CD", 3, id.c_str())).mid(14),
         nullptr,
         [](const std::vector<Release> &releases) {
             // The mid(14) cuts the 14 characters that open the list in the text of releaseWith,
             // so its release follows the bad one in the same list. A release without a title is
             // an error when it stands alone, as a later row shows, but it is dropped when another
             // one can be read.
             ASSERT_EQ(releases.size(), 1u);
             EXPECT_EQ(releases[0].id, "rel");
         }},
        {"not JSON", "<html>Bad Gateway</html>", "The answer is not JSON", {}},
        {"cut off", R"({"releases": [{"id": "r", "title": "Ha)", "The answer is not JSON", {}},
        {"empty", "", "The answer is not JSON", {}},
        {"an array", "[1, 2]", "The answer lists no releases", {}},
        {"no releases", R"({"id": "x"})", "The answer lists no releases", {}},
        {"releases not a list", R"({"releases": {"id": "x"}})", "The answer lists no releases", {}},
        {"a release that is a number", R"({"releases": [7]})", "A release that is not an object", {}},
        {"a release without a title", R"({"releases": [{"id": "r", "media": []}]})",
         "A release without an id or a title", {}},
        {"a title that is a number", R"({"releases": [{"id": "r", "title": 5}]})", "A release without an id or a title",
         {}},
        {"no media", R"({"releases": [{"id": "r", "title": "A"}]})", "Release r has no medium of 3 tracks", {}},
        {"no medium of the track count", releaseWith("", medium(1, "CD", 4, nullptr)),
         "Release rel has no medium of 3 tracks", {}},
        {"the disc's medium lists too few tracks",
         releaseWith("", QByteArray(R"({"position": 1, "track-count": 3, "discs": [{"id": ")") + id.c_str() +
                             R"("}], "tracks": [{"title": "a"}]})"),
         "Release rel lists 1 tracks of 3", {}},
        {"a track without a title",
         releaseWith("", QByteArray(R"({"position": 1, "discs": [{"id": ")") + id.c_str() +
                             R"("}], "tracks": [{"title": "a"}, {"title": ""}, {"title": "c"}]})"),
         "Release rel has a track without a title", {}},
        {"tracks that are not objects",
         releaseWith("", QByteArray(R"({"position": 1, "discs": [{"id": ")") + id.c_str() +
                             R"("}], "tracks": [1, 2, 3]})"),
         "Release rel has a track without a title", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ReadResult result = readDiscIdAnswer(row.body, threeTrackDisc());
        if (row.error) {
            EXPECT_FALSE(result.ok());
            // The row gives a part of the message, as the full text may go on with details. The
            // whole of it is printed when the part is not found.
            EXPECT_NE(result.error.find(row.error), std::string::npos) << result.error;
            // A failed read must not hand out a part of the list beside its error.
            EXPECT_TRUE(result.releases.empty());
            continue;
        }
        // Unlike an ASSERT within a check, this one ends the whole test, and the rows after it do
        // not run.
        ASSERT_TRUE(result.ok()) << result.error;
        row.check(result.releases);
    }
}

} // namespace
