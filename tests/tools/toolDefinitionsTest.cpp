/*
 * Turns texts in the tool definition format into grabber and encoder entries and compares every
 * step with the expected fields, then checks two values derived from an entry: the output
 * extension and the estimated encoded size. The first tests hand text straight to the parse
 * functions, each of which takes only its own kind out of the same text. The tests on
 * ToolDefinitionFile write real files into a temporary directory and go through the read
 * functions, where a file that cannot be opened must differ from an empty one. Tests of the
 * default file name change the process's current directory and restore it before they check
 * results.
 */
#include "tools/toolDefinitions.h"
#include "tools/toolLists.h"

#include "support/boundedChild.h"
#include "tools/encodedSize.h"
#include "tools/mp3Bitrate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// The example file of the tool definition format, both kinds in one file.
const char *const kExample = "#grabbers\n"
                             "grabberid=Grabber A\n"
                             "grabberexe=c:\\tools\\cdread.exe\n"
                             "grabbertype=vio\n"
                             "grabberin=\"-t \"\n"
                             "grabberout=\"-o \"\n"
                             "grabbermangling=Track%02d.wav\n"
                             "grabberacceptsoutput=true\n"
                             "grabbernodrive=false\n"
                             "#encoders\n"
                             "encoderid=\"Encoder B (DOS)\"\n"
                             "encoderexe=c:\\dos\\mpenc.exe\n"
                             "encodertype=vdm\n"
                             "encoderout=\"-o \"\n"
                             "encoderlq=-fast\n"
                             "encoderhq=-best     # slower\n"
                             "encoderbitrate=\"-b \"\n"
                             "encoderbrmath=1\n"
                             "encoderbrpc=false\n"
                             "encoderacceptsoutput=true\n";

TEST(ToolDefinitions, ExampleFileGivesOneEntryOfEachKind)
{
    const auto grabbers = parseGrabberDefinitions(kExample);
    ASSERT_EQ(grabbers.size(), 1u);
    const GrabberEntry &g = grabbers[0];
    EXPECT_EQ(g.grabberid, "Grabber A");
    EXPECT_EQ(g.grabberexe, "c:\\tools\\cdread.exe");
    EXPECT_EQ(g.grabbertype, ProgramType::vio);
    // The quotes around the value are gone but the blank inside them stays. Without quotes the
    // value would have been trimmed to "-t".
    EXPECT_EQ(g.grabberin, "-t ");
    EXPECT_EQ(g.grabberout, "-o ");
    EXPECT_EQ(g.grabbermangling, "Track%02d.wav");
    EXPECT_EQ(g.grabberacceptsoutput, 1u);
    EXPECT_EQ(g.grabbernodrive, 0u);
    // The example has no line for this key, so the field keeps its empty default.
    EXPECT_TRUE(g.grabberbefore.empty());
    EXPECT_TRUE(g.grabberafter.empty());

    const auto encoders = parseEncoderDefinitions(kExample);
    ASSERT_EQ(encoders.size(), 1u);
    const EncoderEntry &e = encoders[0];
    EXPECT_EQ(e.encoderid, "Encoder B (DOS)");
    EXPECT_EQ(e.encoderexe, "c:\\dos\\mpenc.exe");
    EXPECT_EQ(e.encodertype, ProgramType::vdm);
    EXPECT_TRUE(e.encoderin.empty());
    EXPECT_EQ(e.encoderout, "-o ");
    EXPECT_EQ(e.encoderlq, "-fast");
    // The value was written as "-best     # slower": the unquoted hash cuts the line, and the
    // blanks before it go too.
    EXPECT_EQ(e.encoderhq, "-best");
    EXPECT_EQ(e.encoderbitrate, "-b ");
    EXPECT_EQ(e.encoderbrmath, 1);
    EXPECT_EQ(e.encoderbrpc, 0u);
    EXPECT_EQ(e.encoderacceptsoutput, 1u);
    EXPECT_TRUE(e.encoderbefore.empty());
    EXPECT_TRUE(e.encoderafter.empty());
}

