/*
 * Checks how an encoder entry and a request become one command line, and how long file names are
 * swapped for short ones around the run of a DOS encoder. Requests built by requestFor go to
 * prepareEncoder, which fills an EncoderRun and a LaunchRequest, or to startEncoder, which also
 * launches and answers 0 when nothing was started. The renames travel between the calls in
 * run.renamePairs: preparing moves the WAV file to its short name, and finishEncode, called once
 * the encoder has ended, restores it and gives the output its long name. Tests that touch the disk
 * work in a ShortTempDir of their own, and where no encoder runs they write its output themselves.
 */
#include "tools/toolCommandSupport.h"

#include "tools/encoderCommand.h"
#include "tools/shortNames.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

using namespace toolcommandtest;

namespace {

// Encoder B (DOS) of the tool file's example.
EncoderEntry dosEncoder()
{
    EncoderEntry e;
    e.encoderid = "Encoder B (DOS)";
    e.encoderexe = "/bin/true";
    e.encodertype = ProgramType::vdm;
    // The blank at the end belongs to the piece: the quoted path is appended directly, giving -o
    // "path". The same holds for "-b " and its number below.
    e.encoderout = "-o ";
    e.encoderlq = "-fast";
    e.encoderhq = "-best";
    e.encoderbitrate = "-b ";
    // The bitrate is multiplied by this, so 1 passes the 128 of a request through unchanged, while
    // 1000 would write 128000.
    e.encoderbrmath = 1;
    e.encoderacceptsoutput = 1;
    return e;
}

EncoderEntry nativeEncoder()
{
    // Taking over the pieces of the DOS entry keeps the expected command lines alike. The type is
    // what matters: a vio program gets the long names as they are, so nothing is renamed and
    // renamePairs stays empty.
    EncoderEntry e = dosEncoder();
    e.encoderid = "native";
    e.encodertype = ProgramType::vio;
    return e;
}

// The directory may come with or without its final "/", or be empty for the current directory.
// High quality selects the encoderhq piece, "-best" in the entries above. The encoder options stay
// empty unless a test sets them, which leaves a blank at the end of the expected command texts.
EncoderRequest requestFor(const EncoderEntry &encoder, const std::string &wav, const std::string &mp3Directory)
{
    EncoderRequest request;
    request.encoder = encoder;
    request.inputWavPath = wav;
    request.mp3Directory = mp3Directory;
    request.bitrate = 128;
    request.highQuality = true;
    return request;
}

TEST(EncoderCommand, WorkedExampleOfADosEncoder)
{
    // The expected short names lie beside the long ones. That needs a temporary directory whose
    // own path parts are already short, because a long directory on the way sends a short path to
    // the root, as the short path test below shows.
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string music = dir.mkdir("Music");
    const std::string mp3 = dir.mkdir("mp3");
    const std::string wav = music + "/Long Name Track.wav";
    ASSERT_TRUE(writeWav(wav, 2, 10));

    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(dosEncoder(), wav, mp3 + "/"), run, launch));

    EXPECT_EQ(run.mp3FileName, mp3 + "/Long Name Track.mp3");
    // The pieces are joined by single blanks even when they are empty. The leading blank follows
    // the empty encoderbefore, and the two at the end stand before the empty encoderafter and the
    // empty options.
    EXPECT_EQ(launch.commandText, " \"" + music + "/Long_Nam.wav\" -o \"" + mp3 + "/Long_Nam.mp3\" -b 128 -best  ");
    EXPECT_EQ(launch.executable, "/bin/true");
    EXPECT_EQ(launch.priorityDelta, 1);
    EXPECT_EQ(launch.priority, ToolPriority::regular);
    // The order is fixed: the output file comes first, the WAV file second. The size is asserted,
    // not just expected, because the lines below index into the vector.
    ASSERT_EQ(run.renamePairs.size(), 2u);
    EXPECT_EQ(run.renamePairs[0].shortName, mp3 + "/Long_Nam.mp3");
    EXPECT_EQ(run.renamePairs[0].longName, mp3 + "/Long Name Track.mp3");
    EXPECT_EQ(run.renamePairs[1].shortName, music + "/Long_Nam.wav");
    EXPECT_EQ(run.renamePairs[1].longName, wav);
    // Preparing has already renamed the WAV file on disk, before any encoder is started, so that
    // the short name in the command text exists when the encoder opens it. The MP3 pair is only
    // noted, since that file does not exist yet.
    EXPECT_FALSE(exists(wav));
    EXPECT_TRUE(exists(music + "/Long_Nam.wav"));

    // The encoder writes its MP3 file under the short name.
    ASSERT_TRUE(writeBytes(mp3 + "/Long_Nam.mp3", "mp3"));
    // A result of 1 means that both pairs were renamed to their long names. The run is emptied as
    // well, so the MP3 name has to be read from it before this call.
    EXPECT_EQ(finishEncode(run), 1);
    EXPECT_TRUE(exists(wav));
    EXPECT_EQ(readBytes(mp3 + "/Long Name Track.mp3"), "mp3");
    EXPECT_FALSE(exists(music + "/Long_Nam.wav"));
    EXPECT_FALSE(exists(mp3 + "/Long_Nam.mp3"));
    EXPECT_TRUE(run.renamePairs.empty());
    EXPECT_TRUE(run.mp3FileName.empty());
}

