/*
 * Checks the ID3v1 code from the smallest piece up: genre names go through id3GenreNumber, whole
 * TagBlocks through buildId3Tag, and records holding a TagBlock through writeId3Tag into files of
 * a temporary directory. The expected bytes come from expectedTag, which lays out the 128 bytes
 * independently of the tested builder, so an error there is not repeated in the expectation. Input
 * texts are UTF-8, while expected tags are ISO-8859-1. One test lowers the file size limit and
 * ignores a signal for the whole process, and must put both back before it checks anything.
 */
#include "tags/id3.h"

#include "cd/trackRecord.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Pairs a name with the number the lookup must return for it. The lookup cases below reuse it with
// 255, the answer for a name that is not found.
struct GenreName {
    int number;
    const char *name;
};

// The program's genre list with each name's ID3v1 number; 84 has no name.
const GenreName kGenreList[] = {
    {0, "Blues"},
    {1, "Classic Rock"},
    {2, "Country"},
    {3, "Dance"},
    {4, "Disco"},
    {5, "Funk"},
    {6, "Grunge"},
    {7, "Hip-Hop"},
    {8, "Jazz"},
    {9, "Metal"},
    {10, "New Age"},
    {11, "Oldies"},
    {12, "Other"},
    {13, "Pop"},
    {14, "R&B"},
    {15, "Rap"},
    {16, "Reggae"},
    {17, "Rock"},
    {18, "Techno"},
    {19, "Industrial"},
    {20, "Alternative"},
    {21, "Ska"},
    {22, "Death Metal"},
    {23, "Pranks"},
    {24, "Soundtrack"},
    {25, "Euro-Techno"},
    {26, "Ambient"},
    {27, "Trip-Hop"},
    {28, "Vocal"},
    {29, "Jazz+Funk"},
    {30, "Fusion"},
    {31, "Trance"},
    {32, "Classical"},
    {33, "Instrumental"},
    {34, "Acid"},
    {35, "House"},
    {36, "Game"},
    {37, "Sound Clip"},
    {38, "Gospel"},
    {39, "Noise"},
    {40, "AlternRock"},
    {41, "Bass"},
    {42, "Soul"},
    {43, "Punk"},
    {44, "Space"},
    {45, "Meditative"},
    {46, "Instrumental Pop"},
    {47, "Instrumental Rock"},
    {48, "Ethnic"},
    {49, "Gothic"},
    {50, "Darkwave"},
    {51, "Techno-Industrial"},
    {52, "Electronic"},
    {53, "Pop-Folk"},
    {54, "Eurodance"},
    {55, "Dream"},
    {56, "Southern Rock"},
    {57, "Comedy"},
    {58, "Cult"},
    {59, "Gangsta"},
    {60, "Top 40"},
    {61, "Christian Rap"},
    {62, "Pop/Funk"},
    {63, "Jungle"},
    {64, "Native American"},
    {65, "Cabaret"},
    {66, "New Wave"},
    {67, "Psychadelic"},
    {68, "Rave"},
    {69, "Showtunes"},
    {70, "Trailer"},
    {71, "Lo-Fi"},
    {72, "Tribal"},
    {73, "Acid Punk"},
    {74, "Acid Jazz"},
    {75, "Polka"},
    {76, "Retro"},
    {77, "Musical"},
    {78, "Rock & Roll"},
    {79, "Hard Rock"},
    {80, "Folk"},
    {81, "Folk/Rock"},
    {82, "National Folk"},
    {83, "Swing"},
    {85, "Bebob"},
    {86, "Latin"},
    {87, "Revival"},
    {88, "Celtic"},
    {89, "Bluegrass"},
    {90, "Avantgarde"},
    {91, "Gothic Rock"},
    {92, "Progressive R"},
    {93, "Psychedelic R"},
    {94, "Symphonic Roc"},
    {95, "Slow Rock"},
    {96, "Big Band"},
    {97, "Chorus"},
    {98, "Easy Listenin"},
    {99, "Acoustic"},
    {100, "Humour"},
    {101, "Speech"},
    {102, "Chanson"},
    {103, "Opera"},
    {104, "Chamber Music"},
    {105, "Sonata"},
    {106, "Symphony"},
    {107, "Booty Bass"},
    {108, "Primus"},
    {109, "Porn Groove"},
    {110, "Satire"},
    {111, "Slow Jam"},
    {112, "Club"},
    {113, "Tango"},
    {114, "Samba"},
    {115, "Folklore"},
    {116, "Ballad"},
    {117, "Power Ballad"},
    {118, "Rhythmic Soul"},
    {119, "Freestyle"},
    {120, "Duet"},
    {121, "Punk Rock"},
    {122, "Drum Solo"},
    {123, "Acapella"},
    {124, "Euro-House"},
    {125, "Dance Hall"},
    {126, "Unknown"},
};

