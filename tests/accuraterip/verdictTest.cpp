/*
 * Judges a rip's checksums against database answers held in memory and compares the texts a user
 * would read. The pressings are written as dBAR bytes and go through the real reader before the
 * verdict is taken, so a change in either step can show up here. The last test covers only the
 * wording of the disc's summary.
 */
#include "accuraterip/verdict.h"

#include "referenceTools.h"

#include <gtest/gtest.h>

using accuraterip::DbarAnswer;
using accuraterip::TrackVerdict;

namespace {

// The leading 2 agrees with the two tracks that each pressing below lists.
const accuraterip::DiscIds kIds{2, 1, 2, 3};

// Joins the pressings without a separator, as a dBAR file holds them one after another.
DbarAnswer answerOf(const std::vector<std::vector<artest::Entry>> &pressings)
{
    QByteArray body;
    for (const auto &tracks : pressings)
        body += artest::pressingBytes(kIds, tracks);
    return accuraterip::readDbarAnswer(body, kIds, QStringLiteral("server"));
}

} // namespace

TEST(Verdict, PerTrackTexts)
{
    // A pressing of v2 checksums and one of v1 checksums of the same
    // pressing, as the database keeps them, and a second pressing.
    const DbarAnswer answer =
        answerOf({{{12, 0x2222}, {5, 0xAAAA}}, {{3, 0x1111}, {2, 0xBBBB}}, {{4, 0x9999}, {0, 0}}});
    // The cases below keep a pointer to this answer, so stop here if it could not be read.
    ASSERT_TRUE(answer.ok());
    struct Case {
        const char *name;
        const DbarAnswer *answer;
        int index;
        accuraterip::TrackChecksums sums;
        QString text;
    };
    // A pressing is present, but both its entries have confidence 0, which counts as not holding
    // the track.
    const DbarAnswer none = answerOf({{{0, 0}, {0, 0}}});
    // In the second case v2 0x3333 is in no pressing, so v1 0x1111 decides and gives the 3 of the
    // second pressing. For index 1 the checksum 0 equals the third pressing's entry, yet its
    // confidence of 0 keeps it from matching, while that pressing still counts among the 3.
    const std::vector<Case> cases = {
        {"v2 matches", &answer, 0, {0x1111, 0x2222, 0}, "Accurate (confidence 12)"},
        {"only v1 matches", &answer, 0, {0x1111, 0x3333, 0}, "Accurate (confidence 3, v1)"},
        {"two entries of one checksum add up", &answer, 0, {0, 0x9999, 0}, "Accurate (confidence 4)"},
        {"nothing matches", &answer, 1, {0x1111, 0x2222, 0}, "Not accurate: database has 3 pressings, none match"},
        {"a checksum of confidence 0 is no match",
         &answer,
         1,
         {0, 0, 0},
         "Not accurate: database has 3 pressings, none match"},
        {"the disc is unknown", nullptr, 0, {}, "Not in the database"},
        {"no pressing holds the track", &none, 1, {}, "Not in the database"},
        {"a track past the disc's", &answer, 5, {}, "Not in the database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accuraterip::verdictText(accuraterip::trackVerdict(c.answer, c.index, c.sums)), c.text);
    }
    // A v1 match alone is enough to be accurate. The same 0x1111 fails for the next track, because
    // only entries at the track's own index are compared.
    EXPECT_TRUE(accuraterip::trackVerdict(&answer, 0, {0x1111, 0, 0}).accurate());
    EXPECT_FALSE(accuraterip::trackVerdict(&answer, 1, {0x1111, 0, 0}).accurate());
}

TEST(Verdict, DiscSummary)
{
    EXPECT_EQ(accuraterip::discSummary(10, 10), "10 of 10 tracks accurately ripped.");
    EXPECT_EQ(accuraterip::discSummary(0, 3), "0 of 3 tracks accurately ripped.");
}
