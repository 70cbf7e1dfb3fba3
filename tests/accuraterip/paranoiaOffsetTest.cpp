// A grab by the real cd-paranoia of a disc image, judged against the
// checksums whipper computes of the exact tracks: with the wrong offset
// correction the rip does not match, the offset search names the
// correction that would, and with that correction it matches.
#include "accuraterip/checksums.h"
#include "accuraterip/offsetSearch.h"
#include "accuraterip/verdict.h"

#include "referenceTools.h"
#include "support/discImage.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const accuraterip::DiscIds kIds{3, 1, 2, 3};

// cd-paranoia's WAV of span read with an offset correction, without its
// 44-byte header.
QByteArray grab(const QString &cue, const QString &span, int offset, const QString &wav)
{
    QProcess paranoia;
    paranoia.start(QStringLiteral("cd-paranoia"), {QStringLiteral("-d"), cue, QStringLiteral("-O"),
                                                   QString::number(offset), QStringLiteral("-w"), span, wav});
    EXPECT_TRUE(paranoia.waitForFinished(60000));
    EXPECT_EQ(paranoia.exitCode(), 0) << paranoia.readAllStandardError().toStdString();
    QFile file(wav);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.mid(36, 4), "data");
    return bytes.mid(44);
}

accuraterip::TrackChecksums checksumsOf(const QByteArray &pcm, accuraterip::TrackPlace place)
{
    accuraterip::ChecksumAccumulator sums(std::uint64_t(pcm.size() / 4), place);
    sums.add(pcm.constData(), std::size_t(pcm.size()));
    return sums.result();
}

} // namespace

TEST(ParanoiaOffset, MatchesOnlyWithTheOffsetTheSearchNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<testimage::Track> disc = {
        {300, false, false, true}, {450, false, false, true}, {400, false, false, true}};
    const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), disc);
    ASSERT_FALSE(cue.isEmpty());

    // The database: whipper's checksums of the exact track 2.
    const QString exactWav = dir.filePath(QStringLiteral("exact.wav"));
    ASSERT_TRUE(artest::writeWav(exactWav, testimage::trackBytes(disc, 1)));
    const QStringList reference = artest::runReference(QStringLiteral("whipperChecksums.py"),
                                                       {exactWav, QStringLiteral("2"), QStringLiteral("3")})
                                      .split(QLatin1Char(' '));
    ASSERT_EQ(reference.size(), 3);
    const QByteArray body = artest::pressingBytes(kIds, {{7, 11}, {7, reference[0].toUInt(nullptr, 16)}, {7, 33}}) +
                            artest::pressingBytes(kIds, {{9, 12}, {9, reference[1].toUInt(nullptr, 16)}, {9, 34}});
    const accuraterip::DbarAnswer answer = accuraterip::readDbarAnswer(body, kIds, QStringLiteral("loopback"));
    ASSERT_TRUE(answer.ok());

    // Grabbed with a correction of 30 samples too many: no match.
    const int wrong = 30;
    const QByteArray shifted = grab(cue, QStringLiteral("2"), wrong, dir.filePath(QStringLiteral("shifted.wav")));
    ASSERT_EQ(shifted.size(), 450 * testimage::kBytesPerFrame);
    EXPECT_EQ(accuraterip::verdictText(accuraterip::trackVerdict(&answer, 1, checksumsOf(shifted, {}))),
              "Not accurate: database has 2 pressings, none match");

    // The whole disc read with the same correction gives the samples around
    // track 2; the search names the change that would match.
    const QByteArray whole = grab(cue, QStringLiteral("1-3"), wrong, dir.filePath(QStringLiteral("whole.wav")));
    std::vector<std::uint32_t> samples(std::size_t(whole.size() / 4));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<std::uint32_t>(whole.constData() + 4 * i);
    const accuraterip::TrackSamples around{
        samples, 300 * accuraterip::kSamplesPerFrame, 450 * accuraterip::kSamplesPerFrame, {}};
    const std::vector<accuraterip::OffsetMatch> matches = accuraterip::matchingOffsets(around, answer, 1);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].offset, -wrong);
    EXPECT_EQ(matches[0].confidence, 7);

    // Grabbed with the corrected offset: accurate, v2 first.
    const QByteArray corrected =
        grab(cue, QStringLiteral("2"), wrong + matches[0].offset, dir.filePath(QStringLiteral("corrected.wav")));
    const accuraterip::TrackChecksums sums = checksumsOf(corrected, {});
    EXPECT_EQ(QString::asprintf("%08x %08x", sums.v1, sums.v2), reference[0] + ' ' + reference[1]);
    EXPECT_EQ(accuraterip::verdictText(accuraterip::trackVerdict(&answer, 1, sums)), "Accurate (confidence 9)");
}