TEST(Id3Genre, everyNameOfTheListGivesItsNumber)
{
    // This runs one way, from name to number: a further name known to id3GenreNumber but absent
    // from this table would go unnoticed.
    for (const GenreName &g : kGenreList) {
        EXPECT_EQ(id3GenreNumber(g.name), g.number) << g.name;
    }
}

TEST(Id3Genre, lookupIgnoresCaseAndWantsTheWholeName)
{
    // Spaces at either end are not trimmed, a prefix such as "Roc" does not match, and ignoring
    // case does not extend to accents: the last name has an accented i in place of the plain one
    // in "Swing".
    const GenreName cases[] = {
        {17, "rock"},
        {17, "ROCK"},
        {83, "swing"},
        {85, "bebob"},
        {126, "unknown"},
        {92, "progressive r"},
        {255, "Progressive Rock"}, // the list holds only the cut name
        {255, "Easy Listening"},
        {255, ""},
        {255, "Rock "},
        {255, " Rock"},
        {255, "Roc"},
        {255, "Genre 84"},
        {255, "Sw\xC3\xADng"},
    };
    for (const GenreName &c : cases) {
        // The quotes make leading and trailing spaces, and the empty name, visible in a failure
        // message.
        EXPECT_EQ(id3GenreNumber(c.name), c.number) << '"' << c.name << '"';
    }
}

// The expected tag, written out field by field.
std::string expectedTag(std::string title, std::string artist, std::string album, std::string year, std::string comment,
                        unsigned char genre)
{
    // resize does both jobs: a short text is filled up with spaces, a long one is cut. "99" in a
    // width of 4 becomes "99" and two spaces, "1999" stays as it is. The width counts bytes, so
    // texts must come in already converted to ISO-8859-1.
    auto field = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // The widths add up to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the size the write tests
    // count with.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30) +
           std::string(1, char(genre));
}

// One row of the table test. The name becomes part of the gtest test name, so it must be unique
// and hold only letters, digits and underscores.
struct TagCase {
    const char *name;
    TagBlock tag;
    std::string expected;
};

// Genre comes before comment here, but expectedTag takes the comment before the genre number. Two
// swapped texts would still compile, so mind the order when adding a row.
TagBlock tagBlock(const char *title, const char *artist, const char *album, const char *year, const char *genre,
                  const char *comment)
{
    TagBlock t;
    t.title = title;
    t.artist = artist;
    t.album = album;
    t.year = year;
    t.genre = genre;
    t.comment = comment;
    return t;
}

