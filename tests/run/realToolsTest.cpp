// The shipped quendril.cfg against the real programs: a track of a disc image
// the test makes is grabbed through startGrabber/finishGrab and encoded with
// every encoder entry through startEncoder/finishEncode, all started by the
// real launcher.

#include "support/discImage.h"
#include "tools/toolCommandSupport.h"

#include "cd/trackRecord.h"
#include "tags/id3.h"
#include "tags/tagWriter.h"
#include "tools/encodedSize.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"
#include "wav/wavHeader.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace toolcommandtest;

namespace {

// 44100 / 75 = 588 frames, 4 bytes to a frame (two channels of 2 bytes): 588 * 4 = 2352.
constexpr std::size_t kSectorBytes = 2352; // 1/75 s of 44.1 kHz 16-bit stereo

// The macro comes from the build and points at the source tree, so the tests read the file kept
// with the sources, whatever the working directory is.
const std::string kConfig = std::string(QUENDRIL_SOURCE_DIR) + "/quendril.cfg";

// A failed read is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The list then comes back as the reader left it, so callers check its size or the entry
// they look up before they use it.
std::vector<GrabberEntry> shippedGrabbers()
{
    std::vector<GrabberEntry> list;
    EXPECT_TRUE(readGrabberDefinitions(kConfig.c_str(), list));
    return list;
}

// The entries keep the order the reader gives them. Several tests pick an encoder by its position,
// so reordering the configuration file changes what they run.
std::vector<EncoderEntry> shippedEncoders()
{
    std::vector<EncoderEntry> list;
    EXPECT_TRUE(readEncoderDefinitions(kConfig.c_str(), list));
    return list;
}

// The result points into the caller's list: keep that vector in a variable for as long as the
// pointer is used, and do not change it. The first entry with the id wins, and null means there is
// none.
const GrabberEntry *grabberById(const std::vector<GrabberEntry> &list, std::string_view id)
{
    for (const GrabberEntry &entry : list)
        if (entry.grabberid == id)
            return &entry;
    return nullptr;
}

// The lookup goes through PATH. Callers wrap it in ASSERT_TRUE, so an absent program fails the
// test and does not skip it.
bool installed(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

// Raw CD audio of one track: little-endian 16-bit stereo noise of the track's
// The two-track disc of the grab tests, noise in both tracks.
const std::vector<testimage::Track> kDisc = {{150, false, false, true}, {225, false, false, true}};

// Tracks count from 1, the list from 0: track 2 is kDisc[1], 225 sectors long. The number must be
// 1 or 2, since 0 would wrap round in the unsigned conversion.
std::string trackAudio(int track)
{
    return testimage::trackBytes(kDisc, std::size_t(track - 1)).toStdString();
}

// The disc as a BIN file and its cue sheet; returns the cue path.
std::string makeDiscImage(const std::string &directory)
{
    // Callers pass a path that need not exist yet. mkpath creates it with its parents and also
    // succeeds when the directory is already there.
    QDir().mkpath(QString::fromStdString(directory));
    const QString cue =
        testimage::writeCueImage(QDir(QString::fromStdString(directory)), QStringLiteral("disc"), kDisc);
    EXPECT_FALSE(cue.isEmpty());
    return cue.toStdString();
}

// The sample bytes of a WAV file as the header reader finds them.
std::string wavSamples(const std::string &path, WavHeader &header)
{
    // The header is filled through the handle, and the samples are then cut from a separate read
    // of the whole file. Counting dataLength bytes back from the end copes with a header of any
    // length, provided the samples are the last thing in the file. With a 44-byte header and
    // 529200 sample bytes, the cut starts at 529244 - 529200 = 44.
    const int handle = openWavFile(path, header);
    // A file that does not open gives an empty string, which cannot equal the audio of a track.
    if (handle <= 0)
        return {};
    closeWavFile(handle);
    const std::string bytes = readBytes(path);
    return bytes.substr(bytes.size() - header.dataLength);
}

// Bitrate in kbit/s of the first MPEG-1 Layer III frame, 0 when the file does
// not begin with one.
int firstFrameBitrate(const std::string &mp3)
{
    // Indexed by the top four bits of the frame header's third byte. The first and last index name
    // no fixed bitrate, so they give 0 like a missing frame.
    static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    // The mask drops the lowest bit of the second byte, which tells whether a checksum follows, so
    // both FA and FB pass. A file that starts with an ID3v2 tag gives 0, as its first byte is not
    // FF.
    if (mp3.size() < 4 || std::uint8_t(mp3[0]) != 0xFF || (std::uint8_t(mp3[1]) & 0xFE) != 0xFA)
        return 0;
    // A third byte of 0x90 gives index 9, which is 128 kbit/s. The cast comes first because a
    // plain char may be negative, and shifting it would give a negative index.
    return kBitrates[std::uint8_t(mp3[2]) >> 4];
}

// Decodes an MP3 file with lame, outside the program, to see that it holds
// the audio: the decoded WAV's header.
bool decodes(const std::string &mp3, const std::string &wav, WavHeader &header)
{
    QProcess lame;
    // The arguments go to lame as a list with no shell between, so quotes, blanks and dollar signs
    // in the file names need no escaping.
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--decode"),
                                        QString::fromStdString(mp3), QString::fromStdString(wav)});
    // waitForFinished is false when lame could not be started as well as when it takes over a
    // minute. The exit code is looked at after that, since it means nothing before the process has
    // ended.
    if (!lame.waitForFinished(60000) || lame.exitCode() != 0)
        return false;
    const int handle = openWavFile(wav, header);
    if (handle <= 0)
        return false;
    closeWavFile(handle);
    return true;
}

