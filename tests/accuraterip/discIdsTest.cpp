#include "accuraterip/discIds.h"

#include "cd/cdDrive.h"
#include "cd/discToc.h"
#include "referenceTools.h"
#include "support/discImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using accuraterip::DiscIds;
using accuraterip::IdTrack;

namespace {

struct TocCase {
    const char *name;
    std::vector<IdTrack> tracks;
    std::int32_t leadOut;
};

// whipper's ids of the same table, as "id1 id2 cddb a/b/c/dBAR-....bin".
QString whipperIds(const TocCase &c)
{
    QStringList arguments{QString::number(c.leadOut)};
    for (const IdTrack &track : c.tracks)
        arguments.append(QStringLiteral("%1:%2").arg(track.data ? 'd' : 'a').arg(track.start));
    return artest::runReference(QStringLiteral("whipperIds.py"), arguments);
}

QString ours(const DiscIds &ids)
{
    return QString::asprintf("%08x %08x %08x ", ids.id1, ids.id2, ids.cddb) +
           accuraterip::requestPath(ids).mid(QStringLiteral("/accuraterip/").size());
}

std::vector<IdTrack> evenTracks(int count, std::int32_t first, std::int32_t step)
{
    std::vector<IdTrack> tracks;
    for (int t = 0; t < count; ++t)
        tracks.push_back({first + t * step, t + 1, false});
    return tracks;
}

} // namespace

// The published example of whipper's own tests is not installed; whipper
// itself is, and computes the ids of each table here.
TEST(DiscIds, MatchWhipperOnTablesOfEveryShape)
{
    std::vector<TocCase> cases = {
        {"one track", {{0, 1, false}}, 20000},
        {"three tracks", {{0, 1, false}, {13456, 2, false}, {20011, 3, false}}, 301234},
        {"first track after a hidden pregap", {{182, 1, false}, {15000, 2, false}}, 40000},
        // A data track after the audio: it adds nothing to the sums, but the
        // lead-out is the disc's, past the data, and CDDB counts it.
        {"enhanced CD", {{0, 1, false}, {5000, 2, false}, {12000, 3, true}}, 20000},
        // A data track first: the audio tracks keep their numbers 2 and 3.
        {"data track first", {{0, 1, true}, {5000, 2, false}, {12000, 3, false}}, 20000},
        {"99 tracks of a full disc", evenTracks(99, 0, 3400), 99 * 3400 + 1234},
        {"long disc", evenTracks(20, 33, 17777), 20 * 17777 + 33},
    };
    for (const TocCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DiscIds> ids = accuraterip::discIds(c.tracks, c.leadOut);
        ASSERT_TRUE(ids.has_value());
        EXPECT_EQ(ours(*ids), whipperIds(c));
    }
}

// A worked example: two audio tracks at 0 and 5000 and a data track at
// 12000 before a lead-out at 20000. id 1 = 0 + 5000 + 20000 = 0x61a8; id 2 =
// 1 * 1 + 5000 * 2 + 20000 * 3 = 0x11171; CDDB: digit sums of 2, 68 and 162
// seconds (2 + 14 + 9 = 25 = 0x19), 266 - 0 = 266 s (0x10a), 3 tracks.
TEST(DiscIds, WorkedEnhancedCd)
{
    const auto ids = accuraterip::discIds({{0, 1, false}, {5000, 2, false}, {12000, 3, true}}, 20000);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, (DiscIds{2, 0x61a8, 0x11171, 0x19010a03}));
    EXPECT_EQ(accuraterip::requestPath(*ids), "/accuraterip/8/a/1/dBAR-002-000061a8-00011171-19010a03.bin");
}

TEST(DiscIds, NoneForADiscWithoutAudio)
{
    EXPECT_FALSE(accuraterip::discIds({{0, 1, true}}, 20000).has_value());
    EXPECT_FALSE(accuraterip::discIds(std::vector<IdTrack>{}, 0).has_value());
}

// The ids of the table libcdio reads from disc images, data last and data
// first, against whipper's of the same layout.
TEST(DiscIds, OfDiscImagesReadThroughLibcdio)
{
    const std::vector<std::vector<testimage::Track>> discs = {
        testimage::threeTrackDisc(),
        {{900}, {1200}, {600, true}},
        {{600, true}, {900}, {1200}},
    };
    for (const auto &disc : discs) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), disc);
        ASSERT_FALSE(cue.isEmpty());
        DiscToc toc;
        ASSERT_TRUE(readDisc(toc, cue.toStdString()));
        TocCase expected{"image", {}, 0};
        std::int32_t position = 0;
        for (std::size_t t = 0; t < disc.size(); ++t) {
            expected.tracks.push_back({position, int(t + 1), disc[t].data});
            position += disc[t].frames;
        }
        expected.leadOut = position;
        SCOPED_TRACE(whipperIds(expected).toStdString());
        const std::optional<DiscIds> ids = accuraterip::discIds(toc);
        ASSERT_TRUE(ids.has_value());
        EXPECT_EQ(ours(*ids), whipperIds(expected));
    }
}

// The checksums' first and last tracks and the entries' indexes are those
// of the audio tracks: a data track first or last does not count.
TEST(DiscIds, AudioTrackPositions)
{
    struct Case {
        std::vector<testimage::Track> disc;
        std::vector<std::optional<std::tuple<int, bool, bool>>> positions; // of tracks 1, 2, 3, 4
    };
    const std::vector<Case> cases = {
        {testimage::threeTrackDisc(), {{{0, true, false}}, {{1, false, false}}, {{2, false, true}}, std::nullopt}},
        {{{900}, {1200}, {600, true}}, {{{0, true, false}}, {{1, false, true}}, std::nullopt, std::nullopt}},
        {{{600, true}, {900}, {1200}}, {std::nullopt, {{0, true, false}}, {{1, false, true}}, std::nullopt}},
        {{{600, true}, {900}}, {std::nullopt, {{0, true, true}}, std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), c.disc);
        DiscToc toc;
        ASSERT_TRUE(readDisc(toc, cue.toStdString()));
        for (int track = 1; track <= 4; ++track) {
            SCOPED_TRACE(testing::Message() << c.disc.size() << " tracks, track " << track);
            const auto position = accuraterip::audioTrackPosition(toc, track);
            ASSERT_EQ(position.has_value(), c.positions[std::size_t(track - 1)].has_value());
            if (!position)
                continue;
            const auto [index, first, last] = *c.positions[std::size_t(track - 1)];
            EXPECT_EQ(position->index, index);
            EXPECT_EQ(position->place.first, first);
            EXPECT_EQ(position->place.last, last);
        }
    }
}
