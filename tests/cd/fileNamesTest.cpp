#include "cd/fileNames.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char *format;
    TrackRecord record;
    // Feeds %C, while %c comes from the comment in the record's own tag.
    const char *cdComment;
    const char *expected;
};

TrackRecord audio(std::uint32_t number, std::uint16_t minutes = 3, std::uint16_t seconds = 7)
{
    // 176400 is the bytes in one second of CD audio (44100 samples, 2 channels, 2 bytes each), so
    // the default 3:07 is 187 seconds and 32986800 bytes.
    return makeAudioTrackRecord(number, minutes, seconds, 176400u * (minutes * 60u + seconds), 2);
}

// Sets both texts: leaving out the album empties it.
TrackRecord withTag(TrackRecord record, const char *title, const char *album = "")
{
    record.tag.title = title;
    record.tag.album = album;
    return record;
}

TrackRecord withComment(TrackRecord record, const char *comment)
{
    record.tag.comment = comment;
    return record;
}

// Each tag text differs from the others, so a code that picks the wrong field shows up in the
// expected name. 12:05 gives 725 for %S.
TrackRecord fullyTagged()
{
    TrackRecord record = audio(7, 12, 5);
    record.tag.title = "Ti";
    record.tag.artist = "Ar";
    record.tag.album = "Al";
    record.tag.year = "1999";
    record.tag.genre = "rock";
    record.tag.comment = "co";
    return record;
}

class FileNameFormat : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameFormat, ExpandsAndMapsToTheFileName)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(makeTrackFileName(c.format, c.record, c.cdComment), c.expected) << "format " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FileNameFormat,
    ::testing::Values(NameCase{"%k-%t", withTag(audio(3), "Song: Two?"), "", "03-Song; Two!"},
                      NameCase{"%l_%k", withTag(audio(12), "", "Best Of"), "", "Best Of_12"},
                      NameCase{"%l_%k", audio(12), "", "_12"}, NameCase{"%m:%s", audio(1, 3, 7), "", "3;07"},
                      NameCase{"%S", audio(1, 3, 7), "", "187"}, NameCase{"100%%", audio(1), "", "100%"},
                      NameCase{"a%xb", audio(1), "", "ab"}, NameCase{"ab%", audio(1), "", "ab"},
                      NameCase{"%k (%m:%s)", makeDataTrackRecord(1, 2352000, 2), "", "01 (0;00)"},
                      // every code of the table at once, %C from the page's field
                      NameCase{"%t|%a|%l|%y|%g|%c|%C|%k|%m|%s|%S", fullyTagged(), "page note",
                               "Ti!Ar!Al!1999!rock!co!page note!07!12!05!725"},
                      NameCase{"%k", audio(100), "", "100"},
                      // an empty format falls back to "%l_%k": a name is never empty
                      NameCase{"", fullyTagged(), "", "Al_07"},
                      // a % before a character of several bytes drops the whole character
                      NameCase{"a%äb", audio(1), "", "ab"},
                      NameCase{"%t", withTag(audio(1), "tab\there"), "", "tab here"},
                      NameCase{"%t|%l", withTag(audio(1), "line\nfeed", "two\nlines"), "", "line feed!two lines"},
                      NameCase{"%c|%C", withComment(audio(1), "two\r\nlines"), "page\nnote", "two  lines!page note"}));

TEST(FileNameFormat, LongExpansionIsCutAt255Bytes)
{
    const std::string format = std::string(200, 'p') + "%t";
    // 79 bytes is the most a title keeps. With the 200 bytes before it the name would have 279, so
    // 55 of the title's bytes remain.
    const TrackRecord record = withTag(audio(1), std::string(79, 't').c_str());
    const std::string name = makeTrackFileName(format, record, "");
    EXPECT_EQ(name, std::string(200, 'p') + std::string(55, 't'));

    // a value that stops fitting ends the name: nothing after it
    EXPECT_EQ(expandFileNameFormat(8, "ab%tZ", withTag(audio(1), "12345678"), ""), "ab12345");
    // small buffers: size 1 or less leaves nothing, size 2 one byte
    EXPECT_EQ(expandFileNameFormat(1, "abc", audio(1), ""), "");
    EXPECT_EQ(expandFileNameFormat(0, "abc", audio(1), ""), "");
    // The size counts one byte more than the text may use: size 2 leaves room for "a", and size 8
    // above for seven bytes.
    EXPECT_EQ(expandFileNameFormat(2, "abc", audio(1), ""), "a");
}

