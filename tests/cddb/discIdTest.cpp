#include "support/discImage.h"

#include "cd/cdDrive.h"
#include "cddb/discId.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Msf {
    int minute, second, frame;
};

RedBookAddress address(const Msf &msf)
{
    return {std::uint8_t(msf.frame), std::uint8_t(msf.second), std::uint8_t(msf.minute), 0};
}

// Start times given in seconds, on a whole second.
std::vector<Msf> atSeconds(std::initializer_list<int> seconds)
{
    std::vector<Msf> starts;
    for (int t : seconds)
        starts.push_back({t / 60, t % 60, 0});
    return starts;
}

void fill(DiscToc &toc, const std::vector<Msf> &starts, Msf leadOut)
{
    toc.firstTrack = 1;
    toc.lastTrack = std::uint8_t(starts.size());
    toc.leadOut = address(leadOut);
    for (const Msf &start : starts) {
        TocEntry entry;
        entry.start = address(start);
        entry.trackNumber = std::uint16_t(toc.trackTable.size() + 1);
        toc.trackTable.push_back(entry);
    }
}

// Ids worked out by hand: digit sums of the start seconds, the playing
// length from the first start to the lead-out, the track count.
struct DiscCase {
    const char *name;
    std::vector<Msf> starts;
    Msf leadOut;
    std::uint32_t discId;
    std::uint16_t length;
    std::vector<std::uint32_t> offsets;
    unsigned totalSeconds; // the lead-out's frame offset / 75: the query's length field
};

const DiscCase kDiscs[] = {
    // 2 s and 190 s: digit sums 2 + 10; 360 - 2 = 358 s.
    {"TwoTracks", {{0, 2, 0}, {3, 10, 45}}, {6, 0, 12}, 0x0C016602, 358, {150, 14295}, 360},
    // Frames change the offsets only.
    {"FramesIgnored", {{0, 2, 74}, {3, 10, 74}}, {6, 0, 74}, 0x0C016602, 358, {224, 14324}, 360},
    // Digit sums 23+24+25+26+27+27+28+28+29+18 = 255: the top byte is 0.
    {"TotalOf255",
     atSeconds({599, 699, 799, 899, 999, 1899, 1999, 2899, 2999, 4590}),
     {80, 0, 0},
     0x0010690A,
     4201,
     {44925, 52425, 59925, 67425, 74925, 142425, 149925, 217425, 224925, 344250},
     4800},
    // One more makes 256, which is 1 and not 0 modulo 255.
    {"TotalOf256",
     atSeconds({599, 699, 799, 899, 999, 1899, 1999, 2899, 2999, 4591}),
     {80, 0, 0},
     0x0110690A,
     4201,
     {44925, 52425, 59925, 67425, 74925, 142425, 149925, 217425, 224925, 344325},
     4800},
    // A start at 0 s adds nothing; 100 s adds 1; the length counts from 0 s.
    {"StartAtZero", {{0, 0, 0}, {0, 0, 30}, {1, 40, 0}}, {2, 0, 0}, 0x01007803, 120, {0, 30, 7500}, 120},
    // The id's length is the playing time (18 s), the query's the total (20 s).
    {"LeadOutAt20Seconds", {{0, 2, 0}}, {0, 20, 0}, 0x02001201, 18, {150}, 20},
};

class DiscIdTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscIdTest, IdLengthAndOffsets)
{
    const DiscCase &disc = GetParam();
    DiscToc toc;
    fill(toc, disc.starts, disc.leadOut);

    EXPECT_EQ(computeDiscId(toc), disc.discId) << std::hex << computeDiscId(toc);
    EXPECT_EQ(discLengthSeconds(toc), disc.length);
    EXPECT_EQ(computeDiscId(toc) >> 8 & 0xffff, disc.length);
    EXPECT_EQ(discTotalSeconds(toc), disc.totalSeconds);
    ASSERT_EQ(disc.offsets.size(), disc.starts.size());
    for (std::size_t i = 0; i < disc.offsets.size(); ++i)
        EXPECT_EQ(trackFrameOffset(toc, int(i)), disc.offsets[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscIdTest, ::testing::ValuesIn(kDiscs),
                         [](const auto &row) { return std::string(row.param.name); });

// The table is never read outside what it holds, whatever the track numbers
// claim.
TEST(DiscIdEdges, TablesWithoutTheirEntries)
{
    DiscToc empty; // last track below the first
    empty.firstTrack = 2;
    empty.lastTrack = 1;
    empty.leadOut = address({6, 0, 12});
    EXPECT_EQ(computeDiscId(empty), 0u);
    EXPECT_EQ(discLengthSeconds(empty), 0);
    EXPECT_EQ(trackFrameOffset(empty, 0), 0u);

    DiscToc shortTable;
    fill(shortTable, {{0, 2, 0}, {3, 10, 45}}, {6, 0, 12});
    shortTable.lastTrack = 5; // claims five tracks, holds two
    EXPECT_EQ(computeDiscId(shortTable), 0x0C016605u);
    EXPECT_EQ(trackFrameOffset(shortTable, 2), 0u);
    EXPECT_EQ(trackFrameOffset(shortTable, -1), 0u);
}

// The values of a disc image as the real drive code reads it: starts at
// 2 s, 4 s 10 fr and 5 s 10 fr, lead-out at 67 s 15 fr.
TEST(DiscIdImage, CueImageReadThroughTheDrive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    ASSERT_FALSE(cue.isEmpty());

    DiscToc toc;
    ASSERT_TRUE(readDisc(toc, cue.toStdString()));
    EXPECT_EQ(computeDiscId(toc), 0x0B004103u); // 2 + 4 + 5 = 11; 67 - 2 = 65 s; 3 tracks
    EXPECT_EQ(discLengthSeconds(toc), 65);
    EXPECT_EQ(discTotalSeconds(toc), 67u);
    EXPECT_EQ(trackFrameOffset(toc, 0), 150u);
    EXPECT_EQ(trackFrameOffset(toc, 1), 310u);
    EXPECT_EQ(trackFrameOffset(toc, 2), 385u);
}

} // namespace
