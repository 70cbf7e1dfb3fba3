// "Eject when done": the drive's tray opens once, at the end of a run that
// grabbed its tracks without an error, and never otherwise.

#include "run/runFixture.h"

using namespace runtest;

namespace {

struct EjectCase {
    const char *name;
    bool option;          // "Eject when done"
    bool tracks;          // the run grabs two tracks
    bool wavFile;         // the run encodes a WAV-list file
    const char *failGrab; // FAKE_GRAB_FAIL_TRACK: the track whose grab fails; "" for none
    bool ejected;
};

class EjectWhenDone : public RunFixture, public ::testing::WithParamInterface<EjectCase> {};

TEST_P(EjectWhenDone, OpensTheTrayOnlyAfterAGoodGrab)
{
    const EjectCase &c = GetParam();
    startProgram();
    settings_.ejectWhenDone = c.option;
    if (c.tracks) {
        addTrack(1, QStringLiteral("01 One"), true, "One");
        addTrack(2, QStringLiteral("02 Two"), true, "Two");
    }
    if (c.wavFile)
        addWavFile(QStringLiteral("side.wav"));
    if (*c.failGrab)
        qputenv("FAKE_GRAB_FAIL_TRACK", c.failGrab);
    convert();
    EXPECT_EQ(lists_.ejected, c.ejected ? std::vector<std::string>{"/dev/fakecd"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EjectWhenDone,
    ::testing::Values(EjectCase{"GoodGrab", true, true, false, "", true},
                      EjectCase{"GoodGrabAfterTheWavList", true, true, true, "", true},
                      EjectCase{"OptionOff", false, true, false, "", false},
                      EjectCase{"NothingGrabbed", true, false, true, "", false},
                      EjectCase{"FailedGrab", true, true, false, "2", false}),
    [](const auto &row) { return std::string(row.param.name); });

// A selected data track is skipped with its notice and counts as no
// failure: the audio tracks were ripped, and the tray opens.
TEST_F(RunFixture, EjectWhenDoneAlsoAfterASkippedDataTrack)
{
    startProgram();
    settings_.ejectWhenDone = true;
    addTrack(1, QStringLiteral("01 One"), true, "One");
    RunLists::Track data;
    data.record = makeDataTrackRecord(2, 352800, 2);
    data.fileName = "02 Data";
    data.selected = true;
    lists_.tracks.push_back(data);
    convert();
    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("Track 2 is a data track and is skipped.")});
    EXPECT_EQ(lists_.ejected.size(), 1u);
}

// Stop ends the run early: the tray stays shut.
TEST_F(RunFixture, EjectWhenDoneNotAfterStop)
{
    startProgram();
    settings_.ejectWhenDone = true;
    qputenv("FAKE_GRAB_SLEEP", "30");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return job_->programsRunning(); }, 10000));
    stop();
    waitForEnd();
    EXPECT_TRUE(lists_.ejected.empty());
}

} // namespace