TEST(EncoderCommand, ShortNamesOfOneName)
{
    // The last dot divides name and extension, which are cut to 8 and 3 bytes. Earlier dots and
    // blanks become "_", so "song.take2" turns into "song_take2" and then "song_tak". In the row
    // of signs "+" becomes "-", brackets become parentheses and ";" becomes "!". ".profile" has an
    // empty name, so its letters count as extension. The last row shows that bytes are counted:
    // five letters of two bytes make 10, and four of them fill the 8.
    const std::pair<const char *, const char *> cases[] = {
        {"Long Name Track.wav", "Long_Nam.wav"},
        {"Music", "Music"},
        {"mp3", "mp3"},
        {"My Music", "My_Music"},
        {"song.take2.wav", "song_tak.wav"},
        {"a+b[c];d=e,f~g.jpeg", "a-b(c)!d.jpe"},
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {"x.a b", "x.a_b"},
        {".profile", ".pro"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.wav", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.wav"}, // never half a letter
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(shortnames::shortName(name), expected) << name;
}

TEST(EncoderCommand, ShortPathGoesToTheRootAtTheFirstLongDirectory)
{
    // A directory that would itself have to be shortened cannot be renamed for the run, so the
    // file goes to the root under its short name: "/a/My Music/b/song.wav" becomes "/song.wav",
    // although "song.wav" was short already. The last row shows that "." and ".." are resolved
    // before the parts are looked at.
    const std::pair<const char *, const char *> cases[] = {
        {"/Music/Long Name Track.wav", "/Music/Long_Nam.wav"},
        {"/My Music/Long Name Track.wav", "/Long_Nam.wav"},
        {"/a/My Music/b/song.wav", "/song.wav"},
        {"/a/b/../c/./Long Name.wav", "/a/c/Long_Nam.wav"},
    };
    for (const auto &[path, expected] : cases) {
        const auto result = shortnames::shortPath(path);
        EXPECT_EQ(result.path, expected) << path;
        EXPECT_TRUE(result.differs) << path;
    }
    // The flag compares the path with its short form, so a path that is short throughout asks for
    // no rename.
    EXPECT_FALSE(shortnames::shortPath("/a/b/song.wav").differs);
    // A relative path is made absolute against the current directory.
    EXPECT_EQ(shortnames::shortPath("x.wav").path.front(), '/');
}

TEST(EncoderCommand, Mp3FileNames)
{
    // Only a dot in the file name itself starts an extension: in "/x.y/song" the dot belongs to
    // the directory and ".mp3" is appended. Of several dots the last one counts, so
    // "song.take2.wav" keeps "song.take2". An empty directory leaves a bare relative name.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"/x/song.take2.wav", "/out/", "/out/song.take2.mp3"},
        {"/x/track", "/My.Files/", "/My.Files/track.mp3"},
        {"/x/song.wav", "", "song.mp3"},
        {"song.wav", "/out/", "/out/song.mp3"},
        {"/x.y/song", "/out/", "/out/song.mp3"},
    };
    for (const auto &[wav, directory, expected] : cases)
        EXPECT_EQ(mp3FileNameFor(wav, directory), expected) << wav;
}