// Collects what the started programs write to their session windows.
class CapturedSessions final : public SessionViewFactory {
public:
    // The text is shared between the test, this factory and the views it opens, so it outlives the
    // factory, which the test removes from the launcher before it reads the output.
    explicit CapturedSessions(std::shared_ptr<QString> output) : output_(std::move(output)) {}

    std::unique_ptr<SessionView> openSession(const QString &, std::function<void()>) override
    {
        // A view appends to the common text whatever session it belongs to, and the session's
        // name, its callback and the title are dropped. Output of several sessions would be mixed
        // in the order it arrives.
        class View final : public SessionView {
        public:
            explicit View(std::shared_ptr<QString> output) : output_(std::move(output)) {}
            void addLine(const QString &line, bool) override { *output_ += line + u'\n'; }
            void setSessionTitle(const QString &) override {}

        private:
            std::shared_ptr<QString> output_;
        };
        return std::make_unique<View>(output_);
    }

private:
    std::shared_ptr<QString> output_;
};

// Base of the tests that start programs. A test gets its own temporary directory and its own
// receiver with the launcher in it. The helpers start a program and wait for its end, but leave
// finishGrab or finishEncode to the test, which needs the run they filled in and can check the
// exit code in between.
class RealTools : public ::testing::Test {
protected:
    ShortTempDir dir;
    EndReceiver receiver;

    // Grabs a track with a grabber entry into tempDirectory; the exit code,
    // or -1 when nothing was started or it did not end.
    int grab(const GrabberEntry &grabber, const std::string &drive, std::uint32_t track, const std::string &target,
             GrabberRun &run, const char *options = "")
    {
        GrabberRequest request;
        request.grabber = grabber;
        request.outputWavPath = target;
        request.trackNumber = track;
        request.drive = drive;
        request.grabberOptions = options;
        // The run is filled in here and must be passed on to finishGrab unchanged. A handle of 0
        // or less means nothing was started, and the short circuit then keeps the test from
        // waiting for it. The exit code is read after waitFor has reported the end.
        const AppHandle app = startGrabber(receiver.launcher, request, run);
        if (app <= 0 || !receiver.waitFor(app))
            return -1;
        return int(receiver.exitCodes[app]);
    }

    // Same contract as grab: the exit code, or -1 when nothing started or ended. The directory may
    // be given with or without a final slash; the tests do both and expect one separator in the
    // resulting name. A bitrate of 0 means that none is asked for.
    int encode(const EncoderEntry &encoder, const std::string &wav, const std::string &mp3Directory,
               std::int32_t bitrate, bool highQuality, EncoderRun &run)
    {
        EncoderRequest request;
        request.encoder = encoder;
        request.inputWavPath = wav;
        request.mp3Directory = mp3Directory;
        request.bitrate = bitrate;
        request.highQuality = highQuality;
        request.lowPriority = true;
        const AppHandle app = startEncoder(receiver.launcher, request, run);
        if (app <= 0 || !receiver.waitFor(app))
            return -1;
        return int(receiver.exitCodes[app]);
    }
};

