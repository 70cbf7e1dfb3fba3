#include "cd/fileNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct NameCase {
    const char *format;
    TrackRecord record;
    const char *cdComment;
    const char *expected;
};

TrackRecord audio(std::uint32_t number, std::uint16_t minutes = 3, std::uint16_t seconds = 7)
{
    return makeAudioTrackRecord(number, minutes, seconds, 176400u * (minutes * 60u + seconds), 2);
}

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
    const TrackRecord record = withTag(audio(1), std::string(79, 't').c_str());
    const std::string name = makeTrackFileName(format, record, "");
    EXPECT_EQ(name, std::string(200, 'p') + std::string(55, 't'));

    // a value that stops fitting ends the name: nothing after it
    EXPECT_EQ(expandFileNameFormat(8, "ab%tZ", withTag(audio(1), "12345678"), ""), "ab12345");
    // small buffers: size 1 or less leaves nothing, size 2 one byte
    EXPECT_EQ(expandFileNameFormat(1, "abc", audio(1), ""), "");
    EXPECT_EQ(expandFileNameFormat(0, "abc", audio(1), ""), "");
    EXPECT_EQ(expandFileNameFormat(2, "abc", audio(1), ""), "a");
}

TEST(FileNameFormat, CutNeverSplitsACharacter)
{
    // "ä" is two bytes: with one byte of room left it stays out whole.
    EXPECT_EQ(expandFileNameFormat(4, "abä", audio(1), ""), "ab");
    EXPECT_EQ(expandFileNameFormat(4, "ab%t", withTag(audio(1), "äx"), ""), "ab");
    EXPECT_EQ(expandFileNameFormat(5, "ab%t", withTag(audio(1), "äx"), ""), "abä");
}

TEST(FileNameCharMap, ReplacesWhatAFileNameCannotHold)
{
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
    std::string utf8 = "Ärger: Grüße?";
    fileNameCharMap(utf8);
    EXPECT_EQ(utf8, "Ärger; Grüße!");
}

} // namespace
