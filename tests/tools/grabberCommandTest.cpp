/*
 * Checks how a grabber's command line is assembled, how the file it will write is predicted and
 * how that file ends up under the wanted name, without ripping a disc. A GrabberRequest goes into
 * prepareGrabber, which fills a GrabberRun with the two paths and a LaunchRequest with the
 * executable, command text and priority. startGrabber fills the same run and launches the program,
 * and finishGrab later uses the run to rename the grabber's file to the target. The same
 * GrabberRun therefore has to be kept from start to finish, with the wait for the program's end in
 * between.
 */
#include "tools/toolCommandSupport.h"

#include "tools/grabberCommand.h"

#include <gtest/gtest.h>

#include <string>

using namespace toolcommandtest;

namespace {

// Grabber A of the tool file's example.
GrabberEntry grabberA()
{
    GrabberEntry g;
    g.grabberid = "Grabber A";
    g.grabberexe = "/bin/true";
    // The blank belongs to the piece: number and path are appended directly, so "-t " gives "-t
    // 7", while a piece such as "--output=" joins its value into one argument.
    g.grabberin = "-t ";
    g.grabberout = "-o ";
    g.grabbermangling = "Track%02d.wav";
    g.grabberacceptsoutput = 1;
    return g;
}

struct GrabberCase {
    const char *name;
    const char *outputWav;
    std::uint32_t track;
    const char *drive;
    // Nonzero leaves the drive out of the command line altogether, unlike an empty drive text,
    // which is passed as a quoted empty argument.
    std::uint32_t noDrive;
    std::uint32_t acceptsOutput;
    const char *mangling;
    const char *expectedParameters;
    // The target's directory plus the formatted mangling, which is where finishGrab will look for
    // the result.
    const char *expectedGrabberFile;
};

class GrabberParameters : public ::testing::TestWithParam<GrabberCase> {};

TEST_P(GrabberParameters, AreAssembledInOrder)
{
    const GrabberCase &c = GetParam();
    GrabberRequest request;
    // The entry is copied in first; assigning it after the three lines below would wipe out the
    // row's values.
    request.grabber = grabberA();
    request.grabber.grabbernodrive = c.noDrive;
    request.grabber.grabberacceptsoutput = c.acceptsOutput;
    request.grabber.grabbermangling = c.mangling;
    request.outputWavPath = c.outputWav;
    request.trackNumber = c.track;
    request.drive = c.drive;

    GrabberRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareGrabber(request, run, launch));
    // Compared character for character, so the blanks left by empty pieces count too.
    EXPECT_EQ(launch.commandText, c.expectedParameters);
    EXPECT_EQ(run.grabberFile, c.expectedGrabberFile);
    EXPECT_EQ(run.target, c.outputWav);
    EXPECT_EQ(launch.executable, "/bin/true");
    EXPECT_EQ(launch.priorityDelta, 0);
}

// The output argument ends in a plain "Track" whatever the mangling says; the mangling only
// predicts the name the grabber will make of it. With track%03d.cdda.wav and track 12 the command
// still carries /tmp/Track, while the expected file is /tmp/track012.cdda.wav. A target without a
// directory gets "./" in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrabberParameters,
    ::testing::Values(
        // The worked example: a leading blank from the empty grabberbefore, two
        // trailing ones from the output piece and the empty grabberafter.
        GrabberCase{"WorkedExample", "/tmp/07 Some Song.wav", 7, "/dev/sr0", 0, 1, "Track%02d.wav",
                    " /dev/sr0 -t 7 -o /tmp/Track  ", "/tmp/Track07.wav"},
        GrabberCase{"NoDirectory", "07.wav", 7, "/dev/sr0", 0, 1, "Track%02d.wav", " /dev/sr0 -t 7 -o ./Track  ",
                    "./Track07.wav"},
        GrabberCase{"NoDrivePiece", "/tmp/07.wav", 7, "/dev/sr0", 1, 1, "Track%02d.wav", " -t 7 -o /tmp/Track  ",
                    "/tmp/Track07.wav"},
        GrabberCase{"NoOutputPiece", "/tmp/07.wav", 7, "/dev/sr0", 0, 0, "Track%02d.wav", " /dev/sr0 -t 7  ",
                    "/tmp/Track07.wav"},
        GrabberCase{"TrackWithoutLeadingZeros", "/tmp/12.wav", 12, "/dev/sr0", 0, 1, "track%03d.cdda.wav",
                    " /dev/sr0 -t 12 -o /tmp/Track  ", "/tmp/track012.cdda.wav"},
        GrabberCase{"ManglingWithoutConversion", "/tmp/12.wav", 12, "/dev/sr0", 0, 1, "Track",
                    " /dev/sr0 -t 12 -o /tmp/Track  ", "/tmp/Track"},
        GrabberCase{"DriveTextIsTrimmed", "/tmp/01.wav", 1, "  /dev/sr1 \t", 0, 1, "Track%02d.wav",
                    " /dev/sr1 -t 1 -o /tmp/Track  ", "/tmp/Track01.wav"},
        // The user's texts with blanks stay one argument each.
        GrabberCase{"DiscImageWithBlanks", "/tmp/01.wav", 1, "/home/me/my disc.cue", 0, 1, "Track%02d.wav",
                    " \"/home/me/my disc.cue\" -t 1 -o /tmp/Track  ", "/tmp/Track01.wav"},
        // An empty drive text is still an argument: the track number must
        // not become the grabber's device.
        GrabberCase{"EmptyDriveStaysAnArgument", "/tmp/07.wav", 7, " ", 0, 1, "Track%02d.wav",
                    " \"\" -t 7 -o /tmp/Track  ", "/tmp/Track07.wav"},
        GrabberCase{"DirectoryWithBlanks", "/tmp/my \"temp\"/01.wav", 1, "/dev/sr0", 0, 1, "Track%02d.wav",
                    " /dev/sr0 -t 1 -o \"/tmp/my \\\"temp\\\"/Track\"  ", "/tmp/my \"temp\"/Track01.wav"}),
    [](const auto &row) { return std::string(row.param.name); });

