/*
 * Checks how a disc identity is built, both from plain track numbers and offsets and from a
 * DiscToc table. The expected ids have two sources: published constants, and a second computation
 * in this test that the published cases also check. Tables made by hand cover the rules for data
 * tracks. The last test writes disc images, reads them back with readDisc and compares the
 * identity with a layout summed up from the track lengths.
 */
#include "musicbrainz/discIdentity.h"
#include "cd/cdDrive.h"
#include "support/discImage.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using musicbrainz::DiscIdentity;
using musicbrainz::discIdentityOf;

namespace {

// The disc id as MusicBrainz documents its computation, without libdiscid:
// SHA-1 over the hex text of first and last track, lead-out and the 99 track
// offsets (0 for the absent ones), in Base64 with "." "_" "-" for "+" "/" "=".
std::string documentedDiscId(int first, int last, const std::vector<int> &offsets, int leadOut)
{
    QByteArray text = QString::asprintf("%02X%02X%08X", first, last, leadOut).toLatin1();
    // All 99 slots are written whatever the disc holds, so the hashed text is always 2 + 2 + 8 +
    // 99 * 8 = 804 characters. The slot follows the track number, not the index: with first = 3,
    // offsets[0] goes into slot 3 and slots 1 and 2 stay zero.
    for (int track = 1; track <= 99; ++track) {
        const int index = track - first;
        const int offset = index >= 0 && index < int(offsets.size()) ? offsets[std::size_t(index)] : 0;
        text += QString::asprintf("%08X", offset).toLatin1();
    }
    QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    // The 20 bytes of a SHA-1 give 28 Base64 characters with one "=" of padding, which is why an
    // id ends in "-".
    id.replace('+', '.').replace('/', '_').replace('=', '-');
    return id.toStdString();
}

struct PublishedDisc {
    const char *name;
    int first;
    int last;
    std::vector<int> offsets;
    int leadOut;
    const char *discId;
    const char *toc;
};

// The worked example of MusicBrainz's "Disc ID Calculation" page, and the
// disc of the web service's own discid lookup test.
const PublishedDisc kPublished[] = {
    {"disc id calculation page",
     1,
     6,
     {150, 15363, 32314, 46592, 63414, 80489},
     95462,
     "49HHV7Eb8UKF3aQiNmu1GR8vKTY-",
     "1+6+95462+150+15363+32314+46592+63414+80489"},
    {"web service lookup test",
     1,
     9,
     {150, 6614, 32287, 54041, 61236, 88129, 92729, 115276, 153877},
     189343,
     "IeldkVfIh1wep_M8CMuDvA0nQ7Q-",
     "1+9+189343+150+6614+32287+54041+61236+88129+92729+115276+153877"},
};

TEST(DiscIdentity, PublishedExamples)
{
    for (const PublishedDisc &disc : kPublished) {
        SCOPED_TRACE(disc.name);
        const DiscIdentity identity = discIdentityOf(disc.first, disc.last, disc.offsets, disc.leadOut);
        ASSERT_TRUE(identity.valid()) << identity.error;
        EXPECT_EQ(identity.discId, disc.discId);
        EXPECT_EQ(identity.toc, disc.toc);
        // Ties the helper to a published id as well, since the tests below rely on it for discs
        // that have none.
        EXPECT_EQ(identity.discId, documentedDiscId(disc.first, disc.last, disc.offsets, disc.leadOut));
    }
}

TEST(DiscIdentity, FirstTrackAboveOneKeepsItsNumber)
{
    const std::vector<int> offsets{150, 20000, 40000};
    const DiscIdentity identity = discIdentityOf(3, 5, offsets, 60000);
    ASSERT_TRUE(identity.valid()) << identity.error;
    EXPECT_EQ(identity.discId, documentedDiscId(3, 5, offsets, 60000));
    EXPECT_EQ(identity.toc, "3+5+60000+150+20000+40000");
    // The count is 5 - 3 + 1, not the number of the last track.
    EXPECT_EQ(identity.trackCount(), 3);
    EXPECT_EQ(identity.trackFrames(2), 20000);
}

TEST(DiscIdentity, InvalidTablesHaveNoId)
{
    struct Row {
        const char *name;
        int first, last;
        std::vector<int> offsets;
        int leadOut;
    };
    // The row for track 100 gives a full 100 offsets that do not fall and a later lead-out, so it
    // is not refused for missing or falling offsets.
    const Row rows[] = {
        {"last below first", 2, 1, {150}, 1000},
        {"offsets missing", 1, 3, {150, 300}, 1000},
        {"track 100", 1, 100, std::vector<int>(100, 150), 100000},
        {"offsets falling", 1, 2, {150, 100}, 1000},
        {"lead-out before the last track", 1, 2, {150, 900}, 800},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DiscIdentity identity = discIdentityOf(row.first, row.last, row.offsets, row.leadOut);
        // A refused table must say why and leave the id empty, so that no caller can look up a
        // half-made one.
        EXPECT_FALSE(identity.valid());
        EXPECT_FALSE(identity.error.empty());
        EXPECT_TRUE(identity.discId.empty());
    }
}

// A table of contents as the CD code fills it, made by hand: starts and the
// lead-out in frames after the lead-in.
void fillToc(DiscToc &toc, int first, const std::vector<std::pair<int, bool>> &tracks, int leadOut)
{
    // Splits a frame count into minute, second and frame at 75 frames a second. A start of 20000
    // becomes 20150, which is 4:28:50, as 4 * 4500 + 28 * 75 + 50 = 20150.
    auto address = [](int frames) {
        RedBookAddress a;
        // The two seconds before the first track: a start of 0 is stored as 0:02:00 and appears as
        // offset 150 in the identity.
        frames += 150;
        a.frame = std::uint8_t(frames % 75);
        a.second = std::uint8_t(frames / 75 % 60);
        a.minute = std::uint8_t(frames / 4500);
        return a;
    };
    toc.firstTrack = std::uint8_t(first);
    // The last track is inclusive, so tracks must not be empty: an empty list would put it one
    // below the first.
    toc.lastTrack = std::uint8_t(first + int(tracks.size()) - 1);
    toc.leadOut = address(leadOut);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        TocEntry entry;
        entry.start = address(tracks[i].first);
        entry.dataFlag = tracks[i].second ? 1 : 0;
        entry.trackNumber = std::uint16_t(first + int(i));
        // Entries are appended and nothing is cleared, so each case below starts with a DiscToc of
        // its own.
        toc.trackTable.push_back(entry);
    }
}

