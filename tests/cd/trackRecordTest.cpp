/*
 * Checks the record that describes one track of a disc: what its two makers fill in, its time text
 * and the tag texts it carries. An audio record starts with an empty tag that is filled in
 * afterwards, and a copy holds tag texts of its own. A file name is shortened apart from the
 * record, by bytes but on a whole character.
 */
#include "cd/trackRecord.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>

namespace {

// The record is kept by value in the track list.
static_assert(std::is_copy_constructible_v<TrackRecord> && std::is_copy_assignable_v<TrackRecord>);

TEST(TrackRecord, audioAndDataRecords)
{
    // 31752000 bytes are 180 seconds at 176400 bytes each, not the 187 seconds of 3:07, so the
    // size has to be stored as passed and not worked out from the time.
    const TrackRecord audio = makeAudioTrackRecord(4, 3, 7, 31752000, 2);
    EXPECT_EQ(audio.trackNumber, 4u);
    EXPECT_EQ(audio.typeText, "Audio");
    EXPECT_EQ(audio.timeText, "3:07");
    EXPECT_EQ(audio.minutes, 3u);
    EXPECT_EQ(audio.seconds, 7u);
    EXPECT_EQ(audio.size, 31752000u);
    EXPECT_EQ(audio.channels, 2u);
    EXPECT_FALSE(audio.isData());
    EXPECT_EQ(audio.iconId(), kAudioTrackIcon);
    EXPECT_EQ(audio.tag, TagBlock{});

    const TrackRecord data = makeDataTrackRecord(1, 123456, 2);
    EXPECT_EQ(data.typeText, "Data");
    EXPECT_EQ(data.timeText, "N/A");
    EXPECT_EQ(data.minutes, 0u);
    EXPECT_EQ(data.seconds, 0u);
    EXPECT_EQ(data.mp3Size, 0u);
    EXPECT_EQ(data.dataFlag, 1u);
    EXPECT_EQ(data.iconId(), kDataTrackIcon);
}

TEST(TrackRecord, timeText)
{
    // Seconds are padded to two digits, minutes are not, and minutes past 59 do not turn into
    // hours: 100 and 1 give "100:01".
    const struct {
        unsigned minutes, seconds;
        const char *text;
    } cases[] = {{0, 0, "0:00"}, {0, 5, "0:05"}, {12, 34, "12:34"}, {79, 59, "79:59"}, {100, 1, "100:01"}};
    for (const auto &c : cases) {
        EXPECT_EQ(formatTrackTime(c.minutes, c.seconds), c.text);
        EXPECT_EQ(makeAudioTrackRecord(1, std::uint16_t(c.minutes), std::uint16_t(c.seconds), 0, 2).timeText, c.text);
    }
}

TEST(TrackRecord, tagTextsAreKeptWhole)
{
    // Past the 79 bytes (7 for the year) a record once held, and with a
    // character of several bytes where such a cut would have fallen.
    std::string letters;
    // 26 of these characters take 78 bytes, so a cut after 79 would keep one stray byte of the
    // 27th.
    for (int i = 0; i < 200; ++i)
        letters += "\xE5\xA4\x9C"; // 夜, three bytes
    TrackRecord record;
    record.tag.title = letters;
    record.tag.artist = std::string(100, 'a');
    record.tag.album = std::string(1000, 'l');
    record.tag.genre = std::string(80, 'g');
    record.tag.comment = "line one\nline two " + letters;
    record.tag.year = "2010-07-07";
    const TrackRecord copy = record;
    EXPECT_EQ(copy.tag.title.size(), 600u);
    EXPECT_EQ(copy.tag.title, letters);
    EXPECT_EQ(copy.tag.artist.size(), 100u);
    EXPECT_EQ(copy.tag.album.size(), 1000u);
    EXPECT_EQ(copy.tag.genre.size(), 80u);
    EXPECT_EQ(copy.tag.comment, "line one\nline two " + letters);
    EXPECT_EQ(copy.tag.year, "2010-07-07");
}

TEST(TrackRecord, copiesAreIndependent)
{
    TrackRecord a = makeAudioTrackRecord(2, 1, 2, 3, 2);
    a.tag.title = "First";
    TrackRecord b = a;
    b.tag.title = "Second";
    EXPECT_EQ(a.tag.title, "First");
    EXPECT_EQ(b.tag.title, "Second");
    EXPECT_NE(a, b);
}

TEST(TrackRecord, fileNameIsCutTo255Bytes)
{
    EXPECT_EQ(cutTrackFileName(std::string(300, 'n')), std::string(255, 'n'));
    // 254 + 2 = 256 bytes, one too many. Cutting at 255 would leave half of the é, so the whole
    // character goes and 254 bytes stay.
    const std::string name = std::string(254, 'n') + "\xC3\xA9";
    EXPECT_EQ(cutTrackFileName(name), std::string(254, 'n'));
    EXPECT_EQ(cutTrackFileName("01 Intro"), "01 Intro");
}

} // namespace