// With every piece filled the order is before, drive, track, output, after, options. The drive
// directly follows grabberbefore, so a trailing "-d" there takes it as its value.
TEST(GrabberCommand, BeforeAfterAndOptionsHaveTheirPlaces)
{
    GrabberRequest request;
    request.grabber = grabberA();
    request.grabber.grabberbefore = "-q -d";
    request.grabber.grabberafter = "-z";
    request.grabberOptions = "--never-skip=3";
    request.outputWavPath = "/tmp/a.wav";
    request.trackNumber = 3;
    request.drive = "/dev/sr0";
    request.lowPriority = true;
    GrabberRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareGrabber(request, run, launch));
    EXPECT_EQ(launch.commandText, "-q -d /dev/sr0 -t 3 -o /tmp/Track -z --never-skip=3");
    EXPECT_EQ(launch.priority, ToolPriority::idle);
}

// Splits the command text again to show that quoting survives the round trip: quotes, backslashes
// and "$d" arrive literally, with no shell expansion.
TEST(GrabberCommand, QuotedDirectoryArrivesAsOneArgument)
{
    GrabberRequest request;
    request.grabber = grabberA();
    request.grabber.grabberout = "--output=";
    request.outputWavPath = "/tmp/a b \\ \"c\" $d/x.wav";
    request.drive = "/media/cd image.cue";
    GrabberRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareGrabber(request, run, launch));
    const QStringList arguments = argumentsOf(launch);
    // Drive, "-t", the number and the output; the empty pieces around them add blanks but no
    // arguments.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0].toStdString(), "/media/cd image.cue");
    EXPECT_EQ(arguments[3].toStdString(), "--output=/tmp/a b \\ \"c\" $d/Track");
}

TEST(GrabberCommand, ManglingIsFormattedSafely)
{
    // Only integer conversions are replaced, each by the same track number, and length modifiers
    // are dropped. Passed to printf with an int, "%s" would read the number as a pointer and "%*d"
    // would want a second argument, so such texts must stay as written.
    const std::pair<const char *, const char *> cases[] = {
        {"Track%02d.wav", "Track07.wav"},
        {"%d-%i-%u", "7-7-7"},
        {"%x%X%o", "777"},
        {"%s.wav", "%s.wav"},
        {"%n%p%c", "%n%p%c"},
        {"100%%", "100%"},
        {"end%", "end%"},
        {"%ld%hhd%lld", "777"},
        {"%*d", "%*d"},
        {"%-3d|", "7  |"},
        {"%.3d", "007"},
        {"%'d", "%'d"},
    };
    for (const auto &[mangling, expected] : cases)
        EXPECT_EQ(formatTrackName(mangling, 7), expected) << mangling;
    // A huge width is held to a sane one rather than filling memory.
    EXPECT_EQ(formatTrackName("%999999999d", 7).size(), 64u);
    // 7 looks the same in octal, decimal and hexadecimal, so the table can't tell the bases apart;
    // 255 can.
    EXPECT_EQ(formatTrackName("%x", 255), "ff");
}

