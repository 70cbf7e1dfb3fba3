// The drive's read offset on the grabber's command line: the tool file's
// grabberoffset piece with the number, and what the real cd-paranoia makes of
// it on a disc image of the test's own.

#include "support/discImage.h"
#include "tools/toolCommandSupport.h"

#include "tools/grabberCommand.h"
#include "tools/toolDefinitions.h"
#include "wav/wavHeader.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace toolcommandtest;

namespace {

const std::string kConfig = std::string(QUENDRIL_SOURCE_DIR) + "/quendril.cfg";

bool installed(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

const GrabberEntry *grabberById(const std::vector<GrabberEntry> &list, std::string_view id)
{
    for (const GrabberEntry &entry : list)
        if (entry.grabberid == id)
            return &entry;
    return nullptr;
}

struct OffsetCase {
    const char *name;
    const char *piece; // grabberoffset
    int offset;
    const char *expected;
};

class GrabberOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GrabberOffset, GoesFirstOnlyWithAPieceAndANumber)
{
    const OffsetCase &c = GetParam();
    GrabberRequest request;
    request.grabber.grabberexe = "/bin/true";
    request.grabber.grabberbefore = "-w -d";
    request.grabber.grabbermangling = "Track";
    request.grabber.grabberacceptsoutput = 1;
    request.grabber.grabberoffset = c.piece;
    request.readOffset = c.offset;
    request.outputWavPath = "/tmp/02.wav";
    request.trackNumber = 2;
    request.drive = "/dev/sr0";
    GrabberRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareGrabber(request, run, launch));
    EXPECT_EQ(launch.commandText, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrabberOffset,
    ::testing::Values(OffsetCase{"Positive", "-O ", 667, "-O 667 -w -d /dev/sr0 2 /tmp/Track  "},
                      OffsetCase{"Negative", "-O ", -1164, "-O -1164 -w -d /dev/sr0 2 /tmp/Track  "},
                      OffsetCase{"JoinedPiece", "--sample-offset=", 6, "--sample-offset=6 -w -d /dev/sr0 2 /tmp/Track  "},
                      OffsetCase{"ZeroGivesNothing", "-O ", 0, "-w -d /dev/sr0 2 /tmp/Track  "},
                      OffsetCase{"GrabberThatCannot", "", 667, "-w -d /dev/sr0 2 /tmp/Track  "}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GrabberOffset, IsReadFromTheToolFileAndShippedForBothParanoias)
{
    const auto parsed = parseGrabberDefinitions("grabberid=A\ngrabberoffset=\"-O \"\ngrabberid=B\n");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].grabberoffset, "-O ");
    EXPECT_TRUE(parsed[1].grabberoffset.empty());
    // A piece is held to the pieces' limit on a whole character.
    const auto longPiece = parseGrabberDefinitions("grabberid=A\ngrabberoffset=" + std::string(40, 'o') + "\n");
    ASSERT_EQ(longPiece.size(), 1u);
    EXPECT_EQ(longPiece[0].grabberoffset.size(), kToolPieceLimit);

    std::vector<GrabberEntry> shipped;
    ASSERT_TRUE(readGrabberDefinitions(kConfig.c_str(), shipped));
    for (const char *id : {"cd-paranoia", "cdparanoia"}) {
        const GrabberEntry *grabber = grabberById(shipped, id);
        ASSERT_NE(grabber, nullptr) << id;
        EXPECT_EQ(grabber->grabberoffset, "-O ") << id;
    }
}

// The shipped cd-paranoia entry grabs the middle track of an image of noise
// (every sample its own) once without an offset and once with each offset:
// the samples come from that many samples later on the disc, as the image's
// own bytes show. (cd-paranoia 10.2 reads an image wrongly for offsets of a
// whole sector and more, 588 samples, and for negative ones: those are its
// own, not the command line's.)
TEST(GrabberOffset, CdParanoiaShiftsTheGrabByTheOffset)
{
    ASSERT_TRUE(installed("cd-paranoia")) << "cd-paranoia is not installed (scripts/setup installs it)";
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::vector<testimage::Track> tracks = {{75, false, false, true}, {75, false, false, true},
                                                  {75, false, false, true}};
    const QDir imageDir(QString::fromStdString(dir.mkdir("image")));
    const QString cue = testimage::writeCueImage(imageDir, QStringLiteral("noise"), tracks);
    ASSERT_FALSE(cue.isEmpty());
    QByteArray disc;
    for (std::size_t t = 0; t < tracks.size(); ++t)
        disc += testimage::trackBytes(tracks, t);
    const qsizetype trackStart = 75 * testimage::kBytesPerFrame;
    const qsizetype trackLength = 75 * testimage::kBytesPerFrame;

    std::vector<GrabberEntry> shipped;
    ASSERT_TRUE(readGrabberDefinitions(kConfig.c_str(), shipped));
    const GrabberEntry *grabber = grabberById(shipped, "cd-paranoia");
    ASSERT_NE(grabber, nullptr);

    const auto grab = [&](int offset) {
        EndReceiver receiver;
        GrabberRequest request;
        request.grabber = *grabber;
        request.outputWavPath = dir.file("track " + std::to_string(offset) + ".wav");
        request.trackNumber = 2;
        request.drive = cue.toStdString();
        request.readOffset = offset;
        GrabberRun run;
        const AppHandle app = startGrabber(receiver.launcher, request, run);
        if (app <= 0 || !receiver.waitFor(app) || receiver.exitCodes[app] != 0 || finishGrab(run) != 1)
            return std::string();
        WavHeader header;
        const int handle = openWavFile(request.outputWavPath, header);
        if (handle <= 0)
            return std::string();
        closeWavFile(handle);
        const std::string bytes = readBytes(request.outputWavPath);
        return bytes.substr(bytes.size() - header.dataLength);
    };

    const std::string plain = grab(0);
    ASSERT_EQ(plain, disc.mid(trackStart, trackLength).toStdString());
    for (const int offset : {6, 102, 587}) {
        const std::string shifted = grab(offset);
        ASSERT_EQ(shifted.size(), std::size_t(trackLength)) << offset;
        EXPECT_NE(shifted, plain) << offset;
        EXPECT_TRUE(shifted == disc.mid(trackStart + 4 * offset, trackLength).toStdString())
            << "the grab with offset " << offset << " is not the track shifted by " << offset << " samples";
    }
}

} // namespace
