#include "run/runFixture.h"

#include <algorithm>
#include <sys/resource.h>

using namespace runtest;

namespace {

// The tag at the end of a file: "TAG", title, artist, album, year, comment, genre.
QByteArray tagOf(const QByteArray &file)
{
    return file.size() >= 128 ? file.right(128) : QByteArray();
}

QByteArray field(const char *text, int width)
{
    QByteArray bytes(text);
    bytes.append(QByteArray(width - int(bytes.size()), ' '));
    return bytes;
}

void expectTrackTag(const QByteArray &mp3, const char *title)
{
    const QByteArray tag = tagOf(mp3);
    ASSERT_EQ(tag.left(3), QByteArray("TAG"));
    EXPECT_EQ(tag.mid(3, 30), field(title, 30));
    EXPECT_EQ(tag.mid(33, 30), field("Test Artist", 30));
    EXPECT_EQ(tag.mid(63, 30), field("Test Album", 30));
    EXPECT_EQ(tag.mid(93, 4), QByteArray("2026"));
    EXPECT_EQ(tag.mid(97, 30), field("made by the run test", 30));
    EXPECT_EQ(quint8(tag.at(127)), 17); // "rock"
}

// No two programs of the log overlap.
void expectOneProgramAtATime(const std::vector<Span> &spans)
{
    for (std::size_t i = 1; i < spans.size(); ++i) {
        ASSERT_GE(spans[i - 1].end, 0) << spans[i - 1].tool << " " << spans[i - 1].subject;
        EXPECT_GE(spans[i].start, spans[i - 1].end) << spans[i].tool << " " << spans[i].subject << " started while "
                                                    << spans[i - 1].tool << " " << spans[i - 1].subject << " ran";
    }
}

class ConversionRun : public RunFixture {};

TEST_F(ConversionRun, NothingToDoEndsAtOnce)
{
    startProgram();
    addTrack(1, QStringLiteral("01 Unselected"), false);
    convert();
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_GE(finishedCount_, 1);
}

TEST_F(ConversionRun, EncodesTheWavListFirstThenGrabsAndEncodesEachSelectedTrack)
{
    startProgram();
    const QString first = addWavFile(QStringLiteral("b side.wav"));
    const QString second = addWavFile(QStringLiteral("a.take2.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), false, "Two");
    addTrack(3, QStringLiteral("03 $Three; `x`"), true, "Three");
    const auto before = untouchable();

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 6u);
    const std::string temp = tempDir().toStdString() + "/";
    EXPECT_EQ(programs[0].tool, "encode");
    EXPECT_EQ(programs[0].subject, first.toStdString());
    EXPECT_EQ(programs[1].subject, second.toStdString());
    EXPECT_EQ(programs[2].tool, "grab");
    EXPECT_EQ(programs[2].subject, "1");
    EXPECT_EQ(programs[3].tool, "encode");
    EXPECT_EQ(programs[3].subject, temp + "01 One.wav");
    EXPECT_EQ(programs[4].subject, "3");
    EXPECT_EQ(programs[5].subject, temp + "03 $Three; `x`.wav");
    expectOneProgramAtATime(programs);

    // The whole drive text, trimmed; the track without leading zeros; the
    // grabber's output piece in the temporary directory.
    EXPECT_EQ(programs[2].arguments, "1 /dev/fakecd -t 1 -o " + temp + "Track");
    // Input, output (a name of the encode's own until it has ended well), the
    // bitrate of the box (128) and the low quality option.
    EXPECT_EQ(programs[0].arguments, first.toStdString() + "|" + mp3Dir().toStdString() + "/b side.mp3.part|" +
                                         first.toStdString() + " -o " + mp3Dir().toStdString() +
                                         "/b side.mp3.part -b 128 -lq");

    // WAV-list MP3s get no tag, track MP3s get theirs; no grabbed WAV stays.
    const QString mp3 = mp3Dir() + QLatin1Char('/');
    EXPECT_EQ(readFile(mp3 + QStringLiteral("b side.mp3")), readFile(first));
    EXPECT_EQ(readFile(mp3 + QStringLiteral("a.take2.mp3")), readFile(second));
    const QByteArray one = readFile(mp3 + QStringLiteral("01 One.mp3"));
    EXPECT_EQ(one.left(4), QByteArray("RIFF"));
    EXPECT_EQ(one.size(), 4 + 128);
    expectTrackTag(one, "One");
    expectTrackTag(readFile(mp3 + QStringLiteral("03 $Three; `x`.mp3")), "Three");
    EXPECT_EQ(dirEntries(mp3Dir()).size(), 4);
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(untouchable(), before);

    // Without remove-after-encoding the lists stay as they were.
    EXPECT_EQ(lists_.wavFiles.size(), 2u);
    EXPECT_EQ(lists_.selectedCount(), 2u);
}

TEST_F(ConversionRun, RemoveAfterEncodingEmptiesTheWavListAndDeselectsTheTracks)
{
    startProgram();
    setRemoveAfterEncoding(true);
    const QString path = addWavFile(QStringLiteral("keep me.wav"));
    addTrack(4, QStringLiteral("04 Four"), true, "Four");
    addTrack(5, QStringLiteral("05 Five"), true, "Five");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_TRUE(lists_.wavFiles.empty());
    EXPECT_TRUE(QFile::exists(path)) << "a WAV-list file is never deleted";
    EXPECT_EQ(lists_.tracks.size(), 2u);
    EXPECT_EQ(lists_.selectedCount(), 0u);
    EXPECT_EQ(dirEntries(mp3Dir()).size(), 3);
}

TEST_F(ConversionRun, ATrackWhoseRecordLeftTheListIsSkipped)
{
    startProgram();
    qputenv("FAKE_GRAB_SLEEP", "0.3");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");

    pressConvert();
    lists_.removeTrack(2); // while track 1 is being grabbed
    waitForEnd();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 4u);
    EXPECT_EQ(programs[0].subject, "1");
    EXPECT_EQ(programs[2].subject, "3");
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3"), QStringLiteral("03 Three.mp3")}));
}

// Super grab: grab n+1 runs beside encode n, and at most one grabbed WAV
// waits for the encoder, whichever of the two is faster.
struct Timing {
    const char *grab;
    const char *encode;
};

class SuperGrab : public RunFixture, public ::testing::WithParamInterface<Timing> {};

TEST_P(SuperGrab, OverlapsGrabAndEncodeWithAtMostOneWavWaiting)
{
    startProgram();
    setSuperGrab(true);
    qputenv("FAKE_GRAB_SLEEP", GetParam().grab);
    qputenv("FAKE_ENCODE_SLEEP", GetParam().encode);
    constexpr int kTracks = 4;
    for (int n = 1; n <= kTracks; ++n)
        addTrack(std::uint32_t(n), QStringLiteral("%1 Track").arg(n, 2, 10, QLatin1Char('0')), true, "T");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    std::vector<Span> grabs, encodes;
    for (const Span &span : spans())
        (span.tool == "grab" ? grabs : encodes).push_back(span);
    ASSERT_EQ(grabs.size(), std::size_t(kTracks));
    ASSERT_EQ(encodes.size(), std::size_t(kTracks));
    expectOneProgramAtATime(grabs);
    expectOneProgramAtATime(encodes);
    for (int k = 0; k < kTracks; ++k) {
        EXPECT_GE(encodes[k].start, grabs[k].end) << "encode " << k + 1 << " before its grab ended";
        if (k + 1 < kTracks) {
            // Grab k+2 starts while encode k+1 runs ...
            EXPECT_LT(grabs[k + 1].start, encodes[k].end) << "grab " << k + 2 << " does not overlap encode " << k + 1;
            // ... and not before WAV k+1 has gone to the encoder: the next
            // grabbed WAV never waits beside another.
            EXPECT_GT(grabs[k + 1].end, encodes[k].start) << "two WAVs waiting at once";
        }
    }
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
    EXPECT_EQ(dirEntries(mp3Dir()).size(), kTracks);
}

INSTANTIATE_TEST_SUITE_P(Timings, SuperGrab,
                         ::testing::Values(Timing{"0.2", "0.3"}, // the WAV waits for the encoder
                                           Timing{"0.3", "0.1"}  // the encoder waits for the grabber
                                           ));

// What Convert hands over reaches the tools' command lines.
struct SnapshotCase {
    int bitrate;
    bool highQuality;
    const char *encoderOptions;
    const char *grabberOptions;
    const char *encodeTail; // after the input and output names
    const char *grabTail;   // after the output piece
};

class Snapshot : public RunFixture, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(Snapshot, ReachesTheCommandLines)
{
    const SnapshotCase &c = GetParam();
    startProgram();
    settings_.bitrate = c.bitrate;
    settings_.highQuality = c.highQuality;
    settings_.encoderOptions = c.encoderOptions;
    settings_.grabberOptions = c.grabberOptions;
    addTrack(7, QStringLiteral("07 Seven"), true, "Seven");

