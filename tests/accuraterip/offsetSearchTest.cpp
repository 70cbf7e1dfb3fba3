#include "accuraterip/offsetSearch.h"

#include "referenceTools.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using accuraterip::OffsetMatch;
using accuraterip::TrackSamples;

namespace {

// A disc of three tracks of loud noise, each a few seconds long.
struct Disc {
    std::vector<QByteArray> tracks;
    std::vector<std::uint32_t> samples; // all of them, one after the other
    std::vector<std::size_t> starts;

    Disc()
    {
        for (const std::size_t length : {44100u * 2 + 100u, 44100u * 3 + 7u, 44100u * 2 + 588u}) {
            tracks.push_back(artest::noise(length, std::uint32_t(length)));
            starts.push_back(samples.size());
            const auto *bytes = reinterpret_cast<const uchar *>(tracks.back().constData());
            for (std::size_t i = 0; i < length; ++i)
                samples.push_back(qFromLittleEndian<std::uint32_t>(bytes + 4 * i));
        }
    }
};

// whipper's v1 checksum of track t (1-based) of the disc, read exactly.
std::uint32_t referenceV1(const Disc &disc, int t)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("track.wav"));
    EXPECT_TRUE(artest::writeWav(wav, disc.tracks[std::size_t(t - 1)]));
    const QString sums = artest::runReference(QStringLiteral("whipperChecksums.py"),
                                              {wav, QString::number(t), QString::number(int(disc.tracks.size()))});
    return sums.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 16);
}

} // namespace

// A drive that reads shift samples late gives the track from start + shift;
// the database's checksum (whipper's of the exact track) matches only at
// -shift, within the search range and not beyond it.
TEST(OffsetSearch, FindsTheOffsetAtWhichTheDatabaseMatches)
{
    const Disc disc;
    for (const int t : {2, 3}) {
        const std::uint32_t exact = referenceV1(disc, t);
        const QByteArray body = artest::pressingBytes(
            {3, 1, 2, 3}, {{9, t == 1 ? exact : 1}, {9, t == 2 ? exact : 2}, {9, t == 3 ? exact : 3}});
        const accuraterip::DbarAnswer answer = accuraterip::readDbarAnswer(body, {3, 1, 2, 3}, QStringLiteral("s"));
        ASSERT_TRUE(answer.ok());
        for (const int shift : {0, 6, -48, 667, -1234, 2940, -2940}) {
            SCOPED_TRACE(testing::Message() << "track " << t << " read " << shift << " samples late");
            const TrackSamples read{disc.samples,
                                    std::size_t(std::int64_t(disc.starts[std::size_t(t - 1)]) + shift),
                                    std::size_t(disc.tracks[std::size_t(t - 1)].size() / 4),
                                    {false, t == 3}};
            EXPECT_EQ(accuraterip::shiftedChecksum(read, -shift), exact);
            EXPECT_EQ(accuraterip::matchingOffsets(read, answer, t - 1),
                      (std::vector<OffsetMatch>{{-shift, 9, exact}}));
        }
        // Beyond the range nothing matches.
        const TrackSamples far{disc.samples,
                               disc.starts[std::size_t(t - 1)] + 2941,
                               std::size_t(disc.tracks[std::size_t(t - 1)].size() / 4),
                               {false, t == 3}};
        EXPECT_TRUE(accuraterip::matchingOffsets(far, answer, t - 1).empty());
        EXPECT_EQ(accuraterip::matchingOffsets(far, answer, t - 1, 3000),
                  (std::vector<OffsetMatch>{{-2941, 9, exact}}));
    }
}

// The first track counts from its 2,940th sample; read early, samples
// before the disc's start count as silence.
TEST(OffsetSearch, FirstTrackReadEarly)
{
    const Disc disc;
    const std::uint32_t exact = referenceV1(disc, 1);
    const QByteArray body = artest::pressingBytes({3, 1, 2, 3}, {{4, exact}, {1, 2}, {1, 3}});
    const accuraterip::DbarAnswer answer = accuraterip::readDbarAnswer(body, {3, 1, 2, 3}, QStringLiteral("s"));
    ASSERT_TRUE(answer.ok());
    // The read began 30 samples late: its first 30 samples are the disc's
    // samples 30 onwards.
    const std::span<const std::uint32_t> late(disc.samples.data() + 30, disc.samples.size() - 30);
    const TrackSamples read{late, 0, std::size_t(disc.tracks[0].size() / 4), {true, false}};
    EXPECT_EQ(accuraterip::matchingOffsets(read, answer, 0), (std::vector<OffsetMatch>{{-30, 4, exact}}));
}