std::vector<TagCase> tagCases()
{
    // The expected title for 39 accented letters: 30 letters at one byte each.
    const std::string e30(30, '\xE9'); // é in ISO-8859-1
    std::string kanji40;               // 40 characters, 120 bytes
    // Cutting these 120 bytes to 30 before converting would leave 10 characters, hence 10 question
    // marks and 20 spaces. The row expects 30 question marks, so it tells the two orders apart.
    for (int i = 0; i < 40; ++i)
        kanji40 += "\xE5\xA4\x9C";
    const std::string longAlbum = std::string(500, 'L');
    std::string eUtf8;
    // 39 letters are 78 bytes in UTF-8. Cut to 30 bytes first, only 15 letters would survive;
    // converted first, 39 bytes remain and 30 of them fit.
    for (int i = 0; i < 39; ++i) {
        eUtf8 += "\xC3\xA9";
    }
    // Rows without a genre expect 255, since the empty name is not in the list. Unused fields
    // expect spaces, not NUL bytes.
    return {
        {"allFields", tagBlock("Title", "Artist", "Album", "1999", "Rock", "Comment"),
         expectedTag("Title", "Artist", "Album", "1999", "Comment", 17)},
        {"emptyBlock", TagBlock{}, expectedTag("", "", "", "", "", 255)},
        {"longArtistCut", tagBlock("", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", "", "", "", ""),
         expectedTag("", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "", "", "", 255)},
        {"twoCharacterYear", tagBlock("", "", "", "99", "swing", ""), expectedTag("", "", "", "99", "", 83)},
        {"sevenCharacterYearCutToFour", tagBlock("", "", "", "2001-05", "bebob", ""),
         expectedTag("", "", "", "2001", "", 85)},
        // The comment uses all 30 bytes, no track number, no NUL.
        {"fullComment", tagBlock("", "", "", "", "", "123456789012345678901234567890"),
         expectedTag("", "", "", "", "123456789012345678901234567890", 255)},
        {"latin1Letters", tagBlock("Bj\xC3\xB6rk", "Mot\xC3\xB6rhead \xC2\xBF", "", "", "", ""),
         expectedTag("Bj\xF6rk", "Mot\xF6rhead \xBF", "", "", "", 255)},
        // Outside ISO-8859-1: one "?" per character, whatever its length in UTF-8.
        {"outsideLatin1", tagBlock("\xE6\x97\xA5\xE6\x9C\xAC", "5 \xE2\x82\xAC", "\xF0\x9F\x8E\xB5 Song", "", "", ""),
         expectedTag("??", "5 ?", "? Song", "", "", 255)},
        {"brokenUtf8",
         tagBlock("a\xFF"
                  "b",
                  "", "", "", "", ""),
         expectedTag("a?b", "", "", "", "", 255)},
        // Converted first, then cut: 39 two-byte letters give 30 bytes.
        {"cutAfterConversion", tagBlock(eUtf8.c_str(), "", "", "", "", ""), expectedTag(e30, "", "", "", "", 255)},
        // A whole text, far past the field: its first 30 characters.
        {"wholeTextOutsideLatin1", tagBlock(kanji40.c_str(), "", "", "", "", ""),
         expectedTag(std::string(30, '?'), "", "", "", "", 255)},
        {"wholeLongAlbum", tagBlock("", "", longAlbum.c_str(), "2010-07-07", "Rock", ""),
         expectedTag("", "", longAlbum.substr(0, 30), "2010", "", 17)},
    };
}

class Id3TagTable : public ::testing::TestWithParam<TagCase> {};

// The whole tag is compared as a string built from a byte range, so its length counts too and
// bytes above 0x7F need no special care.
TEST_P(Id3TagTable, buildsTheBytes)
{
    const auto bytes = buildId3Tag(GetParam().tag);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tags, Id3TagTable, ::testing::ValuesIn(tagCases()),
                         [](const auto &row) { return std::string(row.param.name); });

// A file that cannot be opened reads as empty, the same as a file without content. Callers
// therefore compare with a known non-empty content or check the size.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Id3Write, appendsOneTagPerCallAndKeepsTheAudio)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.mp3"));
    const QByteArray audio(5000, '\x77');
    {
        // The inner scope closes the file, which flushes the audio to disk before writeId3Tag
        // opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
    }
    TrackRecord record;
    record.tag = tagBlock("Title", "Artist", "Album", "1999", "Rock", "Comment");
    const std::string tag = expectedTag("Title", "Artist", "Album", "1999", "Comment", 17);

    EXPECT_EQ(writeId3Tag(path.toStdString(), record), 1);
    QByteArray bytes = readAll(path);
    // Fatal on a wrong size, because the offsets used next mean nothing unless exactly one tag was
    // added.
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(bytes.left(audio.size()), audio);
    EXPECT_EQ(bytes.mid(audio.size()).toStdString(), tag);

    // A tag already there is not looked for: the file ends with two.
    EXPECT_EQ(writeId3Tag(path.toStdString(), record), 1);
    bytes = readAll(path);
    ASSERT_EQ(bytes.size(), audio.size() + 256);
    // The second tag starts at 5000 + 128 = 5128 and runs to the end of the 5256 bytes.
    EXPECT_EQ(bytes.mid(audio.size() + 128).toStdString(), tag);
}