// One grabber entry opened by the first line, then one line under test: what
// field it leaves behind.
struct LineCase {
    // Becomes the last part of the test's name, so it has to be unique among the rows and made of
    // letters, digits or underscores only.
    const char *name;
    // May hold several lines, as the rows with two keys do.
    const char *line;
    const char *expectedAfter; // grabberafter after the line
};

class GrabberLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(GrabberLine, SetsTheFieldAsTheFormatSays)
{
    // No newline is added after the row's text, so most rows also check that a last line without a
    // line end is still read.
    const std::string text = std::string("grabberid=G\n") + GetParam().line;
    const auto grabbers = parseGrabberDefinitions(text);
    // An assertion rather than an expectation, as the next line indexes the list and an empty one
    // would be read out of range.
    ASSERT_EQ(grabbers.size(), 1u);
    EXPECT_EQ(grabbers[0].grabberafter, GetParam().expectedAfter);
}

// The second equals sign is looked for before the quotes are considered: "a=b" in quotes is cut to
// a quote and an a, and that unmatched quote stays in the value. A quote standing alone gives an
// empty value instead. Rows that expect an empty text cover both a value set to nothing and a line
// that was passed over, since the field starts empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, GrabberLine,
    ::testing::Values(LineCase{"Plain", "grabberafter=x", "x"}, LineCase{"CrLf", "grabberafter=x\r\n", "x"},
                      LineCase{"LoneCrStays", "grabberafter=x\ry", "x\ry"},
                      LineCase{"BlanksAroundEquals", "  grabberafter  =  x  ", "x"},
                      LineCase{"KeyInCapitals", "GRABBERAFTER=x", "x"},
                      LineCase{"QuotesKeepBlanks", "grabberafter=\" x \"", " x "},
                      LineCase{"QuotedHashKept", "grabberafter=\"a #b\"", "a #b"},
                      LineCase{"UnquotedHashCuts", "grabberafter=a   #b", "a"},
                      LineCase{"SecondEqualsCuts", "grabberafter=a=b", "a"},
                      LineCase{"EqualsInsideQuotesCuts", "grabberafter=\"a=b\"", "\"a"},
                      LineCase{"EmptyValue", "grabberafter=", ""}, LineCase{"NoEquals", "grabberafter x", ""},
                      LineCase{"NothingBeforeEquals", "=x", ""}, LineCase{"CommentLine", "#grabberafter=x", ""},
                      LineCase{"UnknownKey", "grabberafterx=x", ""}, LineCase{"OtherKindsKey", "encoderafter=x", ""},
                      LineCase{"OtherKindsIdClosesNothing", "encoderid=E\ngrabberafter=x", "x"},
                      LineCase{"LaterValueWins", "grabberafter=x\ngrabberafter=y", "y"},
                      LineCase{"SingleQuoteBecomesEmpty", "grabberafter=\"", ""}),
    [](const auto &row) { return std::string(row.param.name); });

// A NUL byte from a binary file ends the line's text there.
TEST(ToolDefinitions, NulByteEndsOnlyItsLine)
{
    // The literal holds a real NUL in the middle. The escape ends at the j, which is no octal
    // digit.
    const char bytes[] = "grabberid=G\ngrabberafter=x\0junk\ngrabberbefore=b\n";
    // The length is given because a string made from the bare pointer would stop at the NUL. One
    // is taken off for the terminator that the compiler adds to the literal.
    const std::string text(bytes, sizeof bytes - 1);
    const auto grabbers = parseGrabberDefinitions(text);
    ASSERT_EQ(grabbers.size(), 1u);
    EXPECT_EQ(grabbers[0].grabberafter, "x");
    // The following line is still read, so the search for the line end has to go on past the NUL.
    EXPECT_EQ(grabbers[0].grabberbefore, "b");
}

// One value tried on two keys at once, the program type and a flag, with the outcome expected for
// each.
struct KeywordCase {
    const char *value;
    ProgramType type; // starting from vdm
    // Starting from 1, so a 0 here shows that the value was written as false and not passed over.
    std::uint32_t flag;
};