TEST(DiscIdentity, DataTracksOfTheTable)
{
    {
        SCOPED_TRACE("enhanced CD: the audio session ends 11400 frames before the data track");
        DiscToc toc;
        // The data track starts at 60000 + 150 = 60150, and 60150 - 11400 = 48750 is the lead-out
        // of the audio part. The table's own lead-out of 70000 plays no part in the result.
        fillToc(toc, 1, {{0, false}, {20000, false}, {60000, true}}, 70000);
        const DiscIdentity identity = discIdentityOf(toc);
        ASSERT_TRUE(identity.valid()) << identity.error;
        EXPECT_EQ(identity.lastTrack, 2);
        EXPECT_EQ(identity.toc, "1+2+48750+150+20150");
        EXPECT_EQ(identity.discId, documentedDiscId(1, 2, {150, 20150}, 48750));
    }
    {
        SCOPED_TRACE("a data track right after a short audio track ends it where it starts");
        DiscToc toc;
        // Taking 11400 from 5150 would put the end before the start of the only audio track, so
        // the start of the data track, 5150, is expected as it is.
        fillToc(toc, 1, {{0, false}, {5000, true}}, 9000);
        const DiscIdentity identity = discIdentityOf(toc);
        ASSERT_TRUE(identity.valid()) << identity.error;
        EXPECT_EQ(identity.toc, "1+1+5150+150");
    }
    {
        SCOPED_TRACE("a leading data track counts");
        DiscToc toc;
        // Only data tracks after the audio are cut off. Here the last track is audio, so both
        // tracks count and the lead-out is the table's: 30000 + 150.
        fillToc(toc, 1, {{0, true}, {10000, false}}, 30000);
        const DiscIdentity identity = discIdentityOf(toc);
        ASSERT_TRUE(identity.valid()) << identity.error;
        EXPECT_EQ(identity.toc, "1+2+30150+150+10150");
    }
    {
        SCOPED_TRACE("no audio track");
        DiscToc toc;
        fillToc(toc, 1, {{0, true}}, 30000);
        EXPECT_FALSE(discIdentityOf(toc).valid());
    }
    {
        SCOPED_TRACE("an empty table");
        DiscToc toc;
        EXPECT_FALSE(discIdentityOf(toc).valid());
    }
}

// Generated images read through the CD code give the id of their layout.
TEST(DiscIdentity, ImagesReadThroughTheCdCode)
{
    // The directory and the images in it go when this object does, so it has to outlive the reads
    // in the loop.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Image {
        const char *name;
        std::vector<testimage::Track> tracks;
        bool toc = false;
    };
    // Only the second image sets the flag and is written as a TOC image; the others become CUE
    // images. The same three tracks in both forms have to give the same layout.
    const Image images[] = {
        {"three", testimage::threeTrackDisc()},
        {"three-toc", testimage::threeTrackDisc(), true},
        {"one", {{3 * testimage::kFramesPerSecond}}},
        {"audio-then-data", {{2 * testimage::kFramesPerSecond}, {testimage::kFramesPerSecond}, {300, true}}},
    };
    for (const Image &image : images) {
        SCOPED_TRACE(image.name);
        const QString path = image.toc ? testimage::writeTocImage(QDir(dir.path()), image.name, image.tracks)
                                       : testimage::writeCueImage(QDir(dir.path()), image.name, image.tracks);
        ASSERT_FALSE(path.isEmpty());
        DiscToc toc;
        ASSERT_TRUE(readDisc(toc, path.toStdString()));

        // The layout: the audio tracks one after the other from frame 150.
        std::vector<int> offsets;
        int position = 150;
        // Ends up behind the last audio track. With 75 frames a second, audio-then-data gives the
        // offsets 150 and 300 and the lead-out 375, where its data track starts.
        int leadOut = 0;
        for (const testimage::Track &track : image.tracks) {
            if (track.data) {
                leadOut = position; // too short an audio part for a session gap
                break;
            }
            offsets.push_back(position);
            position += track.frames;
            leadOut = position;
        }
        const DiscIdentity identity = discIdentityOf(toc);
        ASSERT_TRUE(identity.valid()) << identity.error;
        // Numbering starts at 1, so the number of audio offsets is also the last track; the
        // trailing data track is not in it.
        EXPECT_EQ(identity.discId, documentedDiscId(1, int(offsets.size()), offsets, leadOut));
        EXPECT_EQ(identity.offsets, offsets);
        EXPECT_EQ(identity.leadOut, leadOut);
    }
}

} // namespace