// The output file takes the encoder's extension; an entry without one makes
// ".mp3" files as ever.
TEST(EncoderCommand, OutputNamesTakeTheEncodersExtension)
{
    // The extension is given without its dot.
    const std::tuple<const char *, const char *, const char *, const char *> names[] = {
        {"/x/song.take2.wav", "/out/", "flac", "/out/song.take2.flac"},
        {"/x/track", "/My.Files/", "opus", "/My.Files/track.opus"},
        {"song.wav", "", "ogg", "song.ogg"},
    };
    for (const auto &[wav, directory, extension, expected] : names)
        EXPECT_EQ(mp3FileNameFor(wav, directory, extension), expected) << wav;

    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("My Song.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderEntry flac = nativeEncoder();
    flac.encoderext = "flac";
    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(flac, wav, dir.path()), run, launch));
    EXPECT_EQ(run.mp3FileName, dir.file("My Song.flac"));
    EXPECT_EQ(launch.commandText, " \"" + wav + "\" -o \"" + dir.file("My Song.flac") + "\" -b 128 -best  ");
    // The same run and launch are used again. Preparing replaces the earlier output name, so
    // nothing of "My Song.flac" is left in the run.
    ASSERT_TRUE(prepareEncoder(requestFor(nativeEncoder(), wav, dir.path()), run, launch));
    EXPECT_EQ(run.mp3FileName, dir.file("My Song.mp3"));

    // A DOS encoder writes the short name, whose extension is cut to three
    // characters, and the file gets its whole extension back afterwards.
    EncoderEntry dos = dosEncoder();
    dos.encoderext = "flac";
    ASSERT_TRUE(prepareEncoder(requestFor(dos, wav, dir.path() + "/"), run, launch));
    ASSERT_EQ(run.renamePairs.size(), 2u);
    // "My Song" has 7 characters and only its blank changes, while "flac" is cut to "fla". The
    // long name in the pair keeps the whole extension, which is how finishEncode can restore it.
    EXPECT_EQ(run.renamePairs[0].shortName, dir.file("My_Song.fla"));
    EXPECT_EQ(run.renamePairs[0].longName, dir.file("My Song.flac"));
    ASSERT_TRUE(writeBytes(dir.file("My_Song.fla"), "flac"));
    EXPECT_EQ(finishEncode(run), 1);
    EXPECT_EQ(readBytes(dir.file("My Song.flac")), "flac");
    EXPECT_TRUE(exists(wav));

    // An encoder whose output would be the WAV file itself starts nothing.
    EncoderEntry wavWriter = nativeEncoder();
    // With this extension the output name becomes "My Song.wav" in the directory of the input, the
    // very path that is to be read.
    wavWriter.encoderext = "wav";
    EXPECT_FALSE(prepareEncoder(requestFor(wavWriter, wav, dir.path()), run, launch));
    EXPECT_TRUE(exists(wav));
}

// One row of the command line table: the fields that vary between the cases and the text that must
// come out. The other pieces are set to the same values for every row in the test body.
struct ParameterCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char *name;
    int channels; // of the WAV file written; 0: no WAV file
    // 0 stands for the encoder's own default and drops the whole bitrate piece, "-b " included.
    std::int32_t bitrate;
    // Multiplier for the bitrate. 0 is not taken as "none": it is applied and writes "-b 0".
    std::int32_t brmath;
    // When set, the bitrate is divided by the channel count of the WAV file, in whole numbers: 128
    // for three channels gives 42.
    std::uint32_t brpc;
    // 0 leaves out both "-o " and the output path, yet the run still learns the output name.
    std::uint32_t acceptsOutput;
    bool highQuality;
    const char *expected; // with $W for the WAV path and $M for the MP3 path
};

class EncoderParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(EncoderParameters, AreAssembledInOrder)
{
    const ParameterCase &c = GetParam();
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("My Song.wav");
    // Without a WAV file no channel count can be read. Preparing succeeds all the same, and the
    // per-channel case keeps the undivided 128.
    if (c.channels > 0) {
        ASSERT_TRUE(writeWav(wav, c.channels, 4));
    }
    EncoderEntry encoder = nativeEncoder();
    // These two and the options below are non-empty so that the position of each piece shows in
    // the text: before, WAV, output, bitrate, quality, after, options.
    encoder.encoderbefore = "-S";
    encoder.encoderafter = "--tt x";
    encoder.encoderbrmath = c.brmath;
    encoder.encoderbrpc = c.brpc;
    encoder.encoderacceptsoutput = c.acceptsOutput;
    EncoderRequest request = requestFor(encoder, wav, dir.path());
    request.bitrate = c.bitrate;
    request.highQuality = c.highQuality;
    request.encoderOptions = "--custom";

    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(request, run, launch));
    // The table is built before the temporary directory exists, so its rows hold markers that are
    // replaced by the real paths here.
    std::string expected = c.expected;
    for (std::size_t at; (at = expected.find("$W")) != std::string::npos;)
        expected.replace(at, 2, wav);
    for (std::size_t at; (at = expected.find("$M")) != std::string::npos;)
        expected.replace(at, 2, dir.file("My Song.mp3"));
    EXPECT_EQ(launch.commandText, expected);
    // The MP3 name is the run's also when it is not passed.
    EXPECT_EQ(run.mp3FileName, dir.file("My Song.mp3"));
    EXPECT_TRUE(run.renamePairs.empty());
}

// The rows change one or two settings against the first. The multiplier and the division by
// channels work together: 128 times 1000 over two channels gives 64000.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderParameters,
    ::testing::Values(
        ParameterCase{"LongNamesQuoted", 2, 128, 1, 0, 1, true, "-S \"$W\" -o \"$M\" -b 128 -best --tt x --custom"},
        ParameterCase{"LowQuality", 2, 128, 1, 0, 1, false, "-S \"$W\" -o \"$M\" -b 128 -fast --tt x --custom"},
        ParameterCase{"DefaultBitrateNoPiece", 2, 0, 1, 1, 1, true, "-S \"$W\" -o \"$M\" -best --tt x --custom"},
        ParameterCase{"PerChannelStereo", 2, 128, 1, 1, 1, true, "-S \"$W\" -o \"$M\" -b 64 -best --tt x --custom"},
        ParameterCase{"PerChannelMono", 1, 128, 1, 1, 1, true, "-S \"$W\" -o \"$M\" -b 128 -best --tt x --custom"},
        ParameterCase{"PerChannelThree", 3, 128, 1, 1, 1, true, "-S \"$W\" -o \"$M\" -b 42 -best --tt x --custom"},
        ParameterCase{"PerChannelUnreadable", 0, 128, 1, 1, 1, true,
                      "-S \"$W\" -o \"$M\" -b 128 -best --tt x --custom"},
        ParameterCase{"BitsPerSecond", 2, 128, 1000, 0, 1, true, "-S \"$W\" -o \"$M\" -b 128000 -best --tt x --custom"},
        ParameterCase{"NoMultiplierWritesZero", 2, 128, 0, 0, 1, true,
                      "-S \"$W\" -o \"$M\" -b 0 -best --tt x --custom"},
        ParameterCase{"PerChannelTimesMultiplier", 2, 128, 1000, 1, 1, true,
                      "-S \"$W\" -o \"$M\" -b 64000 -best --tt x --custom"},
        ParameterCase{"NoOutputPiece", 2, 128, 1, 0, 0, true, "-S \"$W\" -b 128 -best --tt x --custom"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(EncoderCommand, EmptyPiecesKeepTheirBlanks)
{
    // A bare entry: apart from the program, its pieces are left at their defaults. With bitrate 0
    // and no output accepted, those two pieces vanish together with their blanks, whereas the
    // quality, encoderafter and option pieces each keep the blank before them. That makes the
    // three at the end.
    EncoderEntry encoder;
    encoder.encoderexe = "/bin/true";
    EncoderRequest request = requestFor(encoder, "/x/a.wav", "/y");
    request.bitrate = 0;
    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(request, run, launch));
    EXPECT_EQ(launch.commandText, " \"/x/a.wav\"   ");
    EXPECT_EQ(run.mp3FileName, "/y/a.mp3"); // the missing "/" added
}

TEST(EncoderCommand, HostileFileNamesArriveAsOneArgument)
{
    // Quotes and backslashes have to be escaped in the quoted text. The hard cases are a backslash
    // right before a quote and one at the very end, as in "tail\", where it would otherwise
    // swallow the closing quote and join the next argument to the name.
    const char *names[] = {"a \"quoted\" name.wav", "back\\slash\\\".wav", "$HOME `id`; rm -rf x*.wav",
                           "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.wav", "tail\\"};
    for (const char *name : names) {
        const std::string wav = std::string("/music dir/") + name;
        EncoderRun run;
        LaunchRequest launch;
        ASSERT_TRUE(prepareEncoder(requestFor(nativeEncoder(), wav, "/out dir/"), run, launch));
        // The command text is split back into arguments, so the test checks what the encoder would
        // receive and not how the escaping is written.
        const QStringList arguments = argumentsOf(launch);
        ASSERT_GE(arguments.size(), 3) << name;
        EXPECT_EQ(arguments[0].toStdString(), wav);
        EXPECT_EQ(arguments[1].toStdString(), "-o");
        EXPECT_EQ(arguments[2].toStdString(), run.mp3FileName);
    }
}

// Relative names in the current directory (an empty temporary or MP3
// directory) that begin with "-" must not reach the encoder as options.
TEST(EncoderCommand, NamesBeginningWithADashAreNoOptions)
{
    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(nativeEncoder(), "-V0 --help.wav", ""), run, launch));
    // The name kept in the run stays plain. Only the command line gets "./" in front, which names
    // the same file but no longer begins with a dash.
    EXPECT_EQ(run.mp3FileName, "-V0 --help.mp3");
    const QStringList arguments = argumentsOf(launch);
    ASSERT_GE(arguments.size(), 3);
    EXPECT_EQ(arguments[0].toStdString(), "./-V0 --help.wav");
    EXPECT_EQ(arguments[2].toStdString(), "./-V0 --help.mp3");
}