TEST(ToolDefinitions, TypeKeywordsAndFlagsIgnoreCase)
{
    // Words that are no type, such as "yes" or an empty value, leave vdm in place. The flag has no
    // such third outcome: only "true", in any case and with or without quotes, gives 1, and
    // everything else, "1" included, gives 0.
    const KeywordCase cases[] = {
        {"vio", ProgramType::vio, 0},  {"VDM", ProgramType::vdm, 0},      {"Win32OS2", ProgramType::win32os2, 0},
        {"dos", ProgramType::vdm, 0},  {"", ProgramType::vdm, 0},         {"true", ProgramType::vdm, 1},
        {"True", ProgramType::vdm, 1}, {"TRUE", ProgramType::vdm, 1},     {"yes", ProgramType::vdm, 0},
        {"1", ProgramType::vdm, 0},    {"\"true\"", ProgramType::vdm, 1},
    };
    for (const KeywordCase &c : cases) {
        // Each key is given twice, first with a known value and then with the one under test. That
        // way a value that is ignored can be told from one that is stored.
        const std::string text = std::string("grabberid=G\ngrabbertype=vdm\ngrabbertype=") + c.value +
                                 "\ngrabberacceptsoutput=true\ngrabberacceptsoutput=" + c.value + "\n";
        const auto grabbers = parseGrabberDefinitions(text);
        ASSERT_EQ(grabbers.size(), 1u) << c.value;
        EXPECT_EQ(grabbers[0].grabbertype, c.type) << c.value;
        EXPECT_EQ(grabbers[0].grabberacceptsoutput, c.flag) << c.value;
    }
}

TEST(ToolDefinitions, BitrateMultiplierIsTheLeadingInteger)
{
    // Reading stops at the first character that does not fit, so "12abc" gives 12, and "- 3" gives
    // 0 because a blank follows the sign. Values beyond 32 bits end at the nearest limit instead
    // of wrapping. The lowest limit is written as a subtraction because 2147483648 does not fit an
    // int.
    const std::pair<const char *, std::int32_t> cases[] = {
        {"1", 1},
        {"1000", 1000},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto &[value, expected] : cases) {
        const auto encoders = parseEncoderDefinitions(std::string("encoderid=E\nencoderbrmath=") + value);
        ASSERT_EQ(encoders.size(), 1u);
        EXPECT_EQ(encoders[0].encoderbrmath, expected) << value;
    }
    // Not given at all: 0, so a chosen bitrate is written as 0.
    EXPECT_EQ(parseEncoderDefinitions("encoderid=E\n")[0].encoderbrmath, 0);
}

// encoderext after an entry that said "ogg": the field and the extension the
// output file gets.
TEST(ToolDefinitions, OutputExtensionIsMp3UnlessTheEntryNamesOne)
{
    // Each row holds the line, the field it leaves and the extension that follows from the field.
    // Leading dots are dropped and capitals kept. An empty field falls back to mp3, and a value
    // with a slash is refused, which leaves the earlier "ogg". The last row has 18 characters, of
    // which the field holds 15.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"encoderext=flac", "flac", "flac"},
        {"ENCODEREXT=opus", "opus", "opus"},
        {"encoderext=.flac", "flac", "flac"},
        {"encoderext=..oga", "oga", "oga"},
        {"encoderext=\"FLAC\"", "FLAC", "FLAC"},
        {"encoderext=", "", "mp3"},
        {"encoderext=.", "", "mp3"},
        {"encoderext=a/b", "ogg", "ogg"}, // would make the name a path
        {"encoderext=../x", "ogg", "ogg"},
        {"encoderext=0123456789abcdefgh", "0123456789abcde", "0123456789abcde"},
    };
    for (const auto &[line, field, extension] : cases) {
        // The entry already says "ogg" before the line under test, so a replaced, an emptied and a
        // refused value give three different results.
        const auto encoders = parseEncoderDefinitions(std::string("encoderid=E\nencoderext=ogg\n") + line);
        ASSERT_EQ(encoders.size(), 1u);
        EXPECT_EQ(encoders[0].encoderext, field) << line;
        EXPECT_EQ(encoderOutputExtension(encoders[0]), extension) << line;
    }
    // An entry of a file written before the key existed makes MP3 files.
    const auto old = parseEncoderDefinitions(kExample);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_TRUE(old[0].encoderext.empty());
    EXPECT_EQ(encoderOutputExtension(old[0]), "mp3");
    // A ratio of 0 stands for none given, and the size estimate then goes by the bitrate.
    EXPECT_EQ(old[0].encodersizeratio, 0.0);
}