    convert();

    EXPECT_TRUE(errors_.empty());
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 2u);
    const std::string temp = tempDir().toStdString() + "/";
    EXPECT_EQ(programs[0].arguments, std::string("7 /dev/fakecd -t 7 -o ") + temp + "Track" + c.grabTail);
    const std::string mp3 = mp3Dir().toStdString() + "/07 Seven.mp3.part";
    EXPECT_EQ(programs[1].arguments,
              temp + "07 Seven.wav|" + mp3 + "|" + temp + "07 Seven.wav -o " + mp3 + c.encodeTail);
}

INSTANTIATE_TEST_SUITE_P(Options, Snapshot,
                         ::testing::Values(SnapshotCase{192, true, "--foo bar", "-x", " -b 192 -hq --foo bar", " -x"},
                                           SnapshotCase{0, false, "", "", " -lq", ""},
                                           SnapshotCase{320, false, "", "", " -b 320 -lq", ""}));

// "Low priority" starts the encoder at idle priority (nice 19 minus its delta
// of 1), the grabber only together with super grab.
struct PriorityCase {
    bool lowPriority;
    bool superGrab;
    bool idleGrab;
    bool idleEncode;
};

class Priority : public RunFixture, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(Priority, FollowsLowPriorityAndSuperGrab)
{
    startProgram();
    settings_.lowPriority = GetParam().lowPriority;
    setSuperGrab(GetParam().superGrab);
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 2u);
    const int inherited = ::getpriority(PRIO_PROCESS, 0);
    if (GetParam().idleGrab)
        EXPECT_EQ(programs[0].nice, 19);
    else
        EXPECT_EQ(programs[0].nice, inherited);
    if (GetParam().idleEncode)
        EXPECT_EQ(programs[1].nice, 18);
    else // a regular encoder one step above the program where the system allows it
        EXPECT_TRUE(programs[1].nice == inherited - 1 || programs[1].nice == inherited) << programs[1].nice;
}