TEST(Id3Write, fileThatCannotBeOpenedGetsNoTag)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.mp3"));
    TrackRecord record;
    EXPECT_EQ(writeId3Tag(missing.toStdString(), record), 0);
    EXPECT_FALSE(QFile::exists(missing)) << "appending must not create the file";
    // A directory exists but cannot be opened for writing, so this failure differs from the
    // missing file above.
    EXPECT_EQ(writeId3Tag(dir.path().toStdString(), record), 0);
}

// A write cut short (here by the file size limit, as a full disk would) must
// not leave a torn tag behind: the file keeps its audio and nothing else.
TEST(Id3Write, failedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.mp3"));
    const QByteArray audio(1000, '\x33');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
    }
    TrackRecord record;
    record.tag.title = "Torn";

    // Kept to restore the limit afterwards; it applies to the whole process, including later
    // tests.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write fails with an error instead, which is the case wanted here.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // The limit is 1000 + 50 = 1050 bytes, so 50 bytes of a 128-byte tag fit and the rest does
    // not. Lowering just the soft limit lets the process raise it again without privileges.
    limit.rlim_cur = rlim_t(audio.size() + 50);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is held back until limit and handler are restored, so that neither a failed check
    // nor gtest's own output to a file runs under the limit.
    const int result = writeId3Tag(path.toStdString(), record);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(readAll(path), audio);
}

// A real MP3 from lame gets the tag at its end, readable as ID3v1.
TEST(Id3Write, tagsAnMp3MadeByLame)
{
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    ASSERT_FALSE(lame.isEmpty()) << "lame is installed by scripts/setup";
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("Song \xC3\xA9.mp3"));
    QProcess process;
    // One second of raw 16-bit stereo silence, no tag of lame's own.
    process.start(lame, {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-s"), QStringLiteral("44.1"),
                         QStringLiteral("--bitwidth"), QStringLiteral("16"), QStringLiteral("-"), mp3});
    ASSERT_TRUE(process.waitForStarted());
    // 44100 frames of two channels with two bytes each make 176400 bytes.
    process.write(QByteArray(44100 * 4, '\0'));
    // Closing the channel gives lame the end of its input; without it lame would wait for more
    // samples until the timeout below.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The encoder's output is not known in advance, so the file as lame left it is the reference
    // for the audio part.
    const QByteArray before = readAll(mp3);
    ASSERT_GT(before.size(), 0);

    TrackRecord record = makeAudioTrackRecord(3, 0, 1, 176400, 2);
    record.tag = tagBlock("Caf\xC3\xA9 del Mar", "Various", "Chill", "2002", "Ambient", "ripped");
    ASSERT_EQ(writeId3Tag(mp3.toStdString(), record), 1);

    const QByteArray after = readAll(mp3);
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_EQ(after.left(before.size()), before);
    // The accented letter goes in as two UTF-8 bytes and comes out as the single byte E9, and
    // "Ambient" becomes genre 26.
    EXPECT_EQ(after.right(128).toStdString(), expectedTag("Caf\xE9 del Mar", "Various", "Chill", "2002", "ripped", 26));
}

} // namespace