TEST(FileNameFormat, CutNeverSplitsACharacter)
{
    // "ä" is two bytes: with one byte of room left it stays out whole.
    EXPECT_EQ(expandFileNameFormat(4, "abä", audio(1), ""), "ab");
    EXPECT_EQ(expandFileNameFormat(4, "ab%t", withTag(audio(1), "äx"), ""), "ab");
    // Four bytes of room hold "ab" and the two bytes of "ä"; the "x" no longer fits.
    EXPECT_EQ(expandFileNameFormat(5, "ab%t", withTag(audio(1), "äx"), ""), "abä");
}

TEST(FileNameCharMap, ReplacesWhatAFileNameCannotHold)
{
    // A newline passes through this map unchanged. The space that replaces it in a finished name
    // comes from another step of makeTrackFileName.
    struct {
        char from;
        char to;
    } const table[] = {{'\x01', '_'}, {'\x08', '_'}, {'\t', ' '},  {'\x0B', ' '}, {'\x0C', ' '}, {'\r', ' '},
                       {'\x0E', '_'}, {'\x1F', '_'}, {'"', '\''},  {'*', '-'},    {'/', '-'},    {':', ';'},
                       {'<', '('},    {'>', ')'},    {'?', '!'},   {'\\', '-'},   {'|', '!'},    {'\n', '\n'},
                       {'a', 'a'},    {';', ';'},    {'\'', '\''}, {'%', '%'},    {' ', ' '}};
    for (const auto &row : table) {
        std::string name(1, row.from);
        fileNameCharMap(name);
        EXPECT_EQ(name, std::string(1, row.to)) << "character 0x" << std::hex << int(row.from);
    }
    // Bytes of multi-byte characters must stay as they are; just the ASCII ":" and "?" between
    // them change.
    std::string utf8 = "Ärger: Grüße?";
    fileNameCharMap(utf8);
    EXPECT_EQ(utf8, "Ärger; Grüße!");
}

} // namespace

namespace {

TEST(FileNameCharMap, ALeadingDotBecomesAnUnderscore)
{
    const struct {
        const char *format;
        const char *title;
        const char *expected;
    } cases[] = {
        {"%t", ".", "_"},   // was "..mp3" with its extension
        {"%t", "..", "_."}, // only the first character
        {"%t", ".hidden", "_hidden"},
        {"%t", "not.hidden", "not.hidden"},
        {".%k", "", "_01"}, // a dot of the format too
        {"%t", "", "_01"},  // empty: the fallback "%l_%k" with no album
        {"%t", "\n", " "},  // a line break of a text is a blank: not empty
    };
    for (const auto &c : cases) {
        EXPECT_EQ(makeTrackFileName(c.format, withTag(audio(1), c.title), ""), c.expected) << c.title;
    }
    // An empty fallback, or one that makes nothing, falls back to the track number.
    EXPECT_EQ(makeTrackFileName("%t", audio(4), "", ""), "04");
    EXPECT_EQ(makeTrackFileName("%t", audio(4), "", "%a"), "04");
    EXPECT_EQ(makeTrackFileName("%t", withTag(audio(4), "", "Best"), "", "%l"), "Best");
    // An edited name is mapped the same.
    std::string edited = ".mp3";
    fileNameCharMap(edited);
    EXPECT_EQ(edited, "_mp3");
}

// Byte counts by hand: the whole file name is name + "." + extension +
// ".part", at most nameMax bytes; "é" is 2 bytes, "€" 3, "🎵" 4.
TEST(FitTrackFileName, TheWholeNameWithItsExtensionAndPartFits)
{
    const std::string a(255, 'a');
    const struct {
        const char *why;
        std::string name;
        const char *extension;
        std::size_t nameMax;
        std::string expected;
    } cases[] = {
        {"fits whole: 240 + 4 + 5 = 249", a.substr(0, 240), "mp3", 255, a.substr(0, 240)},
        {"246 + 9 = 255 exactly", a.substr(0, 246), "mp3", 255, a.substr(0, 246)},
        {"247 bytes lose one", a.substr(0, 247), "mp3", 255, a.substr(0, 246)},
        {"251 bytes", a.substr(0, 251), "mp3", 255, a.substr(0, 246)},
        {"255 bytes, flac: 255 - 5 - 5", a, "flac", 255, a.substr(0, 245)},
        {"255 bytes, opus", a, "opus", 255, a.substr(0, 245)},
        {"no extension: 255 - 5", a, "", 255, a.substr(0, 250)},
        {"é across the cut at 246", a.substr(0, 245) + "\xC3\xA9", "mp3", 255, a.substr(0, 245)},
        {"é ends at 246", a.substr(0, 244) + "\xC3\xA9" + "b", "mp3", 255, a.substr(0, 244) + "\xC3\xA9"},
        {"€ ends at 246", a.substr(0, 243) + "\xE2\x82\xAC", "mp3", 255, a.substr(0, 243) + "\xE2\x82\xAC"},
        {"€ across the cut", a.substr(0, 244) + "\xE2\x82\xAC", "mp3", 255, a.substr(0, 244)},
        {"🎵 across the cut", a.substr(0, 243) + "\xF0\x9F\x8E\xB5", "mp3", 255, a.substr(0, 243)},
        {"a file system of 143 bytes", a.substr(0, 200), "mp3", 143, a.substr(0, 134)},
        {"empty stays empty", "", "mp3", 255, ""},
    };
    for (const auto &c : cases) {
        const std::optional<std::string> fitted = fitTrackFileName(c.name, c.extension, "/music", c.nameMax);
        ASSERT_TRUE(fitted) << c.why;
        EXPECT_EQ(*fitted, c.expected) << c.why;
    }
}

// The path too: folder + "/" + name + ".mp3.part" and its NUL within 4096.
TEST(FitTrackFileName, ALongFolderLeavesLessRoomAndNoneFails)
{
    const std::string name(100, 'n');
    const auto fit = [&](std::size_t folderBytes, const std::string &n = std::string(100, 'n')) {
        return fitTrackFileName(n, "mp3", "/" + std::string(folderBytes - 1, 'f'), 255);
    };
    EXPECT_EQ(fit(4000), std::string(85, 'n'));  // 4096 - 4000 - 1 - 9 - 1
    EXPECT_EQ(fit(3985), std::string(100, 'n')); // room 100: whole
    EXPECT_EQ(fit(4084), std::string(1, 'n'));   // room 1
    EXPECT_EQ(fit(4085), std::nullopt);          // room 0: the folder alone fills the path
    EXPECT_EQ(fit(5000), std::nullopt);
    EXPECT_EQ(fit(4084, "\xC3\xA9"), std::nullopt); // room 1, and the first character takes 2
}

// The real file system takes what the fit gives and refuses one byte more.
TEST(FitTrackFileName, TheFileSystemTakesTheFittedName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(folder.c_str(), &vfs), 0);
    const std::size_t nameMax = fileNameLimitOf(folder);
    EXPECT_EQ(nameMax, std::size_t(vfs.f_namemax));