TEST_F(RealTools, ShippedFileListsTheInstalledTools)
{
    const auto grabbers = shippedGrabbers();
    // Fatal, unlike the checks after it, because the next lines index the list.
    ASSERT_EQ(grabbers.size(), 2u);
    EXPECT_EQ(grabbers[0].grabberid, "cd-paranoia");
    EXPECT_EQ(grabbers[1].grabberid, "cdparanoia");
    const auto encoders = shippedEncoders();
    ASSERT_EQ(encoders.size(), 6u);
    // The order is part of what is checked: EncodeCase::entry and the command line tests address
    // these entries by number.
    EXPECT_EQ(encoders[0].encoderid, "LAME MP3 (CBR)");
    EXPECT_EQ(encoders[1].encoderid, "LAME MP3 (ABR)");
    EXPECT_EQ(encoders[2].encoderid, "LAME MP3 (VBR)");
    EXPECT_EQ(encoders[3].encoderid, "FLAC (lossless)");
    EXPECT_EQ(encoders[4].encoderid, "Ogg Vorbis");
    EXPECT_EQ(encoders[5].encoderid, "Opus");
    for (const EncoderEntry &encoder : encoders) {
        // FLAC takes no bitrate: its bitrate piece writes flac's default.
        const bool lossless = encoder.encodersizeratio > 0;
        EXPECT_EQ(encoder.encoderbrmath, lossless ? 0 : 1) << encoder.encoderid.c_str();
        EXPECT_EQ(encoder.encoderacceptsoutput, 1u) << encoder.encoderid.c_str();
        EXPECT_FALSE(encoder.encoderbitrate.empty()) << encoder.encoderid.c_str();
    }

    // The command lines they give, as a session window's title shows them.
    GrabberRequest grab;
    // prepareGrabber builds the command line without starting anything, so neither the drive nor
    // the paths have to exist.
    grab.grabber = grabbers[0];
    grab.outputWavPath = "/tmp/02 Second Song.wav";
    grab.trackNumber = 2;
    grab.drive = "/dev/sr0";
    GrabberRun grabRun;
    LaunchRequest launch;
    ASSERT_TRUE(prepareGrabber(grab, grabRun, launch));
    EXPECT_EQ(launch.executable, "cd-paranoia");
    // The grabber is given a plain file name in the target's directory and not the final name with
    // its blanks; grabberFile remembers it for finishGrab. The comparison is exact, so the two
    // blanks at the end count too.
    EXPECT_EQ(launch.commandText, "-w -d /dev/sr0 2 /tmp/Track  ");
    EXPECT_EQ(grabRun.grabberFile, "/tmp/Track");

    EncoderRequest encode;
    encode.encoder = encoders[0];
    encode.inputWavPath = "/tmp/02 Second Song.wav";
    encode.mp3Directory = "/music/";
    encode.bitrate = 192;
    encode.highQuality = true;
    EncoderRun encodeRun;
    // The launch request still holds the grabber's values, so the checks below also show that
    // prepareEncoder replaces both the program and the command line.
    ASSERT_TRUE(prepareEncoder(encode, encodeRun, launch));
    EXPECT_EQ(launch.executable, "lame");
    // Both paths are quoted because of their blanks. The output takes the WAV's base name with the
    // entry's extension, and the last option comes from highQuality.
    EXPECT_EQ(launch.commandText, "--nohist \"/tmp/02 Second Song.wav\" \"/music/02 Second Song.mp3\" -b 192 -q 2  ");
}