TEST(ToolDefinitions, SizeRatioIsADecimalNumberInAnyLocale)
{
    // The whole value has to be digits with at most one point, and at least one digit: ".55" and
    // "2." count, "." does not. A sign, a comma, an exponent or a trailing letter makes the result
    // 0 rather than the part read so far, unlike the bitrate multiplier, which takes leading
    // digits.
    const std::pair<const char *, double> cases[] = {
        {"0.6", 0.6},  {"1", 1.0},   {".55", 0.55}, {"2.", 2.0}, {"\"0.7\"", 0.7}, {"0", 0.0},     {"0,6", 0.0},
        {"-0.5", 0.0}, {"abc", 0.0}, {"0.6x", 0.0}, {"", 0.0},   {".", 0.0},       {"1.2.3", 0.0}, {"1e3", 0.0},
    };
    for (const auto &[value, expected] : cases) {
        const auto encoders = parseEncoderDefinitions(std::string("encoderid=E\nencodersizeratio=") + value);
        ASSERT_EQ(encoders.size(), 1u);
        EXPECT_DOUBLE_EQ(encoders[0].encodersizeratio, expected) << value;
    }
}

// The size column's estimate: by the ratio when the entry gives one, else
// by the bitrate as for every MP3 encoder.
TEST(ToolDefinitions, EncodedSizeFollowsTheRatioOrTheBitrate)
{
    // Left at its defaults, so its ratio is 0 and it takes the bitrate path.
    EncoderEntry mp3;
    EncoderEntry flac;
    flac.encodersizeratio = 0.6;
    struct Case {
        const EncoderEntry *entry;
        std::uint32_t bytes;
        std::uint32_t bytesPerSecond;
        std::uint16_t kbps;
        std::uint32_t expected;
    };
    // 1764000 bytes at 176400 bytes per second are 10 seconds of sound, and 0.6 of them are
    // 1058400 bytes. The first row compares with estimateMp3Size itself, so it checks only that
    // the call is passed on with the same numbers. The row with the largest 32-bit size gives
    // 4294967295 * 0.6 = 2576980377, which a calculation in 32-bit integers could not reach by
    // multiplying first.
    const Case cases[] = {
        {&mp3, 1764000, 176400, 128, estimateMp3Size(1764000, 176400, 128)},
        {&mp3, 1764000, 176400, 0, 0},
        {&flac, 1764000, 176400, 128, 1058400},
        {&flac, 1764000, 176400, 0, 1058400}, // the bitrate means nothing to it
        {&flac, 1764000, 0, 0, 1058400},      // nor the byte rate
        {&flac, 5, 176400, 128, 3},           // 3.0
        {&flac, 3, 176400, 128, 2},           // 1.8 rounds up
        {&flac, 1, 176400, 128, 1},           // 0.6 rounds up
        {&flac, 0, 176400, 128, 0},
        {&flac, 0xFFFFFFFFu, 176400, 128, 2576980377u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(estimateEncodedSize(*c.entry, c.bytes, c.bytesPerSecond, c.kbps), c.expected)
            << c.bytes << " " << c.kbps;
    EncoderEntry bigger;
    // Three times 4294967295 is 12884901885, too much for 32 bits. The estimate has to stop at the
    // largest value, since a wrapped one would show a huge file as a smaller one.
    bigger.encodersizeratio = 3;
    EXPECT_EQ(estimateEncodedSize(bigger, 0xFFFFFFFFu, 176400, 128), 0xFFFFFFFFu);
}

TEST(ToolDefinitions, KeysBeforeTheFirstIdAreIgnored)
{
    // An encoder id opens no grabber entry, so "early" has no entry to go to and is dropped. It
    // must not be saved up for the entry that follows.
    const auto grabbers = parseGrabberDefinitions("encoderid=E\ngrabberexe=early\ngrabberid=G\ngrabberin=-t\n");
    ASSERT_EQ(grabbers.size(), 1u);
    EXPECT_TRUE(grabbers[0].grabberexe.empty());
    EXPECT_EQ(grabbers[0].grabberin, "-t");
}

TEST(ToolDefinitions, EmptyAndCommentOnlyFilesGiveNoEntries)
{
    // Covers no text at all, bare line ends, an id inside a comment, and lines of blanks, tabs and
    // a carriage return. Both parsers see each text.
    for (const char *text : {"", "\n\n", "# nothing here\n#grabberid=G\n", "   \r\n\t\n"}) {
        EXPECT_TRUE(parseGrabberDefinitions(text).empty()) << text;
        EXPECT_TRUE(parseEncoderDefinitions(text).empty()) << text;
    }
}

TEST(ToolDefinitions, EntriesKeepFileOrderAndDuplicateIds)
{
    // The id key opens a new entry in whatever case it is written. The second A must not update
    // the first one, so "c" goes to the third entry and the first keeps its own program.
    const auto encoders = parseEncoderDefinitions("encoderid=A\nencoderexe=a\n"
                                                  "Encoderid=B\nencoderexe=b\n"
                                                  "ENCODERID=A\nencoderexe=c\n");
    ASSERT_EQ(encoders.size(), 3u);
    EXPECT_EQ(encoders[0].encoderid, "A");
    EXPECT_EQ(encoders[1].encoderid, "B");
    EXPECT_EQ(encoders[2].encoderid, "A");
    EXPECT_EQ(encoders[2].encoderexe, "c");
}

TEST(ToolDefinitions, ValuesLongerThanTheirFieldAreCut)
{
    // 300 characters are longer than every field used here, while each line with its key stays
    // below the 511 characters of one read. So only the limits of the fields cut anything.
    const std::string longValue(300, 'x');
    const std::string text = "grabberid=" + longValue + "\ngrabberexe=" + longValue + "\ngrabberin=" + longValue +
                             "\ngrabberbefore=" + longValue + "\n";
    const auto grabbers = parseGrabberDefinitions(text);
    ASSERT_EQ(grabbers.size(), 1u);
    // The limits differ by field: 63 bytes for the id and the command before, 127 for the program
    // and 31 for the input option.
    EXPECT_EQ(grabbers[0].grabberid, std::string(63, 'x'));
    EXPECT_EQ(grabbers[0].grabberexe, std::string(127, 'x'));
    EXPECT_EQ(grabbers[0].grabberin, std::string(31, 'x'));
    EXPECT_EQ(grabbers[0].grabberbefore, std::string(63, 'x'));

    // A cut never splits a UTF-8 character: of three-byte characters a
    // 31-byte field holds ten.
    std::string wide;
    // 21 characters of three bytes make 63 bytes, about twice what the field holds.
    for (int i = 0; i < 21; ++i)
        wide += "\xe2\x82\xac";
    const auto cut = parseGrabberDefinitions("grabberid=G\ngrabberin=" + wide)[0].grabberin;
    // 31 bytes would end one byte into the eleventh character, so the cut goes back to 30.
    EXPECT_EQ(cut.size(), 30u);
    EXPECT_EQ(cut, wide.substr(0, 30));
}

TEST(ToolDefinitions, OverlongLineIsReadAsSeveralLines)
{
    // 511 characters make one read; the rest of the line is a line of its
    // own, here one that sets a key.
    const std::string head = "grabberafter=" + std::string(511 - 13, 'a');
    // The key and equals sign take 13 characters and the filler 498, together exactly 511. No
    // newline follows, so the second key starts right where the first read stopped.
    const auto grabbers = parseGrabberDefinitions("grabberid=G\n" + head + "grabberbefore=tail\n");
    ASSERT_EQ(grabbers.size(), 1u);
    // The value of 498 characters is then cut again, to the 63 its field holds.
    EXPECT_EQ(grabbers[0].grabberafter, std::string(63, 'a'));
    EXPECT_EQ(grabbers[0].grabberbefore, "tail");

    // The line end just past a full read gives an empty line, which is skipped.
    const auto exact = parseGrabberDefinitions("grabberid=G\n" + head + "\ngrabberbefore=b\n");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].grabberbefore, "b");
}

