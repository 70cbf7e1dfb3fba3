// The WAV reader as the lists show its files: type, time and the MP3 size the
// bitrate rule estimates from them.
#include "wav/wavInfo.h"

#include "support/boundedChild.h"
#include "support/wavFiles.h"
#include "tools/mp3Bitrate.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct WavInfoCase {
    const char *name;
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t sampleRate;
    std::uint16_t bits;
    std::uint32_t dataBytes;
    const char *typeText;
    const char *timeText;
    std::uint32_t mp3At128;                               // the list's MP3 size at 128 kb/s
    std::optional<std::uint32_t> byteRate = std::nullopt; // as the header states it, when not ch x bits x rate / 8
};

// One row per line of the type table, and the headers that give no byte rate.
const WavInfoCase wavInfoCases[] = {
    {"pcmOneMinute", 1, 2, 44100, 16, 10584000, "PCM", "1:00", 960000},
    {"pcmTwoMinutesFive", 1, 1, 8000, 8, 8000 * 125, "PCM", "2:05", 125 * 16000},
    // ADPCM is timed by the byte rate its header states, the compressed one.
    {"adpcmTag2", 2, 1, 22050, 4, 11025, "ADPCM", "0:01", 16000},
    {"adpcmTag16", 16, 1, 22050, 4, 11025, "ADPCM", "0:01", 16000},
    {"adpcmTag17Ima", 17, 1, 22050, 4, 11025, "ADPCM", "0:01", 16000},
    {"adpcmTag259", 259, 1, 22050, 4, 11025, "ADPCM", "0:01", 16000},
    {"msAdpcmStatedRate", 2, 1, 44100, 4, 22528, "ADPCM", "0:01", 16251, 22180},
    {"imaAdpcmStatedRate", 17, 2, 22050, 4, 22356 * 75 + 100, "ADPCM", "1:15", 1200072, 22356},
    {"floatTag3", 3, 2, 44100, 32, 352800 * 65, "Float", "1:05", 65 * 16000},
    {"alawTag6", 6, 1, 8000, 8, 8000 * 3, "ALAW", "0:03", 3 * 16000},
    {"alawTag258", 258, 1, 8000, 8, 8000 * 3, "ALAW", "0:03", 3 * 16000},
    {"mulawTag7", 7, 1, 8000, 8, 8000 * 61, "MULAW", "1:01", 61 * 16000},
    {"mulawTag257", 257, 1, 8000, 8, 8000 * 61, "MULAW", "1:01", 61 * 16000},
    {"digiTag21", 21, 1, 8000, 8, 8000 * 5, "DIGI?!", "0:00", 0},
    {"digiTag22", 22, 1, 8000, 8, 8000 * 5, "DIGI?!", "0:00", 0},
    {"otherTag", 85, 2, 44100, 16, 176400, "Unknown", "0:00", 0},
    // A header whose byte rate is 0 has no playing time: nothing is divided by it.
    {"pcmNoChannels", 1, 0, 44100, 16, 176400, "PCM", "N/A", 0},
    {"adpcmNoBits", 2, 1, 22050, 0, 11025, "ADPCM", "N/A", 0},
    {"mulawNoRate", 7, 1, 0, 8, 8000, "MULAW", "N/A", 0},
    {"adpcmNoByteRate", 17, 1, 22050, 4, 11025, "ADPCM", "N/A", 0, 0},
};

class WavInfoTable : public ::testing::TestWithParam<WavInfoCase> {};