INSTANTIATE_TEST_SUITE_P(Options, Priority,
                         ::testing::Values(PriorityCase{false, false, false, false},
                                           PriorityCase{true, false, false, true},
                                           PriorityCase{false, true, false, false},
                                           PriorityCase{true, true, true, true}));

// A tool that fails, crashes or cannot be started ends the run with its
// message; the run's private grab folder goes with the run, so nothing stays
// in the temporary directory, and everything finished before is done properly.
struct FailureCase {
    const char *name;
    const char *variable;
    const char *value;
    bool missingEncoder;
    const char *message;  // %1 grabber, %2 encoder executable, %f the tool file
    QStringList tempLeft; // files left in the temporary directory
    QStringList mp3s;     // MP3 files made
};

class ToolFailure : public RunFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ToolFailure, EndsTheRunWithTheMessage)
{
    const FailureCase &c = GetParam();
    ToolSetup tools;
    if (c.missingEncoder)
        tools.encoderExe = root_.filePath(QStringLiteral("no such encoder"));
    startProgram(tools);
    if (c.variable)
        qputenv(c.variable, c.value);
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    const auto before = untouchable();

    convert();

    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.front(), QString::fromLatin1(c.message)
                                   .replace(QLatin1String("%1"), tools.grabberExe)
                                   .replace(QLatin1String("%2"), tools.encoderExe)
                                   .replace(QLatin1String("%t"), tempDir())
                                   .replace(QLatin1String("%f"), tools_.file));
    EXPECT_EQ(errors_.size(), 1u);
    // The failed file ends the run as a failure, not as a Stop.
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 1 file failed."));
    EXPECT_EQ(dirEntries(tempDir()), c.tempLeft);
    EXPECT_EQ(dirEntries(mp3Dir()), c.mp3s);
    EXPECT_EQ(untouchable(), before);
    for (const Span &span : spans())
        EXPECT_NE(span.subject, "3") << "track 3 was grabbed after the failure";
}

