// ReplayGain values written into files the real encoders made, read back by
// mutagen: the fields the taggers of the field write, the audio untouched,
// every other tag kept.

#include "retagFixture.h"

#include "tags/replayGainTags.h"

#include <gtest/gtest.h>

using namespace retagtest;

namespace {

class ReplayGainTagsTest : public ::testing::TestWithParam<Format> {};

const ReplayGainTags kTrackOnly{{"-6.52 dB", "0.988525", -2585}, std::nullopt};
const ReplayGainTags kWithAlbum{{"-6.52 dB", "0.988525", -2585}, GainTags{"-7.10 dB", "1.022216", -3133}};

TEST_P(ReplayGainTagsTest, WritesTheFieldsOfTheField)
{
    const Format &format = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Values of an earlier scan in other spellings, which must go.
    const QString path =
        makeFile(dir, format,
                 {QStringLiteral("replaygain_track_gain=+1.00 dB"),
                  QStringLiteral("REPLAYGAIN_REFERENCE_LOUDNESS=89.0 dB"), QStringLiteral("R128_ALBUM_GAIN=77")});
    ASSERT_FALSE(path.isEmpty());
    const QByteArray audio = audioOf(format, path, dir);
    const QByteArray id3v1 = readAll(path).right(128);

    for (const ReplayGainTags &tags : {kTrackOnly, kWithAlbum, kTrackOnly, kWithAlbum}) {
        const TagWriteResult result = writeReplayGainTags(path.toStdString(), format.format, tags);
        ASSERT_TRUE(result.ok) << result.error;
        Fields fields = mutagenFields(format, path);
        Fields expected;
        if (format.format == AudioFormat::opus) {
            expected["R128_TRACK_GAIN"] = {"-2585"};
            if (tags.album)
                expected["R128_ALBUM_GAIN"] = {"-3133"};
        } else {
            // An R128 field is none of ours outside Opus files: it stays.
            if (format.format != AudioFormat::mp3)
                expected["R128_ALBUM_GAIN"] = {"77"};
            expected[keyOf(format, "REPLAYGAIN_TRACK_GAIN")] = {"-6.52 dB"};
            expected[keyOf(format, "REPLAYGAIN_TRACK_PEAK")] = {"0.988525"};
            if (tags.album) {
                expected[keyOf(format, "REPLAYGAIN_ALBUM_GAIN")] = {"-7.10 dB"};
                expected[keyOf(format, "REPLAYGAIN_ALBUM_PEAK")] = {"1.022216"};
            }
        }
        // The program's own tags and the encoder's stay.
        if (format.format == AudioFormat::mp3) {
            EXPECT_EQ(fields["TPE1"], std::vector<std::string>{"Artist Ä"});
            EXPECT_EQ(fields["TRCK"], std::vector<std::string>{"3"});
            EXPECT_EQ(readAll(path).right(128), id3v1);
            EXPECT_TRUE(id3v1.startsWith("TAG"));
            EXPECT_TRUE(id3v1.contains("Own title"));
        } else {
            EXPECT_EQ(fields["ORGANIZATION"], std::vector<std::string>{"Own label"});
            EXPECT_EQ(fields["ARTIST"], std::vector<std::string>{"Artist Ä"});
            EXPECT_EQ(fields["TRACKNUMBER"], std::vector<std::string>{"3"});
        }
        Fields gains;
        for (const auto &[key, values] : fields) {
            const QString upper = QString::fromStdString(key).toUpper();
            if (upper.contains(QLatin1String("REPLAYGAIN")) || upper.startsWith(QLatin1String("R128_")))
                gains[key] = values;
        }
        EXPECT_EQ(gains, expected) << "album values: " << tags.album.has_value();
    }
    EXPECT_EQ(audioOf(format, path, dir), audio);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReplayGainTagsTest, ::testing::ValuesIn(kFormats),
                         [](const auto &row) { return std::string(row.param.name); });

// The CRC of an Ogg page: polynomial 0x04C11DB7, not reflected, starting at 0,
// over the page with its CRC field zero.
std::uint32_t oggCrc(const QByteArray &page)
{
    std::uint32_t crc = 0;
    for (const char byte : page) {
        crc ^= std::uint32_t(std::uint8_t(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// An Opus file whose header already turns it up or down: the R128 gains are
// what comes on top of that (RFC 7845, 5.2.1).
TEST(ReplayGainTagsOpusTest, GainsComeOnTopOfTheOutputGain)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, kFormats[3]);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(opusOutputGain(path.toStdString()), std::int16_t(0));

    // Give the identification header an output gain of +3 dB (768) and
    // mend the first page's CRC.
    QByteArray bytes = readAll(path);
    const int head = 27 + std::uint8_t(bytes[26]);
    const qsizetype pageEnd = head + std::uint8_t(bytes[27]);
    ASSERT_EQ(bytes.mid(head, 8), "OpusHead");
    bytes[head + 16] = char(0x00);
    bytes[head + 17] = char(0x03);
    QByteArray page = bytes.left(pageEnd);
    page.replace(22, 4, QByteArray(4, '\0'));
    const std::uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = char((crc >> (8 * i)) & 0xFF);
    ASSERT_TRUE(wavtest::writeText(path, bytes));
    EXPECT_EQ(opusOutputGain(path.toStdString()), std::int16_t(768));

    ASSERT_TRUE(writeReplayGainTags(path.toStdString(), AudioFormat::opus, kWithAlbum).ok);
    Fields fields = mutagenFields(kFormats[3], path);
    EXPECT_EQ(fields["R128_TRACK_GAIN"], std::vector<std::string>{"-3353"});
    EXPECT_EQ(fields["R128_ALBUM_GAIN"], std::vector<std::string>{"-3901"});
    EXPECT_EQ(opusOutputGain(path.toStdString()), std::int16_t(768));
    // Still a sound Ogg stream.
    QByteArray ignored;
    EXPECT_TRUE(run(QStringLiteral("opusinfo"), {path}, &ignored));

    EXPECT_FALSE(opusOutputGain(dir.filePath(QStringLiteral("in.wav")).toStdString()));
    EXPECT_FALSE(opusOutputGain(dir.filePath(QStringLiteral("missing.opus")).toStdString()));
}

TEST(ReplayGainTagsErrorTest, FilesThatAreNotOfTheFormat)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.mp3"));
    ASSERT_TRUE(wavtest::writeText(text, QByteArray(4000, 'x')));
    for (const Format &format : kFormats) {
        const TagWriteResult result = writeReplayGainTags(text.toStdString(), format.format, kWithAlbum);
        EXPECT_FALSE(result.ok) << format.name;
        EXPECT_NE(result.error.find("Could not write the tags to " + text.toStdString()), std::string::npos)
            << result.error;
    }
    EXPECT_EQ(readAll(text), QByteArray(4000, 'x'));
}

} // namespace