// The MP3 directory holds up to 255 bytes before its "/": all of it is used,
// and a longer one is refused rather than cut into another directory.
TEST(EncoderCommand, Mp3DirectoryOfUpTo255BytesIsUsedWholeAndALongerOneRefused)
{
    Launcher launcher;
    // One "/" and 254 letters make exactly 255 bytes. The second round adds a final "/", which
    // does not count towards the limit, and both rounds must give the same output name.
    const std::string fits = "/" + std::string(254, 'm');
    for (const std::string &directory : {fits, fits + "/"}) {
        EncoderRun run;
        LaunchRequest launch;
        ASSERT_TRUE(prepareEncoder(requestFor(nativeEncoder(), "/x/a.wav", directory), run, launch));
        EXPECT_EQ(run.mp3FileName, fits + "/a.mp3");
        EXPECT_EQ(argumentsOf(launch)[2].toStdString(), fits + "/a.mp3");
    }
    // One letter more makes 256 bytes, which is refused with and without the final "/".
    // startEncoder passes the refusal on as 0.
    const std::string tooLong = fits + "n";
    for (const std::string &directory : {tooLong, tooLong + "/"}) {
        EncoderRun run;
        LaunchRequest launch;
        EXPECT_FALSE(prepareEncoder(requestFor(nativeEncoder(), "/x/a.wav", directory), run, launch)) << directory;
        EXPECT_EQ(startEncoder(launcher, requestFor(nativeEncoder(), "/x/a.wav", directory), run), 0);
    }
}

TEST(EncoderCommand, DosEncoderWithShortNamesAlreadyRenamesNothing)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    // "TRACK01.WAV" and "TRACK01.mp3" equal their own short forms, so even a DOS encoder gets the
    // original paths.
    const std::string wav = dir.file("TRACK01.WAV");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(dosEncoder(), wav, dir.path() + "/"), run, launch));
    EXPECT_TRUE(run.renamePairs.empty());
    EXPECT_TRUE(exists(wav));
    EXPECT_EQ(launch.commandText, " \"" + wav + "\" -o \"" + dir.file("TRACK01.mp3") + "\" -b 128 -best  ");
    // No MP3 file was written here, but with no pairs there is no rename that could fail, so the
    // result is 1. It tells about the renames, not about whether the output exists.
    EXPECT_EQ(finishEncode(run), 1);
}