const FailureCase failureCases[] = {
    {"GrabberErrorlevel",
     "FAKE_GRAB_FAIL_TRACK",
     "2",
     false,
     "%1 returned with errorlevel 3, aborting MP3 encoding: track 2: read error",
     {},
     {QStringLiteral("01 One.mp3")}},
    {"EncoderErrorlevel",
     "FAKE_ENCODE_FAIL_MATCH",
     "02 Two",
     false,
     "%2 returned with errorlevel 3, aborting MP3 encoding: fake encoder: giving up on %t/02 Two.wav",
     {},
     {QStringLiteral("01 One.mp3")}},
    {"EncoderCrash",
     "FAKE_ENCODE_CRASH_MATCH",
     "02 Two",
     false,
     "%2 returned with errorlevel 139, aborting MP3 encoding.",
     {},
     {QStringLiteral("01 One.mp3")}},
    {"EncoderCannotStart", nullptr, nullptr, true, "%2 is not installed (the tool file %f names it).", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Failures, ToolFailure, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase> &failure) {
                             return std::string(failure.param.name);
                         });

// A data track that is selected all the same is skipped with a message; the
// audio tracks around it are grabbed.
TEST_F(ConversionRun, ASelectedDataTrackIsSkipped)
{
    startProgram();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    RunLists::Track data;
    data.record = makeDataTrackRecord(2, 352800, 2);
    data.fileName = "02 Data";
    data.selected = true;
    lists_.tracks.push_back(data);
    addTrack(3, QStringLiteral("03 Three"), true, "Three");

    convert();

    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("Track 2 is a data track and is skipped.")});
    // Skipped, not failed.
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished."));
    for (const Span &span : spans())
        EXPECT_NE(span.subject, "2");
    EXPECT_EQ(dirEntries(mp3Dir()), (QStringList{QStringLiteral("01 One.mp3"), QStringLiteral("03 Three.mp3")}));
}

// Files whose targets the user keeps ("Skip these") are neither grabbed nor
// encoded, and are not failures.
TEST_F(ConversionRun, SkippedFilesAreLeftAloneAndNotCountedAsFailed)
{
    startProgram();
    const QString wav = addWavFile(QStringLiteral("kept.wav"));
    addWavFile(QStringLiteral("made.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    settings_.skipFiles = {0, 2};

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished."));
    EXPECT_EQ(dirEntries(mp3Dir()), (QStringList{QStringLiteral("02 Two.mp3"), QStringLiteral("made.mp3")}));
    for (const Span &span : spans()) {
        EXPECT_NE(span.subject, "1") << "the kept track was grabbed";
        EXPECT_NE(span.subject, wav.toStdString()) << "the kept file was encoded";
    }
}

TEST_F(ConversionRun, AWin32EncoderIsNotJudgedByItsExitCode)
{
    ToolSetup tools;
    tools.encoderType = "win32os2";
    startProgram(tools);
    qputenv("FAKE_ENCODE_FAIL_MATCH", "01 One");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");

    convert();

    // Its exit code is not judged, the file it did not write is.
    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("Fake encoder wrote no file %1/01 One.mp3.").arg(mp3Dir())});
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("02 Two.mp3")}));
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