    const std::string title = std::string(240, 't') + "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91"; // 夜明け: 249 bytes
    const std::optional<std::string> fitted = fitTrackFileName(title, "mp3", folder, nameMax);
    ASSERT_TRUE(fitted);
    const std::string partial = folder + "/" + *fitted + ".mp3.part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(::rename(partial.c_str(), (folder + "/" + *fitted + ".mp3").c_str()), 0);
    // One more byte than the limit is what the system refuses.
    const std::string over = folder + "/" + std::string(nameMax + 1, 'x');
    EXPECT_LT(::open(over.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);

    EXPECT_EQ(fileNameLimitOf(folder + "/no such folder"), kDefaultNameMax);
}

TEST(PartialFileName, NamePartWhenItFitsElseAShortNameOfItsOwn)
{
    EXPECT_EQ(partialFileName("01-Song.mp3", 255), "01-Song.mp3.part");
    EXPECT_EQ(partialFileName(std::string(250, 'x'), 255), std::string(250, 'x') + ".part"); // 255 exactly

    const std::string long251(251, 'x');
    const std::string shortName = partialFileName(long251, 255);
    EXPECT_EQ(shortName, "~" + std::string(32, 'x') + "~00000000.part"); // 1 + 32 + 14 = 47 bytes
    EXPECT_EQ(partialFileName(long251, 255, 0x1a2b), "~" + std::string(32, 'x') + "~00001a2b.part");
    EXPECT_NE(partialFileName(long251, 255, 1), partialFileName(long251, 255, 2));

    // The stem is cut on a whole character: 31 + 3 bytes of "夜" pass 32.
    EXPECT_EQ(partialFileName(std::string(31, 'a') + "\xE5\xA4\x9C" + std::string(230, 'b'), 255),
              "~" + std::string(31, 'a') + "~00000000.part");
    // A small limit shortens the stem: 20 - 15 leaves 5.
    EXPECT_EQ(partialFileName(std::string(30, 'a'), 20), "~aaaaa~00000000.part");
}

} // namespace