TEST(GrabberCommand, FinishRenamesTheGrabbersFileAndReplacesAStaleTarget)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    GrabberRun run;
    run.target = dir.file("07 Some Song.wav");
    run.grabberFile = dir.file("Track07.wav");
    ASSERT_TRUE(writeBytes(dir.file("07 Some Song.wav"), "stale"));
    ASSERT_TRUE(writeBytes(dir.file("Track07.wav"), "fresh"));
    EXPECT_EQ(finishGrab(run), 1);
    EXPECT_EQ(readBytes(dir.file("07 Some Song.wav")), "fresh");
    EXPECT_FALSE(exists(dir.file("Track07.wav")));
    // A successful rename empties both paths, so the run no longer points at the finished file.
    EXPECT_TRUE(run.target.empty());
    EXPECT_TRUE(run.grabberFile.empty());
}

// A missing grabber file is reported as 0, and no empty target is left behind.
TEST(GrabberCommand, FinishWithoutTheGrabbersFileFails)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    GrabberRun run;
    run.target = dir.file("07.wav");
    run.grabberFile = dir.file("Track07.wav");
    EXPECT_EQ(finishGrab(run), 0);
    EXPECT_FALSE(exists(dir.file("07.wav")));
}

TEST(GrabberCommand, RunIsFilledAlsoWhenTheStartFails)
{
    Launcher launcher;
    GrabberRequest request;
    request.grabber = grabberA();
    request.grabber.grabberexe = "/nonexistent/grabber";
    request.outputWavPath = "/tmp/07.wav";
    request.trackNumber = 7;
    GrabberRun run;
    // The paths are set even though nothing was started, so a caller can't take a filled run as
    // proof of a running grabber.
    EXPECT_EQ(startGrabber(launcher, request, run), 0);
    EXPECT_EQ(run.target, "/tmp/07.wav");
    EXPECT_EQ(run.grabberFile, "/tmp/Track07.wav");

    // Put back to an existing program so that only the program type is left to make the start
    // fail.
    request.grabber.grabberexe = "/bin/true";
    request.grabber.grabbertype = static_cast<ProgramType>(9);
    EXPECT_EQ(startGrabber(launcher, request, run), 0);
}

TEST(GrabberCommand, OverlongTextsStartNothing)
{
    GrabberRequest request;
    request.grabber = grabberA();
    request.outputWavPath = "/" + std::string(300, 'd') + "/07.wav"; // directory past 255
    GrabberRun run;
    LaunchRequest launch;
    EXPECT_FALSE(prepareGrabber(request, run, launch));

    // Within the fields' widths only quoting can make the string too long.
    request.outputWavPath = "/" + std::string(250, '"') + "/07.wav";
    // Each quote is escaped with a backslash, so these 255 characters grow to 510 plus the
    // surrounding pair, though the text itself is within its width.
    request.drive = std::string(255, '"');
    request.grabberOptions = std::string(255, 'o');
    EXPECT_FALSE(prepareGrabber(request, run, launch));
}

TEST(GrabberCommand, StartedGrabberReportsItsEnd)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    // A stand-in grabber that writes its file the way the mangling says.
    const std::string tool = dir.file("grab.sh");
    // The script sees $1 the drive, $2 "-t", $3 the number, $4 "-o" and $5 the path ending in
    // "Track". It appends "07.wav" itself, as the mangling predicts, and writes "track 7" into the
    // file.
    ASSERT_TRUE(writeBytes(tool, "#!/bin/sh\nprintf 'track %s' \"$3\" > \"$5\"07.wav\n"));
    // The script needs the read bit as well, because the shell opens it to run it.
    QFile::setPermissions(QString::fromStdString(tool), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    GrabberRequest request;
    request.grabber = grabberA();
    request.grabber.grabberexe = tool;
    request.outputWavPath = dir.file("07 Some Song.wav");
    request.trackNumber = 7;
    request.drive = "/dev/sr0";
    EndReceiver receiver;
    GrabberRun run;
    const AppHandle app = startGrabber(receiver.launcher, request, run);
    ASSERT_GT(app, 0);
    // The rename has to wait for the program's end, or the file could be missing or half written.
    ASSERT_TRUE(receiver.waitFor(app));
    EXPECT_EQ(receiver.exitCodes[app], 0);
    EXPECT_EQ(finishGrab(run), 1);
    EXPECT_EQ(readBytes(dir.file("07 Some Song.wav")), "track 7");
}

} // namespace