TEST_F(ConversionRun, AnEncoderThatCannotStartForAWavListFileEndsTheRun)
{
    ToolSetup tools;
    tools.encoderExe = root_.filePath(QStringLiteral("missing"));
    startProgram(tools);
    addWavFile(QStringLiteral("x.wav"));
    addWavFile(QStringLiteral("y.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_.front(),
              QStringLiteral("%1 is not installed (the tool file %2 names it).").arg(tools.encoderExe, tools_.file));
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 1 file failed."));
    EXPECT_TRUE(log().empty()) << "nothing was grabbed";
    EXPECT_EQ(lists_.wavFiles.size(), 2u);
}

// Convert hands over empty entries when no tool of the lists matched the
// boxes (and says so): nothing starts and the run still ends.
TEST_F(ConversionRun, EmptyToolEntriesStartNothingAndTheRunStillEnds)
{
    startProgram();
    settings_.encoder = {};
    settings_.grabber = {};
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("Could not start . errno = 2 (No such file or directory)")});
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

TEST_F(ConversionRun, StopWhileGrabbingEndsTheRun)
{
    startProgram();
    qputenv("FAKE_GRAB_SLEEP", "30");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");

    const auto before = untouchable();

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !log().empty(); }, 10000));
    stop();
    waitForEnd(10000);
    EXPECT_EQ(untouchable(), before);

    // Terminated, the grabber ends with 128 + SIGTERM: a Stop the user
    // pressed is no error.
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(spans().size(), 1u);
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
}

// Both programs running when Stop comes: each end finishes the run, and
// each only re-enables Convert.
TEST_F(ConversionRun, StopTerminatesGrabberThenEncoder)
{
    startProgram();
    setSuperGrab(true);
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    const QString own = tempDir() + QStringLiteral("/keep.txt");
    ASSERT_TRUE(QFile(own).open(QIODevice::WriteOnly));

    const auto before = untouchable();

    pressConvert();
    // Once track 1 is grabbed, its encode and the grab of track 2 both take long.
    qputenv("FAKE_GRAB_SLEEP", "30");
    qputenv("FAKE_ENCODE_SLEEP", "30");
    ASSERT_TRUE(QTest::qWaitFor([this] { return spans().size() == 3; }, 10000));
    QTest::qWait(100);
    stop();
    waitForEnd(10000);
    EXPECT_EQ(untouchable(), before);

    EXPECT_EQ(finishedCount_, 2);
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    for (const Span &span : spans())
        EXPECT_NE(span.subject, "3");
    // The WAV being encoded goes with its stopped encode; the user's own
    // file in the temporary directory stays.
    EXPECT_EQ(dirEntries(tempDir()), QStringList({QStringLiteral("keep.txt")}));
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
    EXPECT_TRUE(convertEnabled());
}

// Stop that finds a program already gone (its end not handled by the run
// yet) cannot kill it.
TEST_F(ConversionRun, StopThatCannotKillSaysSo)
{
    startProgram();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    holdEnds();

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !heldEnds_.empty(); }, 10000));
    stop();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_.front(), QStringLiteral("Could not kill %1, sorry.").arg(scriptPath("fakeGrab.sh")));

    releaseEnds();
    waitForEnd(10000);
    EXPECT_EQ(spans().size(), 1u) << "nothing starts after Stop";
}

// Stop, then Convert again before the terminated encoder's end has come: the
// new run begins, and the old encoder's end still gives its files their long
// names back.
TEST_F(ConversionRun, AShortNamedFileGetsItsNameBackWhenTheNextRunHasBegun)
{
    ToolSetup tools;
    tools.encoderType = "vdm";
    startProgram(tools);
    qputenv("FAKE_ENCODE_SLEEP", "30");
    const QString path = addWavFile(QStringLiteral("Long Name Track.wav"));
    const QString shortPath = root_.filePath(QStringLiteral("in/Long_Nam.wav"));
    holdEnds();

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !log().empty(); }, 10000));
    EXPECT_TRUE(QFile::exists(shortPath)) << "the encoder reads the file under its short name";
    stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !heldEnds_.empty(); }, 10000));

    // As if another program's end had finished the run first.
    running_ = false;
    lists_.wavFiles.clear();
    pressConvert(); // nothing to do: ends at once
    ASSERT_TRUE(QTest::qWaitFor([this] { return convertEnabled(); }, 10000));

    releaseEnds();
    waitForEnd(10000);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(shortPath));
}

} // namespace
