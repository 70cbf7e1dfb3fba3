#include "tools/progressTally.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMinute = 10584000; // bytes of a minute of CD audio

TEST(ProgressTally, CountsFilesBytesAndTimeLeft)
{
    ProgressTally tally;
    // Two WAV-list files of one and three minutes, then a CD track of two.
    tally.begin({{kMinute, 1}, {3 * kMinute, 1}, {2 * kMinute, 2}}, 1000);
    EXPECT_EQ(tally.files(), 3);
    EXPECT_EQ(tally.filesDone(), 0);
    EXPECT_EQ(tally.bytes(), 6 * kMinute);
    EXPECT_EQ(tally.permille(), 0);
    EXPECT_EQ(tally.remainingMs(1000), std::nullopt) << "nothing done, nothing to tell";
    EXPECT_EQ(tally.text(1000), "0 of 3 files, 0 of 64 MB, 0:00 elapsed");

    tally.finish(0);
    tally.setStep(1, 0, 50); // half of three minutes
    EXPECT_EQ(tally.filesDone(), 1);
    EXPECT_EQ(tally.bytesDone(), kMinute * 5 / 2);
    EXPECT_EQ(tally.permille(), 416);
    // 10 s for 2.5 of 6 minutes: 14 s left.
    EXPECT_EQ(tally.remainingMs(11000), 14000);
    EXPECT_EQ(tally.text(11000), "1 of 3 files, 26 of 64 MB, 0:10 elapsed, 0:14 left");

    // The track: its grab is its first half, its encode its second.
    tally.setStep(2, 0, 100);
    EXPECT_EQ(tally.bytesDone(), kMinute * 7 / 2);
    tally.setStep(2, 1, 50);
    EXPECT_EQ(tally.bytesDone(), kMinute * 4);
    tally.setStep(2, 0, 10); // a late word of an earlier step takes nothing back
    EXPECT_EQ(tally.bytesDone(), kMinute * 4);

    tally.finish(1);
    tally.finish(2);
    tally.finish(7); // no such file
    EXPECT_EQ(tally.filesDone(), 3);
    EXPECT_EQ(tally.permille(), 1000);
    tally.end(3724000);
    EXPECT_EQ(tally.elapsedMs(9000000), 3723000) << "the clock stops at the end";
    EXPECT_EQ(tally.text(9000000), "3 of 3 files, 64 of 64 MB, 1:02:03 elapsed");
}

// A file that was stopped, failed or skipped is done with but not made: the
// bar counts neither it nor what of it was done before.
TEST(ProgressTally, FilesNotMadeCountNothing)
{
    ProgressTally tally;
    tally.begin({{kMinute, 1}, {kMinute, 2}, {2 * kMinute, 1}, {kMinute, 1}}, 0);
    tally.finish(0);
    tally.setStep(1, 1, 50); // grabbed, half encoded: then stopped
    tally.setStep(2, 0, 30);
    EXPECT_EQ(tally.bytesDone(), kMinute + kMinute * 3 / 4 + kMinute * 6 / 10);
    tally.drop(1);
    tally.drop(2);
    tally.setStep(2, 0, 90); // a late word of the stopped file
    EXPECT_EQ(tally.filesDone(), 1);
    EXPECT_EQ(tally.bytesDone(), kMinute);
    EXPECT_EQ(tally.text(0), "1 of 4 files, 11 of 53 MB, 0:00 elapsed, 0:00 left");
    tally.finish(3);
    EXPECT_EQ(tally.text(0), "2 of 4 files, 21 of 53 MB, 0:00 elapsed, 0:00 left");
}

TEST(ProgressTally, FilesWithoutBytesCountByNumber)
{
    ProgressTally tally;
    tally.begin({{0, 1}, {0, 2}}, 0);
    tally.finish(0);
    EXPECT_EQ(tally.permille(), 500);
    tally.setStep(1, 1, 0);
    EXPECT_EQ(tally.permille(), 750);
    ProgressTally empty;
    empty.begin({}, 0);
    EXPECT_EQ(empty.permille(), 0);
    EXPECT_EQ(empty.text(0), "0 of 0 files, 0 of 0 MB, 0:00 elapsed");
}

TEST(ProgressTally, DurationTexts)
{
    const struct {
        std::int64_t ms;
        const char *text;
    } cases[] = {{0, "0:00"},     {499, "0:00"},      {500, "0:01"},        {59499, "0:59"},
                 {60000, "1:00"}, {3599000, "59:59"}, {3600000, "1:00:00"}, {-5, "0:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(durationText(c.ms), c.text) << c.ms;
}

} // namespace