TEST(EncoderCommand, ShortNamesTakenByOtherFilesAreNeverUsed)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    // Both plain short names are taken, and for the MP3 file the first numbered one too. Input and
    // output are numbered separately, each by its own extension, so the WAV file gets "~1" and the
    // MP3 file "~2".
    ASSERT_TRUE(writeBytes(dir.file("Long_Nam.wav"), "other wav"));
    ASSERT_TRUE(writeBytes(dir.file("Long_Nam.mp3"), "other mp3"));
    ASSERT_TRUE(writeBytes(dir.file("Long_N~1.mp3"), "other mp3 too"));

    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(dosEncoder(), wav, dir.path()), run, launch));
    ASSERT_EQ(run.renamePairs.size(), 2u);
    EXPECT_EQ(run.renamePairs[0].shortName, dir.file("Long_N~2.mp3"));
    EXPECT_EQ(run.renamePairs[1].shortName, dir.file("Long_N~1.wav"));
    // The files that held the names first must be left untouched, both by preparing and by the
    // renaming back.
    EXPECT_EQ(readBytes(dir.file("Long_Nam.wav")), "other wav");
    EXPECT_TRUE(exists(dir.file("Long_N~1.wav")));
    EXPECT_EQ(finishEncode(run), 0); // no MP3 was written
    EXPECT_TRUE(exists(wav));
    EXPECT_EQ(readBytes(dir.file("Long_Nam.mp3")), "other mp3");
    EXPECT_EQ(readBytes(dir.file("Long_N~1.mp3")), "other mp3 too");
}

TEST(EncoderCommand, NoFreeShortNameStartsNothing)
{
    Launcher launcher;
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    ASSERT_TRUE(writeBytes(dir.file("Long_Nam.wav"), "x"));
    for (int n = 1; n <= 99; ++n) {
        // The suffix has to fit into the 8 characters, so the name gives way to it: "~1" leaves
        // "Long_N~1" and "~10" leaves "Long_~10". With the plain name and the numbers 1 to 99
        // taken, the search gives up.
        const std::string suffix = "~" + std::to_string(n);
        ASSERT_TRUE(writeBytes(dir.file(std::string("Long_Nam").substr(0, 8 - suffix.size()) + suffix + ".wav"), "x"));
    }
    EncoderRun run;
    EXPECT_EQ(startEncoder(launcher, requestFor(dosEncoder(), wav, dir.path()), run), 0);
    // The short MP3 name was still free, but no pair may remain when the WAV file cannot be
    // renamed, or a later finishEncode would try to rename files that were never moved.
    EXPECT_TRUE(run.renamePairs.empty());
    EXPECT_TRUE(exists(wav));
}

TEST(EncoderCommand, FailedStartRenamesTheWavFileBack)
{
    Launcher launcher;
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderEntry encoder = dosEncoder();
    // Preparing goes through and renames the WAV file, and only the launch fails. startEncoder
    // then has to undo the rename itself, since a caller that gets 0 has no end to wait for.
    encoder.encoderexe = dir.file("no-such-encoder");
    EncoderRun run;
    EXPECT_EQ(startEncoder(launcher, requestFor(encoder, wav, dir.path()), run), 0);
    EXPECT_TRUE(exists(wav));
    EXPECT_FALSE(exists(dir.file("Long_Nam.wav")));
    EXPECT_TRUE(run.renamePairs.empty());
    // Unlike after finishEncode, the output name is still in the run after a failed start.
    EXPECT_EQ(run.mp3FileName, dir.file("Long Name Track.mp3"));
}

TEST(EncoderCommand, UnknownTypeStartsNothing)
{
    Launcher launcher;
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    EncoderEntry encoder = nativeEncoder();
    // The rest of the entry is the native one used elsewhere, so the type is the only difference.
    encoder.encodertype = static_cast<ProgramType>(7);
    EncoderRun run;
    EXPECT_EQ(startEncoder(launcher, requestFor(encoder, dir.file("a.wav"), dir.path()), run), 0);
}

