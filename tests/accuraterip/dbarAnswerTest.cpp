/*
 * Checks how the bytes of an AccurateRip answer become pressings, or else one error text. Bodies
 * are spelled out in hex or built by artest::pressingBytes, then read by readDbarAnswer together
 * with the ids asked for and the server's name. The tests cover well-formed answers, refused ones
 * with their exact messages, and a body filled up to the size limit. The expected ids, kIds, are
 * shared by all of them, so a change there must also be made in the hex bytes of the first test.
 */
#include "accuraterip/dbarAnswer.h"

#include "referenceTools.h"

#include <gtest/gtest.h>

using accuraterip::DbarAnswer;
using accuraterip::DiscIds;

namespace {

const DiscIds kIds{2, 0x000061a8, 0x00011171, 0x19010a03};
const QString kServer = QStringLiteral("http://www.accuraterip.com");

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

// The answer for a two-track disc with one pressing, as the server sends
// it: the track count, the three ids, then confidence, checksum and frame
// 450 checksum of each track, little-endian.
//   02 a8610000 71110100 030a0119  0c 78563412 00000000  07 efbeadde 01000000
TEST(DbarAnswer, ReadsPressings)
{
    const DbarAnswer one = accuraterip::readDbarAnswer(
        fromHex("02 a8610000 71110100 030a0119 0c 78563412 00000000 07 efbeadde 01000000"), kIds, kServer);
    // ASSERT rather than EXPECT, here and for the sizes: the lines below index into the vectors,
    // which a failed read leaves empty.
    ASSERT_TRUE(one.ok()) << one.error.toStdString();
    ASSERT_EQ(one.pressings.size(), 1u);
    EXPECT_EQ(one.pressings[0].ids, kIds);
    ASSERT_EQ(one.pressings[0].tracks.size(), 2u);
    EXPECT_EQ(one.pressings[0].tracks[0].confidence, 12);
    // The bytes 78 56 34 12 have the lowest first, so they read as 0x12345678.
    EXPECT_EQ(one.pressings[0].tracks[0].checksum, 0x12345678u);
    EXPECT_EQ(one.pressings[0].tracks[1].confidence, 7);
    EXPECT_EQ(one.pressings[0].tracks[1].checksum, 0xdeadbeefu);
    EXPECT_EQ(one.pressings[0].tracks[1].frame450, 1u);

    // Several pressings one after the other; confidences up to 255.
    const QByteArray three = artest::pressingBytes(kIds, {{200, 1}, {255, 2}}) +
                             artest::pressingBytes(kIds, {{3, 10}, {0, 0}}) +
                             artest::pressingBytes(kIds, {{1, 100}, {1, 200}});
    const DbarAnswer many = accuraterip::readDbarAnswer(three, kIds, kServer);
    ASSERT_TRUE(many.ok()) << many.error.toStdString();
    ASSERT_EQ(many.pressings.size(), 3u);
    // 255 fills the confidence byte; read as a signed char it would come out as -1.
    EXPECT_EQ(many.pressings[0].tracks[1].confidence, 255);
    EXPECT_EQ(many.pressings[1].tracks[0].checksum, 10u);
    EXPECT_EQ(many.pressings[2].tracks[1].checksum, 200u);
}

TEST(DbarAnswer, MalformedForeignAndOversizedAnswersAreErrorsNamingTheServer)
{
    const QByteArray good = artest::pressingBytes(kIds, {{1, 1}, {1, 2}});
    const QString notDbar =
        QStringLiteral("The AccurateRip server %1 sent an answer that is not a dBAR file.").arg(kServer);
    const QString foreign =
        QStringLiteral("The AccurateRip server %1 sent the checksums of another disc.").arg(kServer);
    DiscIds otherId2 = kIds;
    // Flips only the lowest bit, 0x11171 to 0x11170, so a single differing id must be enough to
    // refuse.
    otherId2.id2 ^= 1;
    DiscIds threeTracks = kIds;
    threeTracks.audioTracks = 3;
    struct Case {
        const char *name;
        QByteArray body;
        QString error;
    };
    // A two-track pressing is 13 + 2 * 9 = 31 bytes. The HTML page's first byte, '<', would mean
    // 60 tracks, far more than its length holds, and is expected as notDbar, not foreign.
    const std::vector<Case> cases = {
        {"empty", {}, notDbar},
        {"an HTML page", "<html><body>Not here</body></html>", notDbar},
        {"cut in a header", good + good.left(7), notDbar},
        {"cut in a track", good.left(good.size() - 1), notDbar},
        {"a track count of zero", QByteArray(13, '\0'), notDbar},
        {"another disc's ids", artest::pressingBytes(otherId2, {{1, 1}, {1, 2}}), foreign},
        {"a second pressing of another disc", good + artest::pressingBytes(otherId2, {{1, 1}, {1, 2}}), foreign},
        {"another track count", artest::pressingBytes(threeTracks, {{1, 1}, {1, 2}, {1, 3}}), foreign},
        {"oversized", QByteArray(accuraterip::kMaxAnswerBytes + 1, '\x02'),
         QStringLiteral("The AccurateRip server %1 sent an answer larger than 524288 bytes.").arg(kServer)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DbarAnswer answer = accuraterip::readDbarAnswer(c.body, kIds, kServer);
        EXPECT_FALSE(answer.ok());
        EXPECT_EQ(answer.error, c.error);
        // Holds even where a whole good pressing comes before the bad part: nothing read so far is
        // handed out.
        EXPECT_TRUE(answer.pressings.empty());
    }
}

// As many pressings as fit the bound are read.
TEST(DbarAnswer, AnswerAtTheBound)
{
    const QByteArray pressing = artest::pressingBytes(kIds, {{1, 1}, {1, 2}});
    QByteArray body;
    // With 31-byte pressings and a bound of 524288, this stops at 16912 pressings, 524272 bytes.
    while (body.size() + pressing.size() <= accuraterip::kMaxAnswerBytes)
        body += pressing;
    const DbarAnswer answer = accuraterip::readDbarAnswer(body, kIds, kServer);
    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    EXPECT_EQ(qsizetype(answer.pressings.size()), body.size() / pressing.size());
}