TEST(ToolDefinitions, AThousandEntries)
{
    // Checks that the list grows with the file, and the last entry is looked at because a limit or
    // a mix-up of entries would show there first.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "encoderid=E" + std::to_string(i) + "\nencoderexe=x" + std::to_string(i) + "\n";
    const auto encoders = parseEncoderDefinitions(text);
    ASSERT_EQ(encoders.size(), 1000u);
    EXPECT_EQ(encoders[999].encoderid, "E999");
    EXPECT_EQ(encoders[999].encoderexe, "x999");
}

TEST(ToolDefinitions, BinaryGarbageNeverCrashes)
{
    // Every byte value, lines of any length, unbalanced quotes and equals.
    std::string garbage;
    // A fixed start value makes the same bytes on every run, which the exact counts below rely on.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps by definition, so the overflow here is intended and the
        // sequence is the same everywhere.
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // cycle.
        garbage += static_cast<char>(state >> 16);
        if (i % 997 == 0)
            garbage += "\ngrabberid=\"=#\r\nencoderid=";
    }
    const auto grabbers = parseGrabberDefinitions(garbage);
    const auto encoders = parseEncoderDefinitions(garbage);
    // Each of the 201 insertions (i = 0, 997, ..., 199400) opens one entry of
    // each kind; the random bytes hold no "grabberid=" or "encoderid=" of
    // their own at a line start.
    EXPECT_EQ(grabbers.size(), 201u);
    EXPECT_EQ(encoders.size(), 201u);
}