TEST(EncoderCommand, StartedDosEncoderEndsAndNamesComeBack)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    // A stand-in for a DOS encoder: copies its input to its output.
    const std::string tool = dir.file("copy.sh");
    // The arguments are the WAV path, "-o" and the output path, so the output is "$3". This relies
    // on encoderbefore being empty; a piece there would shift the numbers.
    ASSERT_TRUE(writeBytes(tool, "#!/bin/sh\ncp \"$1\" \"$3\"\n"));
    // The script must be executable to be started, and readable because the shell opens it by its
    // name.
    QFile::setPermissions(QString::fromStdString(tool), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EncoderEntry encoder = dosEncoder();
    encoder.encoderexe = tool;
    EncoderRequest request = requestFor(encoder, wav, dir.path());
    EndReceiver receiver;

    EncoderRun run;
    // The receiver's own launcher is used so that the end of this program is reported to the
    // receiver, which waits for it below.
    const AppHandle app = startEncoder(receiver.launcher, request, run);
    ASSERT_GT(app, 0);
    // The end has to be awaited before finishEncode. Earlier, the MP3 file might not exist yet and
    // the WAV file could be renamed while the script still needs its short name.
    ASSERT_TRUE(receiver.waitFor(app));
    EXPECT_EQ(receiver.exitCodes[app], 0);
    EXPECT_EQ(finishEncode(run), 1);
    EXPECT_EQ(readBytes(dir.file("Long Name Track.mp3")), readBytes(wav));
    EXPECT_FALSE(exists(dir.file("Long_Nam.wav")));
}

TEST(EncoderCommand, Mp3FileThatIsTheWavFileItselfIsRefused)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    // The input already ends in ".mp3" and lies in the MP3 directory, so the output name derived
    // from it is the same path. The encoder would write over the file it reads.
    const std::string wav = dir.file("odd.mp3");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderRun run;
    LaunchRequest launch;
    EXPECT_FALSE(prepareEncoder(requestFor(nativeEncoder(), wav, dir.path()), run, launch));
    EXPECT_TRUE(exists(wav));
}

TEST(EncoderCommand, LongNamesReachTheCommandLineWhole)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderRequest request = requestFor(dosEncoder(), wav, dir.path());
    std::string options(255, 'o');
    request.encoderOptions = options;
    request.encoder.encoderbefore = std::string(63, 'b');
    request.encoder.encoderafter = std::string(63, 'a');
    request.encoder.encoderhq = std::string(63, 'h');
    const std::string deep = dir.mkdir(std::string(200, 'd')) + "/" + std::string(200, 'w') + ".wav";
    ASSERT_TRUE(writeWav(deep, 2, 4));
    request.inputWavPath = deep;
    // This directory falls under the limit of 255 bytes too. The "/" and 200 letters take 201, so
    // the path of the temporary directory may have at most 54.
    request.mp3Directory = dir.path() + "/" + std::string(200, 'd');
    // The request began as a DOS one. It must be vio here, as a DOS encoder would be given
    // shortened names and the long ones would not reach the command line.
    request.encoder.encodertype = ProgramType::vio;
    EncoderRun run;
    LaunchRequest launch;
    // Names are limited by the system only: two of them past 1023 bytes
    // together still reach the encoder whole beside the widest other pieces.
    ASSERT_TRUE(prepareEncoder(request, run, launch));
    const QStringList arguments = argumentsOf(launch);
    ASSERT_GE(arguments.size(), 4);
    // The non-empty encoderbefore is argument 0, so the WAV path moves to 1 and the output path,
    // after "-o", to 3.
    EXPECT_EQ(arguments[1].toStdString(), deep);
    EXPECT_EQ(arguments[3].toStdString(), request.mp3Directory + "/" + std::string(200, 'w') + ".mp3");
    EXPECT_TRUE(exists(deep));
}

TEST(EncoderCommand, RenameBackOfAVanishedWavFileFails)
{
    ShortTempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string wav = dir.file("Long Name Track.wav");
    ASSERT_TRUE(writeWav(wav, 2, 4));
    EncoderRun run;
    LaunchRequest launch;
    ASSERT_TRUE(prepareEncoder(requestFor(dosEncoder(), wav, dir.path()), run, launch));
    ASSERT_TRUE(writeBytes(dir.file("Long_Nam.mp3"), "mp3"));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dir.file("Long_Nam.wav"))));
    // One failed pair makes the whole result 0, but it does not stop the other from being renamed.
    EXPECT_EQ(finishEncode(run), 0);
    EXPECT_EQ(readBytes(dir.file("Long Name Track.mp3")), "mp3"); // the other pair still done
}

} // namespace
