#include "accuraterip/checksums.h"

#include "referenceTools.h"
#include "support/discImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using accuraterip::ChecksumAccumulator;
using accuraterip::TrackChecksums;
using accuraterip::TrackPlace;

namespace {

QString hex(const TrackChecksums &sums)
{
    return QString::asprintf("%08x %08x %08x", sums.v1, sums.v2, sums.crc32);
}

// The checksums of pcm fed in blocks of the sizes given, round and round:
// a block may end inside a sample.
TrackChecksums accumulate(const QByteArray &pcm, TrackPlace place, const std::vector<qsizetype> &blocks)
{
    ChecksumAccumulator sums(std::uint64_t(pcm.size() / 4), place);
    qsizetype at = 0;
    for (std::size_t b = 0; at < pcm.size(); b = (b + 1) % blocks.size()) {
        const qsizetype size = std::min(blocks[b], pcm.size() - at);
        sums.add(pcm.constData() + at, std::size_t(size));
        at += size;
    }
    EXPECT_EQ(sums.samples(), std::uint64_t(pcm.size() / 4));
    return sums.result();
}

TrackPlace placeOf(int track, int tracks)
{
    return {track == 1, track == tracks};
}

// Each track of pcm as whipper sees it, as track track of tracks.
QString reference(const QTemporaryDir &dir, const QByteArray &pcm, int track, int tracks)
{
    const QString wav = dir.filePath(QStringLiteral("track%1.wav").arg(track));
    EXPECT_TRUE(artest::writeWav(wav, pcm));
    return artest::runReference(QStringLiteral("whipperChecksums.py"),
                                {wav, QString::number(track), QString::number(tracks)});
}

} // namespace

// The tracks of a disc image, in every place a track can take on a disc,
// against whipper's checksums and zlib's CRC32 of the same audio.
TEST(Checksums, MatchWhipperForEveryPlaceOnADisc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<testimage::Track> disc = testimage::threeTrackDisc();
    for (testimage::Track &track : disc)
        track.noise = true;
    const int tracks = int(disc.size());
    for (int t = 1; t <= tracks; ++t) {
        SCOPED_TRACE(t);
        const QByteArray pcm = testimage::trackBytes(disc, std::size_t(t - 1));
        EXPECT_EQ(hex(accumulate(pcm, placeOf(t, tracks), {65536})), reference(dir, pcm, t, tracks));
    }
    // The only track of a disc is first and last at once.
    const QByteArray only = artest::noise(44100 * 3 + 17, 5);
    EXPECT_EQ(hex(accumulate(only, {true, true}, {4096})), reference(dir, only, 1, 1));
}

// Loud noise uses the whole 32-bit sample, so the products' high halves,
// which only v2 adds, carry weight; blocks of odd sizes split samples.
TEST(Checksums, LoudAudioInBlocksThatSplitSamples)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pcm = artest::noise(588 * 200 + 3, 11);
    const QString expected = reference(dir, pcm, 2, 3);
    for (const std::vector<qsizetype> &blocks :
         std::vector<std::vector<qsizetype>>{{1}, {3, 5, 7}, {4}, {4095, 1}, {pcm.size()}}) {
        SCOPED_TRACE(blocks.front());
        EXPECT_EQ(hex(accumulate(pcm, {false, false}, blocks)), expected);
    }
    EXPECT_EQ(hex(accumulate(pcm, {true, false}, {333})), reference(dir, pcm, 1, 3));
    EXPECT_EQ(hex(accumulate(pcm, {false, true}, {333})), reference(dir, pcm, 3, 3));
}

// The boundaries of the counted window: tracks around the ten frames the
// first and last tracks leave out, down to one shorter than the window.
TEST(Checksums, TracksAroundTheLeftOutFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::size_t samples : {std::size_t(5880), std::size_t(5881), std::size_t(5882), std::size_t(8000)}) {
        SCOPED_TRACE(samples);
        const QByteArray pcm = artest::noise(samples, std::uint32_t(samples));
        EXPECT_EQ(hex(accumulate(pcm, {true, true}, {1000})), reference(dir, pcm, 1, 1));
        EXPECT_EQ(hex(accumulate(pcm, {true, false}, {1000})), reference(dir, pcm, 1, 2));
        EXPECT_EQ(hex(accumulate(pcm, {false, true}, {1000})), reference(dir, pcm, 2, 2));
    }
}

// Check values of CRC-32 everyone quotes.
TEST(Checksums, Crc32CheckValues)
{
    auto crc = [](const char *text) {
        return accuraterip::crc32(0, std::as_bytes(std::span(text, std::strlen(text))));
    };
    EXPECT_EQ(crc(""), 0u);
    EXPECT_EQ(crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Continued over a split.
    const char *text = "123456789";
    const std::uint32_t first = accuraterip::crc32(0, std::as_bytes(std::span(text, 4)));
    EXPECT_EQ(accuraterip::crc32(first, std::as_bytes(std::span(text + 4, 5))), 0xCBF43926u);
}

// Every length and start around the 64- and 16-byte blocks the fast CRC
// folds, against zlib's CRC32 of the same bytes.
TEST(Checksums, Crc32MatchesZlibAroundTheFoldedBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = artest::noise(100, 3);
    const QString path = dir.filePath(QStringLiteral("bytes"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QProcess zlib;
    zlib.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                    QStringLiteral("import sys, zlib\n"
                                                                   "b = open(sys.argv[1], 'rb').read()\n"
                                                                   "for s in range(0, 20):\n"
                                                                   "    for n in range(0, 300):\n"
                                                                   "        print('%08x' % zlib.crc32(b[s:s + n]))\n"),
                                                    path});
    ASSERT_TRUE(zlib.waitForFinished(30000));
    const QStringList expected = QString::fromLatin1(zlib.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 20 * 300);
    QStringList ours;
    for (int s = 0; s < 20; ++s)
        for (int n = 0; n < 300; ++n)
            ours.append(QString::asprintf(
                "%08x", accuraterip::crc32(0, std::as_bytes(std::span(bytes.constData() + s, std::size_t(n))))));
    EXPECT_EQ(ours, expected);
}