// Gives each test a directory of its own, which is deleted with everything in it when the fixture
// goes.
class ToolDefinitionFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the bytes with their explicit length, so NULs would be kept, and returns the full
    // path. The file is closed when the function returns, so a reader that opens the path
    // afterwards finds all of it.
    std::string write(const char *name, const std::string &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        // An expectation, because the asserting macros need a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
};

TEST_F(ToolDefinitionFile, ReadsBothKindsFromOneFile)
{
    // One path is read twice, once for each kind, and neither reader is disturbed by the other's
    // lines.
    const std::string path = write("quendril.cfg", kExample);
    std::vector<GrabberEntry> grabbers;
    std::vector<EncoderEntry> encoders;
    EXPECT_TRUE(readGrabberDefinitions(path.c_str(), grabbers));
    EXPECT_TRUE(readEncoderDefinitions(path.c_str(), encoders));
    ASSERT_EQ(grabbers.size(), 1u);
    ASSERT_EQ(encoders.size(), 1u);
    EXPECT_EQ(grabbers[0].grabberid, "Grabber A");
    EXPECT_EQ(encoders[0].encoderhq, "-best");
}

TEST_F(ToolDefinitionFile, FileThatCannotBeOpenedLeavesTheListUnchanged)
{
    // The list starts with two entries, one of them marked, so a list that was cleared or refilled
    // could not pass for an unchanged one.
    std::vector<GrabberEntry> grabbers(2);
    grabbers[0].grabberid = "kept";
    const std::string missing = dir.filePath("missing.cfg").toStdString();
    EXPECT_FALSE(readGrabberDefinitions(missing.c_str(), grabbers));
    // On Linux a directory can be opened for reading, and only the read fails, so this checks a
    // refusal that a plain open would not give.
    EXPECT_FALSE(readGrabberDefinitions(dir.path().toStdString().c_str(), grabbers)); // a directory
    ASSERT_EQ(grabbers.size(), 2u);
    EXPECT_EQ(grabbers[0].grabberid, "kept");

    std::vector<EncoderEntry> encoders(1);
    EXPECT_FALSE(readEncoderDefinitions(missing.c_str(), encoders));
    EXPECT_EQ(encoders.size(), 1u);
}

