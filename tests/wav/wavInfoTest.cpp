/*
 * Writes small WAV files with chosen header values into a temporary directory, reads them back
 * through readWavInfo, and checks the texts, the numbers and the MP3 size derived from them. The
 * table covers files with a readable header; the single tests cover a text file, a missing file
 * and a byte count past 32 bits. The MP3 size takes two steps: wavMp3SourceBytes and
 * wavBytesPerSecond supply the inputs and estimateMp3Size combines them.
 */
#include "wav/wavInfo.h"

#include "tools/mp3Bitrate.h"
#include "wav/wavTestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct WavInfoCase {
    const char *name;
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t sampleRate;
    std::uint16_t bits;
    // ADPCM bytes count four times for the duration: 11025 bytes at 22050 * 4 / 8 = 11025 bytes a
    // second give 4 seconds, not 1.
    std::uint32_t dataBytes;
    const char *typeText;
    // "N/A" goes with a known tag whose byte rate is zero, "0:00" with a tag that has no duration
    // rule, even when its header is complete.
    const char *timeText;
    // 128 kb/s is 16000 bytes a second, so 10584000 / 176400 = 60 seconds of PCM give 960000.
    std::uint32_t mp3At128; // the list's MP3 size at 128 kb/s
};

// One row per line of the type table, and the headers that give no byte rate.
const WavInfoCase wavInfoCases[] = {
    {"pcmOneMinute", 1, 2, 44100, 16, 10584000, "PCM", "1:00", 960000},
    {"pcmTwoMinutesFive", 1, 1, 8000, 8, 8000 * 125, "PCM", "2:05", 125 * 16000},
    {"adpcmTag2", 2, 1, 22050, 4, 11025, "ADPCM", "0:04", 4 * 16000},
    {"adpcmTag16", 16, 1, 22050, 4, 11025, "ADPCM", "0:04", 4 * 16000},
    {"adpcmTag259", 259, 1, 22050, 4, 11025, "ADPCM", "0:04", 4 * 16000},
    {"alawTag6", 6, 1, 8000, 8, 8000 * 3, "ALAW", "0:03", 3 * 16000},
    {"alawTag258", 258, 1, 8000, 8, 8000 * 3, "ALAW", "0:03", 3 * 16000},
    {"mulawTag7", 7, 1, 8000, 8, 8000 * 61, "MULAW", "1:01", 61 * 16000},
    {"mulawTag257", 257, 1, 8000, 8, 8000 * 61, "MULAW", "1:01", 61 * 16000},
    {"digiTag21", 21, 1, 8000, 8, 8000 * 5, "DIGI?!", "0:00", 0},
    {"digiTag22", 22, 1, 8000, 8, 8000 * 5, "DIGI?!", "0:00", 0},
    {"otherTag", 85, 2, 44100, 16, 176400, "Unknown", "0:00", 0},
    // A header with no channels, bits or rate has no byte rate: nothing is
    // divided by it.
    {"pcmNoChannels", 1, 0, 44100, 16, 176400, "PCM", "N/A", 0},
    {"adpcmNoBits", 2, 1, 22050, 0, 11025, "ADPCM", "N/A", 0},
    {"mulawNoRate", 7, 1, 0, 8, 8000, "MULAW", "N/A", 0},
};

class WavInfoTable : public ::testing::TestWithParam<WavInfoCase> {};

TEST_P(WavInfoTable, readsTypeTimeAndMp3Size)
{
    const WavInfoCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(wavtest::writeWav(path, c.formatTag, c.channels, c.sampleRate, c.bits, c.dataBytes));

    const WavInfo info = readWavInfo(path.toStdString());
    EXPECT_TRUE(info.isWav);
    EXPECT_EQ(info.typeText.view(), c.typeText);
    EXPECT_EQ(info.timeText.view(), c.timeText);
    EXPECT_EQ(info.formatTag, c.formatTag);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, c.sampleRate);
    EXPECT_EQ(info.bits, c.bits);
    // The size of a WAV file is that of its samples, without the header.
    EXPECT_EQ(info.size, c.dataBytes);
    EXPECT_EQ(estimateMp3Size(wavMp3SourceBytes(info), wavBytesPerSecond(info), 128), c.mp3At128);
    // A bitrate of 0 must give an estimate of 0 for every row.
    EXPECT_EQ(estimateMp3Size(wavMp3SourceBytes(info), wavBytesPerSecond(info), 0), 0u);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, WavInfoTable, ::testing::ValuesIn(wavInfoCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(WavInfo, textFileIsUnknownWithItsLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(wavtest::writeText(path, "not a wave file at all\n"));

    const WavInfo info = readWavInfo(path.toStdString());
    EXPECT_FALSE(info.isWav);
    EXPECT_EQ(info.typeText.view(), "Unknown");
    EXPECT_EQ(info.timeText.view(), "N/A");
    // Without a WAV header the size is the whole file's length, here 23 bytes with the newline.
    EXPECT_EQ(info.size, 23u);
    EXPECT_EQ(info.formatTag, 0u);
    EXPECT_EQ(info.channels, 0u);
    // The 23 bytes are not audio, so they must not reach the MP3 estimate.
    EXPECT_EQ(wavMp3SourceBytes(info), 0u);
}

TEST(WavInfo, missingFileHasSizeZero)
{
    QTemporaryDir dir;
    // The name is never created in the directory; only the size of 0 sets this result apart from
    // the text file's.
    const WavInfo info = readWavInfo(dir.filePath(QStringLiteral("gone.wav")).toStdString());
    EXPECT_FALSE(info.isWav);
    EXPECT_EQ(info.typeText.view(), "Unknown");
    EXPECT_EQ(info.timeText.view(), "N/A");
    EXPECT_EQ(info.size, 0u);
}

TEST(WavInfo, longAdpcmEstimateDoesNotWrapRound)
{
    // 0x50000000 data bytes times four is past 32 bits; the estimate's byte
    // count stays at the largest 32-bit value instead of a small wrapped one.
    const WavInfo info = describeWav(2, 1, 4, 22050, 0x50000000u);
    // 0x50000000 * 4 is 0x140000000, which would wrap to 0x40000000.
    EXPECT_EQ(wavMp3SourceBytes(info), 0xFFFFFFFFu);
}

} // namespace