TEST_F(RealTools, CdParanoiaGrabsATrackOfADiscImageAndLameEncodesIt)
{
    ASSERT_TRUE(installed("cd-paranoia")) << "cd-paranoia is not installed (scripts/setup installs it)";
    ASSERT_TRUE(installed("lame")) << "lame is not installed (scripts/setup installs it)";
    ASSERT_TRUE(dir.valid());
    const auto grabbers = shippedGrabbers();
    const GrabberEntry *grabber = grabberById(grabbers, "cd-paranoia");
    ASSERT_NE(grabber, nullptr);

    // Blanks in the image's and the temporary directory's names.
    const std::string cue = makeDiscImage(dir.file("disc image"));
    const std::string temp = dir.mkdir("temp dir");
    const std::string target = temp + "/02 Second Song.wav";
    // The target already exists when the grab starts. The sample comparison further down can
    // succeed only if finishGrab puts the new file in its place.
    ASSERT_TRUE(writeBytes(target, "stale file of an earlier run"));

    GrabberRun run;
    // The order matters: the grabber must have ended before finishGrab looks for its file and
    // brings it to the target name.
    ASSERT_EQ(grab(*grabber, cue, 2, target, run), 0);
    EXPECT_EQ(finishGrab(run), 1);

    WavHeader header;
    const std::string samples = wavSamples(target, header);
    EXPECT_EQ(header.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(header.sampleRate, 44100u);
    EXPECT_EQ(header.channels, 2u);
    EXPECT_EQ(header.bitsPerSample, 16u);
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print both half-megabyte
    // strings when they differ.
    EXPECT_TRUE(samples == trackAudio(2)) << "the grabbed samples are not track 2's";

    // The grabbed WAV through the first encoder, then the track's tag.
    const auto encoders = shippedEncoders();
    ASSERT_FALSE(encoders.empty());
    EncoderRun encoded;
    const std::string mp3Directory = dir.mkdir("mp3 dir") + "/";
    ASSERT_EQ(encode(encoders[0], target, mp3Directory, 128, true, encoded), 0);
    const std::string mp3 = encoded.mp3FileName;
    EXPECT_EQ(mp3, mp3Directory + "02 Second Song.mp3");
    EXPECT_EQ(finishEncode(encoded), 1);
    // Read before the tag is written, to show afterwards that the tag was added behind the audio
    // and that no byte before it changed.
    const std::string before = readBytes(mp3);
    EXPECT_EQ(firstFrameBitrate(before), 128);

    // 225 sectors at 75 to the second are 3 s, and 225 * 2352 = 529200 bytes.
    TrackRecord record = makeAudioTrackRecord(2, 0, 3, 225 * kSectorBytes, 2);
    record.tag.title = "Second Song";
    record.tag.artist = "The Testers";
    record.tag.album = "Disc Image";
    record.tag.year = "2026";
    record.tag.genre = "Rock";
    // The accented letter is two bytes in UTF-8. The tag is expected to hold it as the single
    // Latin-1 byte E9, so this also checks the conversion.
    record.tag.comment = "caf\xc3\xa9";
    ASSERT_EQ(writeId3Tag(mp3, record), 1);
    const std::string after = readBytes(mp3);
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_EQ(after.substr(0, before.size()), before);
    // Pads a value with blanks to the fixed width of its field. Zero bytes in the written tag
    // would therefore fail the comparison.
    auto field = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the growth checked above. The last byte is the
    // genre's number, 17 for Rock. The comment fills its whole field, so the track number has no
    // place in this tag.
    const std::string expectedTag = "TAG" + field("Second Song", 30) + field("The Testers", 30) +
                                    field("Disc Image", 30) + "2026" + field("caf\xe9", 30) + char(17);
    EXPECT_EQ(after.substr(before.size()), expectedTag);
}

// Every track number a disc can have, one digit or two, comes out of the
// shipped cd-paranoia entry as that track's samples under the WAV name the
// run asked for.
TEST_F(RealTools, CdParanoiaGivesEveryTrackNumberItsOwnWav)
{
    ASSERT_TRUE(installed("cd-paranoia")) << "cd-paranoia is not installed (scripts/setup installs it)";
    ASSERT_TRUE(dir.valid());
    const auto grabbers = shippedGrabbers();
    const GrabberEntry *grabber = grabberById(grabbers, "cd-paranoia");
    ASSERT_NE(grabber, nullptr);

    // 99 is the highest track number of an audio CD. At 20 sectors, a little over a quarter of a
    // second, the tracks keep the image small and the 99 grabs short.
    constexpr int kTracks = 99;
    constexpr std::size_t kSectors = 20;
    const std::vector<testimage::Track> tracks(kTracks, testimage::Track{int(kSectors), false, false, true});
    // The whole list is passed with the index, as in trackAudio, so the expected samples come from
    // the same description the image is written from.
    const auto audioOf = [&tracks](int track) {
        return testimage::trackBytes(tracks, std::size_t(track - 1)).toStdString();
    };
    const std::string image = dir.mkdir("many");
    ASSERT_FALSE(
        testimage::writeCueImage(QDir(QString::fromStdString(image)), QStringLiteral("disc"), tracks).isEmpty());

    // Kept apart from the image's directory, so that it can be expected to be empty at the end.
    const std::string temp = dir.mkdir("temp");
    for (int track = 1; track <= kTracks; ++track) {
        const std::string target = temp + "/" + std::to_string(track) + " Song.wav";
        GrabberRun run;
        // Fatal checks end the test at the first track that fails, so one broken entry does not
        // cost 99 program runs. The run is new for each track and carries nothing over.
        ASSERT_EQ(grab(*grabber, image + "/disc.cue", std::uint32_t(track), target, run), 0) << "track " << track;
        ASSERT_EQ(finishGrab(run), 1) << "track " << track << ": no file where the entry says the grabber writes";
        WavHeader header;
        EXPECT_TRUE(wavSamples(target, header) == audioOf(track)) << "track " << track << " holds other samples";
        // Without this the final check for an empty directory could not tell the WAVs asked for
        // from files the grabber left.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(target)));
    }
    EXPECT_TRUE(QDir(QString::fromStdString(temp)).isEmpty()) << "the grabber left files behind";
}

TEST_F(RealTools, CdparanoiaReadsOnlyDevices)
{
    // cdparanoia opens nothing but a CD-ROM block or character device: a disc
    // image cannot stand in for a drive, so what is proven here is that it
    // gets the image as its drive argument and refuses it with its own words.
    ASSERT_TRUE(installed("cdparanoia")) << "cdparanoia is not installed (scripts/setup installs it)";
    ASSERT_TRUE(dir.valid());
    const auto grabbers = shippedGrabbers();
    const GrabberEntry *grabber = grabberById(grabbers, "cdparanoia");
    ASSERT_NE(grabber, nullptr);
    const std::string cue = makeDiscImage(dir.file("disc image"));

    auto output = std::make_shared<QString>();
    // Has to be set before the grab, since the program's words are collected through the views
    // this factory opens.
    receiver.launcher.setSessionViewFactory(std::make_unique<CapturedSessions>(output));
    GrabberRun run;
    // The option asks for verbose output and also shows that options of the request reach the
    // program.
    const int exitCode = grab(*grabber, cue, 2, dir.file("02.wav"), run, "-v");
    receiver.launcher.setSessionViewFactory(nullptr);

    // This would hold for -1 too, when nothing was started. The message check that follows is what
    // proves that cdparanoia ran, and that the path arrived whole in spite of its blank.
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(output->contains(QString::fromStdString(cue + " is not a block or character device")))
        << output->toStdString();
    // With no file from the grabber, finishGrab reports 0 and must not leave anything under the
    // target name.
    EXPECT_EQ(finishGrab(run), 0);
    EXPECT_FALSE(exists(dir.file("02.wav")));
}

// One run of an MP3 entry. With bitrate 0 the command names none and lame's own default applies:
// the ABR entry is then checked after all, at 128. The entry must be 0, 1 or 2, as encodeCaseName
// has names for those.
struct EncodeCase {
    std::size_t entry; // index into the shipped encoders
    std::int32_t bitrate;
    bool highQuality;
    int expectedFirstFrameBitrate; // 0: not checked (ABR and VBR frames vary)
};

// The fixture is joined with the parameter interface, so the tests get both the helpers and
// GetParam.
class RealEncoder : public RealTools, public ::testing::WithParamInterface<EncodeCase> {};

TEST_P(RealEncoder, MakesTheMp3WhereTheRunExpectsIt)
{
    ASSERT_TRUE(installed("lame")) << "lame is not installed (scripts/setup installs it)";
    ASSERT_TRUE(dir.valid());
    const EncodeCase &c = GetParam();
    const auto encoders = shippedEncoders();
    ASSERT_LT(c.entry, encoders.size());

    // A file name the shell would take apart.
    const std::string wav = dir.mkdir("wav dir") + "/It's a \"test\" $HOME `id`; caf\xc3\xa9.wav";
    // Two channels and 88200 frames, which is 2 s at 44.1 kHz; the length check at the end relies
    // on it.
    ASSERT_TRUE(writeWav(wav, 2, 44100 * 2));
    const std::string mp3Directory = dir.mkdir("mp3 dir");
    EncoderRun run;
    ASSERT_EQ(encode(encoders[c.entry], wav, mp3Directory, c.bitrate, c.highQuality, run), 0);
    const std::string mp3 = run.mp3FileName;
    EXPECT_EQ(mp3, mp3Directory + "/It's a \"test\" $HOME `id`; caf\xc3\xa9.mp3");
    EXPECT_EQ(finishEncode(run), 1);
    // Finishing an encode must leave the source WAV alone.
    EXPECT_TRUE(exists(wav));

    const std::string bytes = readBytes(mp3);
    ASSERT_FALSE(bytes.empty()) << "no MP3 file at " << mp3;
    // Holds for resampled output as well: 32 kHz is still an MPEG-1 rate, so the frame header has
    // the form firstFrameBitrate accepts.
    EXPECT_NE(firstFrameBitrate(bytes), 0);
    if (c.expectedFirstFrameBitrate != 0) {
        EXPECT_EQ(firstFrameBitrate(bytes), c.expectedFirstFrameBitrate);
    }
    WavHeader decoded;
    ASSERT_TRUE(decodes(mp3, dir.file("decoded.wav"), decoded));
    EXPECT_EQ(decoded.channels, 2u);
    // lame may resample for a low bitrate (96 kbit/s gives 32 kHz): the
    // length is what must come out whole, with the coder's padding.
    ASSERT_NE(decoded.sampleRate, 0u);
    // Four bytes to a frame make rate * 4 the bytes per second. At 44.1 kHz at least 352800 bytes
    // are needed, at 32 kHz 256000. The factor is a double so that the division does not cut off
    // the fraction.
    EXPECT_GE(decoded.dataLength / (decoded.sampleRate * 4.0), 2.0);
}

// Test names may hold letters, digits and underscores and must differ from one another, so they
// are put together from the case: entry 0 with 160 and high quality becomes CbrHigh160.
std::string encodeCaseName(const ::testing::TestParamInfo<EncodeCase> &row)
{
    static const char *const kinds[] = {"Cbr", "Abr", "Vbr"};
    return std::string(kinds[row.param.entry]) + (row.param.highQuality ? "High" : "Low") +
           std::to_string(row.param.bitrate);
}

INSTANTIATE_TEST_SUITE_P(ShippedEncoders, RealEncoder,
                         ::testing::Values(EncodeCase{0, 160, true, 160}, EncodeCase{0, 0, false, 128},
                                           EncodeCase{1, 96, true, 0}, EncodeCase{1, 0, false, 128},
                                           EncodeCase{2, 128, true, 0}, EncodeCase{2, 0, false, 0}),
                         encodeCaseName);

// The shipped encoders of other formats: the command lines they give, as a
// session window's title shows them, and the extension and size estimate of
// each.
TEST_F(RealTools, ShippedEncodersOfOtherFormatsBuildTheirCommandLines)
{
    const auto encoders = shippedEncoders();
    ASSERT_EQ(encoders.size(), 6u);
    struct Expected {
        const char *executable;
        const char *extension;
        double sizeRatio;
        const char *parameters; // bitrate 192, high quality
    };
    // The rows differ on purpose. The FLAC row shows that the 192 asked for does not reach the
    // command line, and the Ogg Vorbis row that high quality adds no option there. Leading and
    // trailing blanks count, as the text is compared exactly.
    const Expected expected[] = {
        {"lame", "mp3", 0, R"(--nohist "/tmp/02 Second Song.wav" "/music/02 Second Song.mp3" -b 192 -q 2  )"},
        {"flac", "flac", 0.6, R"(-f "/tmp/02 Second Song.wav" -o "/music/02 Second Song.flac" -q 0 -8  )"},
        {"oggenc", "ogg", 0, R"( "/tmp/02 Second Song.wav" -o "/music/02 Second Song.ogg" -b 192   )"},
        {"opusenc", "opus", 0, R"( "/tmp/02 Second Song.wav" "/music/02 Second Song.opus" --bitrate 192 --comp 10  )"},
    };
    // Runs parallel to the expected rows: the n-th pointer belongs to the n-th row, so add to both
    // together. The ABR and VBR entries are left out.
    const EncoderEntry *entries[] = {&encoders[0], &encoders[3], &encoders[4], &encoders[5]};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const EncoderEntry &entry = *entries[i];
        EXPECT_EQ(encoderOutputExtension(entry), expected[i].extension);
        EXPECT_DOUBLE_EQ(entry.encodersizeratio, expected[i].sizeRatio);
        EncoderRequest encode;
        encode.encoder = entry;
        encode.inputWavPath = "/tmp/02 Second Song.wav";
        encode.mp3Directory = "/music/";
        encode.bitrate = 192;
        encode.highQuality = true;
        EncoderRun run;
        LaunchRequest launch;
        ASSERT_TRUE(prepareEncoder(encode, run, launch));
        EXPECT_EQ(launch.executable, expected[i].executable);
        EXPECT_EQ(launch.commandText, expected[i].parameters);
        EXPECT_EQ(run.mp3FileName, std::string("/music/02 Second Song.") + expected[i].extension);
    }
    // A CD track of one minute: FLAC's estimate is 60 % of the audio, at any bitrate.
    EXPECT_EQ(estimateEncodedSize(encoders[3], 10584000, 176400, 0), 6350400u);
    // 10584000 bytes at 176400 a second are the 60 s, and 10584000 * 0.6 = 6350400. Passing 320 in
    // place of 0 must not change that.
    EXPECT_EQ(estimateEncodedSize(encoders[3], 10584000, 176400, 320), 6350400u);
    // Ogg Vorbis has no ratio: the bitrate's, 60 s at 128 kbit/s is 60 * 128000 / 8 bytes.
    EXPECT_EQ(estimateEncodedSize(encoders[4], 10584000, 176400, 128), 960000u);
}

