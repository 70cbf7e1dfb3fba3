/*
 * Checks the record that describes one CD track: what the audio and data constructors fill in, how
 * the time is written, and how tag texts and file names are cut. The tag texts live in fixed
 * buffers inside the record, so assigning a long text shortens it without an error and a copied
 * record shares nothing with its source. Limits are counted in bytes, but a cut falls on a
 * character boundary.
 */
#include "cd/trackRecord.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>

namespace {

// The record is kept by value in the track list.
static_assert(std::is_trivially_copyable_v<TrackRecord>);

TEST(TrackRecord, audioAndDataRecords)
{
    const TrackRecord audio = makeAudioTrackRecord(4, 3, 7, 31752000, 2);
    EXPECT_EQ(audio.trackNumber, 4u);
    EXPECT_EQ(audio.typeText.view(), "Audio");
    EXPECT_EQ(audio.timeText.view(), "3:07");
    EXPECT_EQ(audio.minutes, 3u);
    EXPECT_EQ(audio.seconds, 7u);
    EXPECT_EQ(audio.size, 31752000u);
    EXPECT_EQ(audio.channels, 2u);
    EXPECT_FALSE(audio.isData());
    EXPECT_EQ(audio.iconId(), kAudioTrackIcon);
    // A new record starts with empty tags; the caller fills them in afterwards.
    EXPECT_EQ(audio.tag, TagBlock{});

    const TrackRecord data = makeDataTrackRecord(1, 123456, 2);
    EXPECT_EQ(data.typeText.view(), "Data");
    // A data track has no playing time, so the text says so while the numbers stay 0.
    EXPECT_EQ(data.timeText.view(), "N/A");
    EXPECT_EQ(data.minutes, 0u);
    EXPECT_EQ(data.seconds, 0u);
    EXPECT_EQ(data.mp3Size, 0u);
    EXPECT_EQ(data.dataFlag, 1u);
    EXPECT_EQ(data.iconId(), kDataTrackIcon);
}

TEST(TrackRecord, timeText)
{
    // Minutes are not padded and never roll over into hours, so 100 minutes stay "100:01"; seconds
    // take two digits.
    const struct {
        unsigned minutes, seconds;
        const char *text;
    } cases[] = {{0, 0, "0:00"}, {0, 5, "0:05"}, {12, 34, "12:34"}, {79, 59, "79:59"}, {100, 1, "100:01"}};
    for (const auto &c : cases) {
        EXPECT_EQ(formatTrackTime(c.minutes, c.seconds), c.text);
        EXPECT_EQ(makeAudioTrackRecord(1, std::uint16_t(c.minutes), std::uint16_t(c.seconds), 0, 2).timeText.view(),
                  c.text);
    }
}

TEST(TrackRecord, tagTextsAreCutToTheirBuffers)
{
    TrackRecord record;
    const std::string hundred(100, 'x');
    record.tag.title = hundred;
    record.tag.artist = hundred;
    record.tag.album = hundred;
    record.tag.genre = hundred;
    record.tag.comment = hundred;
    record.tag.year = "1234567890";
    // These five share one text type with room for 79 bytes. The year has a smaller one of 7 bytes
    // and is checked by itself.
    for (const auto *text :
         {&record.tag.title, &record.tag.artist, &record.tag.album, &record.tag.genre, &record.tag.comment}) {
        EXPECT_EQ(text->view(), hundred.substr(0, 79));
    }
    EXPECT_EQ(record.tag.year.view(), "1234567");

    // A cut never splits a character: 40 two-byte letters keep 39 (78 bytes).
    std::string letters;
    for (int i = 0; i < 40; ++i) {
        letters += "\xC3\xA9";
    }
    record.tag.title = letters;
    EXPECT_EQ(record.tag.title.view(), letters.substr(0, 78));
    record.tag.year = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"; // three 3-byte characters
    // Two characters take 6 bytes; a third would need 9, and the limit is 7.
    EXPECT_EQ(record.tag.year.view(), "\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(TrackRecord, copiesAreIndependent)
{
    TrackRecord a = makeAudioTrackRecord(2, 1, 2, 3, 2);
    a.tag.title = "First";
    TrackRecord b = a;
    b.tag.title = "Second";
    EXPECT_EQ(a.tag.title.view(), "First");
    EXPECT_EQ(b.tag.title.view(), "Second");
    // Comparison covers the tags too: the title is the one difference here.
    EXPECT_NE(a, b);
}

TEST(TrackRecord, fileNameIsCutTo255Bytes)
{
    EXPECT_EQ(cutTrackFileName(std::string(300, 'n')), std::string(255, 'n'));
    const std::string name = std::string(254, 'n') + "\xC3\xA9";
    // The last character would end at byte 256, so both of its bytes go and the name is 254 long.
    EXPECT_EQ(cutTrackFileName(name), std::string(254, 'n'));
    EXPECT_EQ(cutTrackFileName("01 Intro"), "01 Intro");
}

} // namespace