// A pipe or device named quendril.cfg is a file that cannot be opened, at
// once: a pipe without a writer must not hold the page up.
TEST_F(ToolDefinitionFile, PipeOrDeviceIsRefusedWithoutWaiting)
{
    const std::string fifo = dir.filePath("quendril.cfg").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, std::string("/dev/null")}) {
        // Opening a pipe for reading normally blocks until a writer comes, so the calls run in a
        // child process with a time bound, and a hang shows as kChildHung instead of stopping the
        // test run. Only an exit code comes back, which is why all checks are joined into one
        // bool.
        const int code = exitCodeInChild([&] {
            std::vector<GrabberEntry> grabbers(1);
            std::vector<EncoderEntry> encoders(2);
            return !readGrabberDefinitions(path.c_str(), grabbers) && !readEncoderDefinitions(path.c_str(), encoders) &&
                   grabbers.size() == 1 && encoders.size() == 2;
        });
        EXPECT_EQ(code, 0) << path << (code == kChildHung ? ": hung" : ": not refused");
    }
}

TEST_F(ToolDefinitionFile, EmptyFileSucceedsWithAnEmptyList)
{
    const std::string path = write("empty.cfg", "");
    // Starts with three entries: a successful read replaces the list even with nothing, where a
    // failed one would have left all three.
    std::vector<EncoderEntry> encoders(3);
    EXPECT_TRUE(readEncoderDefinitions(path.c_str(), encoders));
    EXPECT_TRUE(encoders.empty());
}

TEST_F(ToolDefinitionFile, DefaultNameIsReadInTheCurrentDirectory)
{
    write("quendril.cfg", kExample);
    // The current directory belongs to the whole process. It is put back before the assertions,
    // because a failing one leaves the test at once and later tests would run in a deleted
    // directory.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto grabbers = readGrabberDefinitions();
    const auto encoders = readEncoderDefinitions();
    QDir::setCurrent(before);
    ASSERT_EQ(grabbers.size(), 1u);
    ASSERT_EQ(encoders.size(), 1u);
}

} // namespace

// The lists the session reads once: the tool file of the current directory,
// looked up by the exact id, the first of equal ids winning.
TEST_F(ToolDefinitionFile, ToolListsFindTheFirstEntryOfAnExactId)
{
    write("quendril.cfg", "grabberid=Grab\ngrabberexe=first\ngrabberid=Grab\ngrabberexe=second\n"
                          "encoderid=Lame\nencoderexe=lame\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const ToolLists tools = readToolLists();
    QDir::setCurrent(previous);

    ASSERT_EQ(tools.grabbers.size(), 2u);
    ASSERT_NE(tools.findGrabber("Grab"), nullptr);
    EXPECT_EQ(tools.findGrabber("Grab")->grabberexe, "first");
    // Ids are compared with their case, although the keys in the file are not.
    EXPECT_EQ(tools.findGrabber("grab"), nullptr);
    EXPECT_EQ(tools.findGrabber("Lame"), nullptr) << "an encoder id names no grabber";
    ASSERT_NE(tools.findEncoder("Lame"), nullptr);
    EXPECT_EQ(tools.findEncoder("Lame")->encoderexe, "lame");
    EXPECT_EQ(tools.findEncoder(""), nullptr);

    // No tool file: empty lists.
    QTemporaryDir empty;
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    const ToolLists none = readToolLists();
    // Leaves the directory before it is deleted at the end of the test.
    QDir::setCurrent(previous);
    EXPECT_TRUE(none.grabbers.empty());
    EXPECT_TRUE(none.encoders.empty());
    EXPECT_TRUE(noToolLists().grabbers.empty());
    EXPECT_TRUE(noToolLists().encoders.empty());
}