TEST_P(WavInfoTable, readsTypeTimeAndMp3Size)
{
    const WavInfoCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(wavtest::writeWav(path, c.formatTag, c.channels, c.sampleRate, c.bits, c.dataBytes, c.byteRate));

    const WavInfo info = readWavInfo(path.toStdString());
    EXPECT_TRUE(info.isWav);
    EXPECT_EQ(info.typeText, c.typeText);
    EXPECT_EQ(info.timeText, c.timeText);
    EXPECT_EQ(info.formatTag, c.formatTag);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, c.sampleRate);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.size, c.dataBytes);
    EXPECT_EQ(estimateMp3Size(wavMp3SourceBytes(info), wavBytesPerSecond(info), 128), c.mp3At128);
    EXPECT_EQ(estimateMp3Size(wavMp3SourceBytes(info), wavBytesPerSecond(info), 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavInfoTable, ::testing::ValuesIn(wavInfoCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(WavInfo, textFileIsUnknownWithItsLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(wavtest::writeText(path, "not a wave file at all\n"));

    const WavInfo info = readWavInfo(path.toStdString());
    EXPECT_FALSE(info.isWav);
    EXPECT_EQ(info.typeText, "Unknown");
    EXPECT_EQ(info.timeText, "N/A");
    EXPECT_EQ(info.size, 23u);
    EXPECT_EQ(info.formatTag, 0u);
    EXPECT_EQ(info.channels, 0u);
    EXPECT_EQ(wavMp3SourceBytes(info), 0u);
}

TEST(WavInfo, missingFileHasSizeZero)
{
    QTemporaryDir dir;
    const WavInfo info = readWavInfo(dir.filePath(QStringLiteral("gone.wav")).toStdString());
    EXPECT_FALSE(info.isWav);
    EXPECT_EQ(info.typeText, "Unknown");
    EXPECT_EQ(info.timeText, "N/A");
    EXPECT_EQ(info.size, 0u);
}

TEST(WavInfo, longAdpcmEstimateTakesTheWholeData)
{
    // The estimate's byte count is the data as it is, however long: no
    // factor that could run past 32 bits.
    const WavInfo info = describeWav(2, 1, 4, 22050, 11155, 0xF0000000u);
    EXPECT_EQ(wavMp3SourceBytes(info), 0xF0000000u);
    EXPECT_EQ(wavBytesPerSecond(info), 11155u);
}

// A pipe, a directory or a device in the list shows as a file that cannot be
// opened, at once: a pipe without a writer must not hold the list up.
TEST(WavInfo, nonRegularFilesShowAsUnreadableWithoutWaiting)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("pipe.wav")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, dir.path().toStdString(), std::string("/dev/null")}) {
        const int code = exitCodeInChild([&] {
            const WavInfo info = readWavInfo(path);
            return !info.isWav && info.typeText == "Unknown" && info.timeText == "N/A" &&
                   info.size == 0 && info.formatTag == 0;
        });
        EXPECT_EQ(code, 0) << path << (code == kChildHung ? ": hung" : ": not shown as unreadable");
    }
}

// ADPCM and IEEE float files as sox writes them, timed against soxi's own
// reading of them.
struct SoxCase {
    const char *name;
    const char *encoding;
    const char *rate;
    const char *channels;
    const char *length; // sox's trim length: seconds, or samples with "s"
    std::uint32_t formatTag;
    const char *timeText;
    std::uint32_t mp3At128; // 0: checked against soxi's duration alone
    const char *typeText = "ADPCM";
    const char *bits = nullptr; // sox's own choice when not given
};

const SoxCase soxCases[] = {
    // 22 blocks of 2036 samples: 1.0157 s, which the reader used to show as 0:04.
    {"msAdpcmOneSecond", "ms-adpcm", "44100", "1", "44792s", 2, "0:01", 16251},
    {"msAdpcmStereoTwoMinutes", "ms-adpcm", "8000", "2", "125.3", 2, "2:05", 0},
    {"imaAdpcmMono", "ima-adpcm", "44100", "1", "3.7", 17, "0:03", 0},
    {"imaAdpcmStereoOneMinute", "ima-adpcm", "22050", "2", "61.5", 17, "1:01", 0},
    {"floatStereo", "floating-point", "44100", "2", "3.5", 3, "0:03", 56000, "Float", "32"},
    {"doubleMono", "floating-point", "48000", "1", "61", 3, "1:01", 976000, "Float", "64"},
};

class SoxFiles : public ::testing::TestWithParam<SoxCase> {};

// The program's standard output, or nothing when it could not run or failed.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST_P(SoxFiles, timeAndMp3SizeFollowTheDuration)
{
    const SoxCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sox.wav"));
    QStringList arguments = {"-r", c.rate, "-n", "-c", c.channels, "-e", c.encoding};
    if (c.bits)
        arguments << "-b" << c.bits;
    ASSERT_TRUE(run(QStringLiteral("sox"), arguments << path << "trim"
                                                     << "0" << c.length))
        << "sox is needed (scripts/setup installs it)";
    bool ok = false;
    const double seconds = run(QStringLiteral("soxi"), {"-D", path}).value_or(QString()).toDouble(&ok);
    ASSERT_TRUE(ok) << "soxi -D gave no duration";

    const WavInfo info = readWavInfo(path.toStdString());
    ASSERT_TRUE(info.isWav);
    EXPECT_EQ(info.formatTag, c.formatTag);
    EXPECT_EQ(info.typeText, c.typeText);
    const auto whole = unsigned(seconds);
    EXPECT_EQ(info.timeText, QString::asprintf("%u:%.2u", whole / 60, whole % 60).toStdString());
    EXPECT_EQ(info.timeText, c.timeText);
    const std::uint32_t mp3 = estimateMp3Size(wavMp3SourceBytes(info), wavBytesPerSecond(info), 128);
    if (c.mp3At128 != 0) {
        EXPECT_EQ(mp3, c.mp3At128);
    }
    // 128 kbit/s are 16000 bytes a second; the header's rounded byte rate and
    // whole blocks keep the estimate within a thousandth of the duration's.
    EXPECT_NEAR(double(mp3), seconds * 16000, seconds * 16);
}

INSTANTIATE_TEST_SUITE_P(Files, SoxFiles, ::testing::ValuesIn(soxCases),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