// Names the encoder by its id and not by position, so these cases do not depend on the order of
// the configuration file.
struct FormatRunCase {
    const char *id;
    std::int32_t bitrate;
    bool highQuality;
};

class RealFormatEncoder : public RealTools, public ::testing::WithParamInterface<FormatRunCase> {};

// Each shipped encoder of another format, run by the real launcher on the
// command line startEncoder builds, makes a valid file of its format under
// the name the run expects.
TEST_P(RealFormatEncoder, MakesAFileOfItsFormat)
{
    const FormatRunCase &c = GetParam();
    const auto encoders = shippedEncoders();
    const EncoderEntry *encoder = nullptr;
    // The pointer refers to an element of the local list, which lives until the test ends. An id
    // that is not listed leaves it null and fails the check below.
    for (const EncoderEntry &entry : encoders)
        if (entry.encoderid == c.id)
            encoder = &entry;
    ASSERT_NE(encoder, nullptr) << c.id;
    ASSERT_TRUE(installed(encoder->encoderexe.c_str()))
        << encoder->encoderexe.c_str() << " is not installed (scripts/setup installs it)";
    ASSERT_TRUE(dir.valid());

    const std::string wav = dir.mkdir("wav dir") + "/It's a \"test\" $HOME `id`; caf\xc3\xa9.wav";
    ASSERT_TRUE(writeWav(wav, 2, 44100 * 2));
    const std::string outDirectory = dir.mkdir("out dir");
    EncoderRun run;
    ASSERT_EQ(encode(*encoder, wav, outDirectory, c.bitrate, c.highQuality, run), 0);
    const std::string extension(encoderOutputExtension(*encoder));
    const std::string file = run.mp3FileName;
    EXPECT_EQ(file, outDirectory + "/It's a \"test\" $HOME `id`; caf\xc3\xa9." + extension);
    EXPECT_EQ(finishEncode(run), 1);
    EXPECT_TRUE(exists(wav));
    const std::string bytes = readBytes(file);
    // The size is checked first because the format checks cut pieces from fixed offsets, up to
    // byte 36, and substr throws when the start lies beyond the end.
    ASSERT_GT(bytes.size(), 64u) << "no file at " << file;

    // The format follows from the entry's extension, so the checks below test that the extension
    // and the content agree.
    const std::optional<AudioFormat> format = audioFormatForExtension(extension);
    ASSERT_TRUE(format.has_value()) << extension;
    switch (*format) {
    case AudioFormat::flac: {
        EXPECT_EQ(bytes.substr(0, 4), "fLaC");
        TagLib::FLAC::File flac(file.c_str());
        ASSERT_TRUE(flac.isValid());
        EXPECT_EQ(flac.audioProperties()->channels(), 2);
        EXPECT_EQ(flac.audioProperties()->sampleRate(), 44100);
        // 2 s * 44100 = 88200 exactly, since a lossless coder may not add or drop a frame. The
        // lossy formats below are allowed 50 ms.
        EXPECT_EQ(flac.audioProperties()->sampleFrames(), 88200u);
        // Lossless: decoded, it gives the WAV file's samples back.
        const std::string decoded = dir.file("decoded.wav");
        QProcess decoder;
        decoder.start(QStringLiteral("flac"),
                      {QStringLiteral("--silent"), QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("-o"),
                       QString::fromStdString(decoded), QString::fromStdString(file)});
        ASSERT_TRUE(decoder.waitForFinished(60000));
        ASSERT_EQ(decoder.exitCode(), 0);
        // Two headers, because both calls stand in one expression and their order is not fixed.
        WavHeader in, out;
        EXPECT_TRUE(wavSamples(decoded, out) == wavSamples(wav, in)) << "the samples changed";
        break;
    }
    case AudioFormat::oggVorbis: {
        EXPECT_EQ(bytes.substr(0, 4), "OggS");
        // An Ogg page header is 27 bytes plus one size byte for this short packet, so the first
        // packet starts at 28, with its type byte before the name.
        EXPECT_EQ(bytes.substr(28, 7), "\x01vorbis");
        TagLib::Ogg::Vorbis::File vorbis(file.c_str());
        ASSERT_TRUE(vorbis.isValid());
        EXPECT_EQ(vorbis.audioProperties()->channels(), 2);
        EXPECT_EQ(vorbis.audioProperties()->sampleRate(), 44100);
        EXPECT_NEAR(vorbis.audioProperties()->lengthInMilliseconds(), 2000, 50);
        // Without a bitrate in the request there is no figure to hold the nominal one against.
        // With 160 it must be 160000 bit/s.
        if (c.bitrate != 0) {
            EXPECT_EQ(vorbis.audioProperties()->bitrateNominal(), c.bitrate * 1000);
        }
        break;
    }
    case AudioFormat::opus: {
        EXPECT_EQ(bytes.substr(0, 4), "OggS");
        EXPECT_EQ(bytes.substr(28, 8), "OpusHead");
        TagLib::Ogg::Opus::File opus(file.c_str());
        ASSERT_TRUE(opus.isValid());
        EXPECT_EQ(opus.audioProperties()->channels(), 2);
        // Opus itself works at 48 kHz; the source's rate survives as a note in the header, which
        // is what is compared here.
        EXPECT_EQ(opus.audioProperties()->inputSampleRate(), 44100);
        EXPECT_NEAR(opus.audioProperties()->lengthInMilliseconds(), 2000, 50);
        // opusenc notes the options it was given.
        const TagLib::StringList options = opus.tag()->fieldListMap()["ENCODER_OPTIONS"];
        ASSERT_EQ(options.size(), 1u);
        const std::string given = options.front().to8Bit(true);
        // With a bitrate the option must stand first, at position 0. Without one it must be
        // missing altogether, which find reports as npos.
        EXPECT_EQ(given.find("--bitrate"), c.bitrate != 0 ? 0u : std::string::npos) << given;
        if (c.bitrate != 0) {
            EXPECT_NE(given.find("--bitrate " + std::to_string(c.bitrate)), std::string::npos) << given;
        }
        EXPECT_NE(given.find(c.highQuality ? "--comp 10" : "--comp 5"), std::string::npos) << given;
        break;
    }
    // Keeps the switch complete over the formats named here. An entry that yields MP3 belongs in
    // the other suite and ends the test.
    case AudioFormat::mp3:
        FAIL() << "not an encoder of another format";
    }

    // The file takes its tags.
    TrackTags tags;
    // Characters outside Latin-1, so the title comes back unchanged only if it is stored and read
    // as Unicode.
    tags.title = "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91";
    tags.trackNumber = 2;
    tags.trackTotal = 10;
    // Tagging comes last, so the checks above saw the file as the encoder left it. The file is
    // then opened anew, so the values compared are those on disk and not ones still in memory.
    const TagWriteResult written = writeTags(file, *format, tags);
    ASSERT_TRUE(written.ok) << written.error;
    const TagLib::FileRef ref(file.c_str());
    ASSERT_FALSE(ref.isNull());
    EXPECT_EQ(ref.tag()->title().to8Bit(true), tags.title);
    EXPECT_EQ(ref.tag()->track(), 2u);
}

INSTANTIATE_TEST_SUITE_P(ShippedEncoders, RealFormatEncoder,
                         ::testing::Values(FormatRunCase{"FLAC (lossless)", 128, true},
                                           FormatRunCase{"FLAC (lossless)", 0, false},
                                           FormatRunCase{"Ogg Vorbis", 160, true},
                                           FormatRunCase{"Ogg Vorbis", 0, false}, FormatRunCase{"Opus", 96, true},
                                           FormatRunCase{"Opus", 0, false}),
                         [](const auto &row) {
                             // Drops what a test name may not hold: "FLAC (lossless)" with high
                             // quality and 128 becomes FLAClosslessHigh128. The cast is needed
                             // because isalnum is undefined for negative values.
                             std::string name = row.param.id;
                             std::erase_if(name, [](char ch) { return !std::isalnum((unsigned char)ch); });
                             return name + (row.param.highQuality ? "High" : "Low") + std::to_string(row.param.bitrate);
                         });

} // namespace
