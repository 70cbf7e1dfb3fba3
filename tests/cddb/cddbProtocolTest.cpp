#include "cddb/cddbProtocol.h"
#include "cd/discToc.h"
#include "cddb/cddbConnection.h"
#include "core/report.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using cddb::Notice;
using cddb::Verdict;

// ---------------------------------------------------------------- replies

struct JudgementRow {
    // A plain function pointer lets one loop drive the judges of the different commands; a judge
    // with another return type needs an adapter such as judgeReadVerdict.
    Verdict (*judge)(std::string_view);
    const char *line;
    // Written in the rows as result, notice and, where the reply announces a list, a third value
    // for listFollows.
    Verdict expected;
};

// judgeRead returns its verdict together with clearsDisc, so it does not fit the pointer in
// JudgementRow. This passes on the verdict part; clearsDisc is checked after the table.
Verdict judgeReadVerdict(std::string_view line)
{
    return cddb::judgeRead(line).verdict;
}

// The same code can mean different things to different commands, which is why each has its own
// judge: 402 after hello is a warning with result 1, since the handshake already stands, while 402
// after a read is an error with result 0.
TEST(CddbReplies, JudgedByFirstAndThirdDigit)
{
    // Results read as 1 for success, 2 for a reply that is to be continued or followed by a list
    // of choices, -1 for a query without a match, and 0 for failure. A failure need not carry a
    // notice: 401 to the sites command gives 0 and Notice::None.
    const JudgementRow rows[] = {
        // classifyReply, the fallback of every command
        {cddb::classifyReply, "200 OK, read/write allowed\r\n", {1, Notice::None}},
        {cddb::classifyReply, "100 informative\r\n", {1, Notice::None}},
        {cddb::classifyReply, "333 continue\r\n", {2, Notice::None}},
        {cddb::classifyReply, "500 Command syntax error\r\n", {0, Notice::Error}},
        {cddb::classifyReply, "409 No handshake\r\n", {0, Notice::Error}},
        {cddb::classifyReply, "", {0, Notice::UnknownReply}},
        {cddb::classifyReply, "HTTP/1.1 200 OK\r\n", {0, Notice::UnknownReply}},
        // banner: the third digit alone
        {cddb::judgeBanner,
         "201 cddb.example.org CDDBP server v1.5.2PL0 ready at Sun Dec 20 05:50:00 2026\r\n",
         {1, Notice::None}},
        {cddb::judgeBanner, "200 cddb.example.org ready\r\n", {1, Notice::None}},
        {cddb::judgeBanner, "432 No connections allowed: permission denied\r\n", {0, Notice::Error}},
        {cddb::judgeBanner, "433 No connections allowed: X users allowed, Y currently active\r\n", {0, Notice::Error}},
        {cddb::judgeBanner, "434 No connections allowed: system load too high\r\n", {0, Notice::Error}},
        {cddb::judgeBanner, "\r\n", {0, Notice::UnknownReply}},
        // hello
        {cddb::judgeHello, "200 Hello and welcome user@host running QUENDRIL 1.10.\r\n", {1, Notice::None}},
        {cddb::judgeHello, "431 Handshake not successful, closing connection.\r\n", {0, Notice::Error}},
        {cddb::judgeHello, "402 Already shook hands.\r\n", {1, Notice::Warning}},
        {cddb::judgeHello, "500 Command syntax error.\r\n", {0, Notice::Error}},
        // query
        {cddb::judgeQuery, "200 rock 7a0b1c0d Some Artist / Some Title\r\n", {1, Notice::None}},
        {cddb::judgeQuery,
         "211 Found inexact matches, list follows (until terminating `.')\r\n",
         {2, Notice::None, true}},
        {cddb::judgeQuery,
         "210 Found exact matches, list follows (until terminating `.')\r\n",
         {2, Notice::None, true}},
        {cddb::judgeQuery, "202 No match found.\r\n", {-1, Notice::None}},
        {cddb::judgeQuery, "403 Database entry is corrupt.\r\n", {0, Notice::Error}},
        {cddb::judgeQuery, "409 No handshake.\r\n", {0, Notice::Error}},
        {cddb::judgeQuery, "500 Command syntax error.\r\n", {0, Notice::Error}},
        // read
        {judgeReadVerdict,
         "210 rock 7a0b1c0d CD database entry follows (until terminating `.')\r\n",
         {1, Notice::None, true}},
        {judgeReadVerdict, "401 rock 7a0b1c0d No such CD entry in database.\r\n", {0, Notice::Error}},
        {judgeReadVerdict, "402 Server error.\r\n", {0, Notice::Error}},
        {judgeReadVerdict, "403 Database entry is corrupt.\r\n", {0, Notice::Error}},
        {judgeReadVerdict, "409 No handshake.\r\n", {0, Notice::Error}},
        {judgeReadVerdict, "500 Command syntax error.\r\n", {0, Notice::Error}},
        // sites
        {cddb::judgeSites, "210 OK, site information follows (until terminating `.')\r\n", {2, Notice::None, true}},
        {cddb::judgeSites, "401 No site information available.\r\n", {0, Notice::None}},
        {cddb::judgeSites, "500 Command syntax error.\r\n", {0, Notice::Error}},
    };
    // Every check prints the reply line, because the row number alone would not show which case
    // failed.
    for (const JudgementRow &row : rows) {
        const Verdict got = row.judge(row.line);
        EXPECT_EQ(got.result, row.expected.result) << row.line;
        EXPECT_EQ(got.notice, row.expected.notice) << row.line;
        EXPECT_EQ(got.listFollows, row.expected.listFollows) << row.line;
    }
    // Both 401 and 402 fail with result 0, but they differ in clearsDisc: "no such entry" drops
    // the disc text held so far, a server error leaves it.
    EXPECT_TRUE(cddb::judgeRead("401 rock 7a0b1c0d No such CD entry in database.\r\n").clearsDisc);
    EXPECT_TRUE(cddb::judgeRead("210 rock 7a0b1c0d CD database entry follows\r\n").clearsDisc);
    EXPECT_FALSE(cddb::judgeRead("402 Server error.\r\n").clearsDisc);
}

TEST(CddbReplies, RefusedLevelAndShownText)
{
    // Only the 501 reply counts as a refusal here. 502 means the level is already in force, so
    // lowering the level on it would give up a level the server accepts.
    EXPECT_TRUE(cddb::refusesLevel("501 Illegal protocol level.\r\n"));
    EXPECT_FALSE(cddb::refusesLevel("502 Protocol level already at 4.\r\n"));
    EXPECT_FALSE(cddb::refusesLevel("201 OK, CDDB protocol level now: 4\r\n"));
    // The three digits, the blank after them and the line end are taken off.
    EXPECT_EQ(cddb::replyText("432 No connections allowed: permission denied\r\n", 4),
              "No connections allowed: permission denied");
    // Just the line end is removed: the blank before it is part of the text and stays. The Latin-1
    // byte e9 comes out as UTF-8.
    EXPECT_EQ(cddb::replyText("403 Caf\xe9 \r\n", 4), "Caf\u00e9 ");
    // A bare code has no text behind it, not even the separating blank, and must give an empty
    // string.
    EXPECT_EQ(cddb::replyText("403", 4), "");
}

TEST(CddbReplies, TextDecodedByProtocolLevel)
{
    // Decoded text is UTF-8 whatever the level, so the single byte e9 becomes the two bytes of
    // U+00E9.
    EXPECT_EQ(cddb::decodeText("Caf\xe9", 4), "Caf\u00e9");
    EXPECT_EQ(cddb::decodeText("Caf\xc3\xa9", 4), "Caf\u00c3\u00a9"); // below 6 every byte is a character
    // The bytes c3 a9 are two characters at level 4 and one at level 6, so text must be decoded
    // with the level in force on the connection it came from.
    EXPECT_EQ(cddb::decodeText("Caf\xc3\xa9", 6), "Caf\u00e9");
    EXPECT_EQ(cddb::decodeText("Caf\xe9!", 6), "Caf\u00e9!"); // not UTF-8: taken as ISO-8859-1
    EXPECT_EQ(cddb::decodeText("\xe2\x82\xac", 6), "\u20ac");
    // The bits of ed a0 80 would make U+D800. UTF-8 does not allow that, so the text falls back to
    // ISO-8859-1 and each of the three bytes becomes a character of its own.
    EXPECT_EQ(cddb::decodeText("\xed\xa0\x80", 6), "\u00ed\u00a0\u0080"); // a surrogate is no character
}

// ---------------------------------------------------------------- commands

TEST(CddbCommands, Texts)
{
    // Offsets are in frames, 75 to the second, and the last number is in seconds. A track at
    // 03:10:45 starts at 190 * 75 + 45 = 14295. The track count in front of the offsets comes from
    // the size of the vector.
    EXPECT_EQ(cddb::queryCommand(0x0c016602, {150, 14295}, 360), "cddb query 0c016602 2 150 14295 360\n");
    EXPECT_EQ(cddb::readCommand("rock", 0x7a0b1c0d), "cddb read rock 7a0b1c0d\n");
    // Disc ids keep their leading zeros.
    EXPECT_EQ(cddb::queryCommand(0x0e001203, {150, 300, 450}, 18), "cddb query 0e001203 3 150 300 450 18\n");
    EXPECT_EQ(cddb::readCommand("rock", 0x0e001203), "cddb read rock 0e001203\n");
    // The id is padded to eight hex digits, however small it is.
    EXPECT_EQ(cddb::readCommand("misc", 1), "cddb read misc 00000001\n");
    EXPECT_EQ(cddb::helloCommand("joe", "example.org"), "cddb hello joe example.org QUENDRIL 1.11\n");
    EXPECT_EQ(cddb::protoCommand(3), "proto 3\n");
}

// 99 tracks are the most a CD can have, so this is the query with the most numbers in it. A fixed
// buffer of 512 bytes would lose the end of it, and with it the length field and the line end that
// completes the command.
TEST(CddbCommands, QueryOfAFullDiscIsNotCut)
{
    // The offsets run far past a real disc on purpose, to make the numbers wide. The last is 150 +
    // 98 * 20000 = 1960150, and the whole command comes to 763 bytes.
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < 99; ++i)
        offsets.push_back(150 + i * 20000);
    // The lowest byte of a disc id is the track count: 0x63 is 99.
    const std::string command = cddb::queryCommand(0xffffff63, offsets, 4400);
    EXPECT_GT(command.size(), 512u);
    EXPECT_TRUE(command.starts_with("cddb query ffffff63 99 150 20150 "));
    EXPECT_TRUE(command.ends_with(" 1960150 4400\n"));
}

TEST(CddbCommands, CategoryFromAServerStaysOneWord)
{
    // The category comes out of a server's reply and goes back into a command line. A line break
    // in it would end the command and turn "quit" into a second one, and a blank would push
    // another word into the place of the disc id. Everything after the first word is dropped.
    EXPECT_EQ(cddb::readCommand("rock\nquit", 1), "cddb read rock 00000001\n");
    EXPECT_EQ(cddb::readCommand("rock 12345678", 1), "cddb read rock 00000001\n");
}

// ---------------------------------------------------------------- matches

struct MatchRow {
    const char *text;
    const char *category;
    std::uint32_t discId;
    // A null pointer marks the row with the over-long title, which the loop compares with the cut
    // longTitle instead.
    const char *title;
};

TEST(CddbMatches, FieldsOfAMatchLine)
{
    const std::string longTitle(100, 'x');
    const std::string longLine = "misc 1 " + longTitle + "\r\n";
    const MatchRow rows[] = {
        {"rock 7a0b1c0d Some Artist / Some Title", "rock", 0x7a0b1c0d, "Some Artist / Some Title"},
        {"rock 7a0b1c0d Some Artist / Some Title\r\n", "rock", 0x7a0b1c0d, "Some Artist / Some Title"},
        {"jazz 2A025803   Spaced  Out\n", "jazz", 0x2a025803, "Spaced  Out"},
        {"newage c016602 Caf\xe9", "newage", 0x0c016602, "Caf\u00e9"},
        {longLine.c_str(), "misc", 1, nullptr},
        {"onlycategory\r\n", "onlycategory", 0, ""},
        {"rock nothex Title\r\n", "rock", 0, ""},
        {"rock 7a0b1c0d\r\n", "rock", 0x7a0b1c0d, ""},
        {"", "", 0, ""},
        {"averyveryverylongcategoryname 12 T", "averyveryverylongca", 0, ""},
    };
    for (const MatchRow &row : rows) {
        const CddbMatch match = cddb::parseMatch(row.text, 4);
        EXPECT_EQ(match.category, row.category) << row.text;
        EXPECT_EQ(match.discId, row.discId) << row.text;
        if (row.title)
            EXPECT_EQ(match.title, row.title) << row.text;
        else
            EXPECT_EQ(match.title, longTitle) << row.text; // whole
    }
}

TEST(CddbMatches, TheTitlesEscapesAreDecodedAsInTheRecord)
{
    const CddbMatch match = cddb::parseMatch("rock 1 Artist / Part\\nTwo\\tthree \\\\ \\x", 4);
    EXPECT_EQ(match.title, "Artist / Part Two three \\ \\x");
}

TEST(CddbMatches, DecodedTitleIsWhole)
{
    // ISO-8859-1 below level 6: each "é" becomes two bytes, past the 79 bytes
    // a match title once held.
    const std::string title = std::string(78, 'a') + "\xe9\xe9";
    const CddbMatch match = cddb::parseMatch("rock 1 " + title, 4);
    EXPECT_EQ(match.title, std::string(78, 'a') + "\xc3\xa9\xc3\xa9");
}

// ---------------------------------------------------------------- records

struct RecordRow {
    std::vector<std::string> lines;
    // nullopt expects that the record never set the field. That differs from an empty string,
    // which is what a key with nothing behind it gives, as in "TTITLE0=".
    std::optional<std::string> artist;
    std::optional<std::string> title;
    std::optional<std::string> track0;
    std::optional<std::string> track1;
    std::optional<std::string> extd;
};

// Feeds the lines to a fresh reader, so nothing carries over between records, and returns what it
// collected. A refused line is reported as a test failure but the remaining ones are still read.
// The level decides how the bytes are decoded, see decodeText.
DiscInfo readRecord(const std::vector<std::string> &lines, int level = 4)
{
    cddb::RecordReader record(level);
    for (const std::string &line : lines)
        EXPECT_TRUE(record.addLine(line)) << line;
    return record.disc();
}

TEST(CddbRecords, LinesOfADiscRecord)
{
    using std::nullopt;
    // The rows rest on an order of steps: lines of one key are joined first, then escapes are
    // decoded, then DTITLE is split and trimmed. So a backslash ending one line and an "n" opening
    // the next still form one escape. Without a usable title part the artist serves as both. Keys
    // are matched without regard to case, and quotes are removed only from an artist or title that
    // is quoted as a whole.
    const RecordRow rows[] = {
        {{"DTITLE=Artist / Title\r\n", "TTITLE0=First\r\n", "TTITLE0= Part\r\n"},
         "Artist",
         "Title",
         "First Part",
         nullopt,
         nullopt},
        {{"DTITLE=Just One\r\n"}, "Just One", "Just One", nullopt, nullopt, nullopt},
        // Lines of one key are joined as they stand, then split.
        {{"DTITLE=Long Artist Na\r\n", "DTITLE=me / The Title\r\n"},
         "Long Artist Name",
         "The Title",
         nullopt,
         nullopt,
         nullopt},
        {{"DTITLE=Just One\r\n", "DTITLE= More\r\n"}, "Just One More", "Just One More", nullopt, nullopt, nullopt},
        {{"ttitle1=low\r\n", "TTITLE1=UP\r\n"}, nullopt, nullopt, nullopt, "lowUP", nullopt},
        {{"EXTD=Recorded\r\n", "EXTD= live\r\n"}, nullopt, nullopt, nullopt, nullopt, "Recorded live"},
        // Artist and title part at the first " / " only.
        {{"DTITLE=AC/DC / Back in Black\r\n"}, "AC/DC", "Back in Black", nullopt, nullopt, nullopt},
        {{"DTITLE=A / B / C\r\n"}, "A", "B / C", nullopt, nullopt, nullopt},
        {{"DTITLE=Artist / \r\n"}, "Artist", "Artist", nullopt, nullopt, nullopt},
        {{"DTITLE=Either/Or\r\n"}, "Either/Or", "Either/Or", nullopt, nullopt, nullopt},
        {{"DTITLE= \"Quoted Artist\" / \"Quoted Title\"\r\n"},
         "Quoted Artist",
         "Quoted Title",
         nullopt,
         nullopt,
         nullopt},
        // "#" inside a value is text; only a line starting with it is a comment.
        {{"TTITLE1=Song #1\r\n"}, nullopt, nullopt, nullopt, "Song #1", nullopt},
        {{"DTITLE=Hash # Title\r\n"}, "Hash # Title", "Hash # Title", nullopt, nullopt, nullopt},
        {{"TTITLE1=\"Before # after\"\r\n"}, nullopt, nullopt, nullopt, "\"Before # after\"", nullopt},
        {{"TTITLE0=a=b\r\n"}, nullopt, nullopt, "a=b", nullopt, nullopt},
        {{"TTITLEX=no number\r\n", "TTITLE=none\r\n", "TTITLE256=outside\r\n", "TTITLE-1=negative\r\n"},
         nullopt,
         nullopt,
         nullopt,
         nullopt,
         nullopt},
        {{"# xmcd\r\n", "#\r\n", "#TTITLE0=commented out\r\n", "DISCID=0c016602\r\n", "PLAYORDER=\r\n",
          "=empty key\r\n"},
         nullopt,
         nullopt,
         nullopt,
         nullopt,
         nullopt},
        {{"TTITLE0\r\n", "DTITLE\r\n"}, nullopt, nullopt, nullopt, nullopt, nullopt},
        {{"TTITLE0=\r\n"}, nullopt, nullopt, "", nullopt, nullopt},
        {{"DTITLE=Caf\xe9 / Cr\xe8me\r\n"}, "Caf\u00e9", "Cr\u00e8me", nullopt, nullopt, nullopt},
        {{"TTITLE0=no line end"}, nullopt, nullopt, "no line end", nullopt, nullopt},
        {{"AVERYLONGKEYNAME0=value\r\n"}, nullopt, nullopt, nullopt, nullopt, nullopt},
        // Escapes: a line break or tab in a title or artist is a blank, in a
        // comment it stays one; "\\" is one backslash, any other stays.
        {{"DTITLE=Evil \"Artist\" / ../../Album: Part\\nTwo\r\n", "TTITLE1=Line\\nBreak\\tTab\r\n",
          "EXTD=First\\nSecond\\tcolumn\r\n"},
         "Evil \"Artist\"",
         "../../Album: Part Two",
         nullopt,
         "Line Break Tab",
         "First\nSecond\tcolumn"},
        {{"TTITLE0=C:\\\\new \\q 50\\%\\\r\n", "TTITLE1=AC\\\\/DC\\\r\n", "TTITLE1=n\r\n"},
         nullopt,
         nullopt,
         "C:\\new \\q 50\\%\\",
         "AC\\/DC ",
         nullopt},
        // The split is made on the decoded text.
        {{"DTITLE=Artist\\t/\\nTitle\r\n"}, "Artist", "Title", nullopt, nullopt, nullopt},
        {{"DTITLE=AC\\\\/DC / Back\\\\\r\n"}, "AC\\/DC", "Back\\", nullopt, nullopt, nullopt},
        {{"EXTD=split \\\r\n", "EXTD=nescape\r\n"}, nullopt, nullopt, nullopt, nullopt, "split \nescape"},
    };
    for (const RecordRow &row : rows) {
        const DiscInfo disc = readRecord(row.lines);
        // The first line of a record stands for the row in failure messages.
        const std::string name = row.lines.front();
        EXPECT_EQ(disc.artist, row.artist) << name;
        EXPECT_EQ(disc.title, row.title) << name;
        // Track numbers in keys count from 0, so TTITLE0 is the first entry of the table.
        EXPECT_EQ(disc.tracks[0].title, row.track0) << name;
        EXPECT_EQ(disc.tracks[1].title, row.track1) << name;
        EXPECT_EQ(disc.extendedData, row.extd) << name;
    }
}

TEST(CddbRecords, YearGenreAndTheTextOfTheLevel)
{
    // A character split between two lines is decoded once they are joined.
    const DiscInfo utf8 = readRecord({"DTITLE=\xe6\x9d\xb1\xe4\xba\xac / Caf\xc3\r\n", "DTITLE=\xa9\r\n",
                                      "DYEAR=2001\r\n", "DGENRE=Progressive Rock\r\n"},
                                     6);
    // Had each line been decoded by itself, the first would end in a lone c3, fail as UTF-8 and be
    // taken as ISO-8859-1, spoiling the artist too.
    EXPECT_EQ(utf8.artist, "\u6771\u4eac");
    EXPECT_EQ(utf8.title, "Caf\u00e9");
    EXPECT_EQ(utf8.year, "2001");
    EXPECT_EQ(utf8.genre, "Progressive Rock");

    // Level 5 is the last one below UTF-8: the bytes that made one character at level 6 make two
    // here.
    const DiscInfo latin1 = readRecord({"DTITLE=Caf\xc3\xa9\r\n", "DGENRE= \r\n"}, 5);
    EXPECT_EQ(latin1.artist, "Caf\u00c3\u00a9");
    EXPECT_FALSE(latin1.year);
    EXPECT_FALSE(latin1.genre); // blanks name no genre
}

TEST(CddbRecords, FieldsAndRecordsAreBounded)
{
    // Two limits are tested, and they act differently: a full field silently drops further text
    // while addLine still returns true, but a full record makes addLine return false.
    cddb::RecordReader record(4);
    const std::string piece(1000, 'x');
    // 70 lines of 1000 bytes offer 70000 bytes to one field, more than it may keep.
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(record.addLine("TTITLE0=" + piece + "\r\n"));
    EXPECT_EQ(record.disc().tracks[0].title->size(), cddb::kMaxFieldBytes);
    // Past a whole MiB the record takes no more.
    bool taken = true;
    // 1100 lines carry 1100000 bytes of text against the 1048576 of a MiB, so the refusal has to
    // come before the loop runs out. The loop stops at the first one.
    for (int i = 0; i < 1100 && taken; ++i)
        taken = record.addLine("EXTT1=" + piece + "\r\n");
    EXPECT_FALSE(taken);
    // Only two capped fields are held at this point, far less than a MiB together. The record
    // limit therefore counts what was fed in, not what was kept.
    EXPECT_EQ(record.disc().tracks[1].extendedData->size(), cddb::kMaxFieldBytes);
}

TEST(CddbRecords, TrackKeysReachTheWholeTable)
{
    // Tracks 0 to 255 have a place in the table. Key 256 is ignored, yet its line still counts as
    // taken, because readRecord expects addLine to accept it.
    const DiscInfo disc = readRecord({"TTITLE255=Last\r\n", "EXTT255=Note\r\n", "EXTT256=Outside\r\n"});
    EXPECT_EQ(disc.tracks[255].title, "Last");
    EXPECT_EQ(disc.tracks[255].extendedData, "Note");
}

// ---------------------------------------------------------------- sites

struct SiteRow {
    // The level decides the layout of the line: in the rows for levels 3 and 4 a protocol stands
    // between host and port and a path follows the port, while in those for levels 1 and 2 the
    // port comes right after the host.
    int level;
    const char *line;
    // 1 is a server reached directly, 2 one reached over HTTP, -1 a line that yields no entry.
    int result;
    // The form depends on the result: "host:port" for 1, a full URL with port and path for 2,
    // empty for -1.
    const char *entry;
};

TEST(CddbSites, LinesBecomeServerListEntries)
{
    // The port rows sit on the edges of the range: 65535 is taken, while 0, 65536 and a number too
    // big for 32 bits are not. An HTTP line with "-" for its path gives no entry either, as there
    // is nothing to request.
    const SiteRow rows[] = {
        {4, "cddb.example.org cddbp 8880 - N000.00 W000.00 Example cddbp server\r\n", 1, "cddb.example.org:8880"},
        {4, "cddb.example.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Example HTTP server\r\n", 2,
         "http://cddb.example.org:80/~cddb/cddb.cgi"},
        {3, "cddb.example.org http 8080 /cgi N0 W0 x\r\n", 2, "http://cddb.example.org:8080/cgi"},
        // Other protocols, hosts that are no host names and ports that are
        // no TCP ports make no entry, and the list goes on.
        {4, "cddb.example.org smtp 25 - N0 W0 x\r\n", -1, ""},
        {4, "ftp.example.org ftp 21 /pub/cddb N0 W0 x\r\n", -1, ""},
        {4, "bad\x01host cddbp 8880 - N0 W0 x\r\n", -1, ""},
        {4, "-bad.example.org cddbp 8880 - N0 W0 x\r\n", -1, ""},
        {4, "under_score.example.org cddbp 8880 - N0 W0 x\r\n", -1, ""},
        {4, "cddb.example.org cddbp 0 - N0 W0 x\r\n", -1, ""},
        {4, "cddb.example.org cddbp 65536 - N0 W0 x\r\n", -1, ""},
        {4, "cddb.example.org cddbp 99999999999 - N0 W0 x\r\n", -1, ""},
        {2, "cddb.example.org 0 N0 W0 x\r\n", -1, ""},
        {4, "cddb.example.org http 80 - N0 W0 x\r\n", -1, ""},
        {4, "cddb.example.org cddbp 65535 - N0 W0 x\r\n", 1, "cddb.example.org:65535"},
        {4, "192.0.2.7 cddbp 8880 - N0 W0 x\r\n", 1, "192.0.2.7:8880"},
        {2, "cddb.example.org 8880 N000.00 W000.00 Example server\r\n", 1, "cddb.example.org:8880"},
        {1, "old.example.org 888 N0 W0 x\r\n", 1, "old.example.org:888"},
        {4, "cddb.example.org cddbp\r\n", -1, ""},
        {2, "cddb.example.org\r\n", -1, ""},
        {4, "\r\n", -1, ""},
    };
    for (const SiteRow &row : rows) {
        // Starts out filled, so that the rows without an entry prove the old content is cleared
        // and cannot be mistaken for a server.
        std::string entry = "left over";
        EXPECT_EQ(cddb::parseSiteLine(row.line, row.level, entry), row.result) << row.line;
        EXPECT_EQ(entry, row.entry) << row.line;
    }
    // Site and path of 511 bytes each make no entry of 511 bytes: not cut
    // into the name of another server, left out.
    const std::string huge = std::string(400, 's') + " http 80 /" + std::string(200, 'p') + " N0 W0 x\r\n";
    std::string entry;
    EXPECT_EQ(cddb::parseSiteLine(huge, 4, entry), -1);
    EXPECT_EQ(entry, "");
}

// ---------------------------------------------------------------- conversations

// A table of contents as the drive reports it: track starts, then the lead-out.
std::unique_ptr<DiscToc> makeToc(std::initializer_list<RedBookAddress> starts, RedBookAddress leadOut)
{
    auto toc = std::make_unique<DiscToc>();
    toc->firstTrack = 1;
    // Tracks are numbered from 1 without gaps, so the count of starts is also the last track
    // number.
    toc->lastTrack = std::uint8_t(starts.size());
    toc->leadOut = leadOut;
    std::uint16_t number = 1;
    for (const RedBookAddress &start : starts) {
        TocEntry entry;
        entry.start = start;
        entry.trackNumber = number++;
        toc->trackTable.push_back(entry);
    }
    return toc;
}

// The disc of 0c016602 (tracks at 00:02:00 and 03:10:45, lead-out 06:00:12).
std::unique_ptr<DiscToc> knownDisc()
{
    // An address is written frame, second, minute, so {45, 10, 3} is 03:10:45. The disc id follows
    // from these times: the digits of the starting seconds 2 and 190 add up to 12 (0c), the
    // lead-out at 360 s less the first start at 2 s is 358 (0166), and there are 2 tracks (02).
    return makeToc({{0, 2, 0}, {45, 10, 3}}, {12, 0, 6});
}

// scripts/cddbServer.py on a free loopback port, for one test.
class CddbServerProcess {
public:
    // Declaring the copy constructor, even as deleted, suppresses the implicit default
    // constructor, so it is asked for here.
    CddbServerProcess() = default;
    CddbServerProcess(const CddbServerProcess &) = delete;
    CddbServerProcess &operator=(const CddbServerProcess &) = delete;
    // Asks the server to end and gives it five seconds before killing it. The second wait lets the
    // process be gone before its QProcess and the directory with its log are destroyed.
    ~CddbServerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // Returns true once the server has told its port, so a client may connect right afterwards.
    // The port is not chosen here but read from the first line the process prints. The list is
    // taken by value because it is extended below.
    bool start(QStringList arguments = {})
    {
        if (!dir_.isValid())
            return false;
        log_ = dir_.filePath(QStringLiteral("commands.log"));
        // python3 takes the first argument as the script to run and hands the rest to it, so the
        // path has to come before the options of the test.
        arguments.prepend(QStringLiteral(QUENDRIL_TEST_DIR "/scripts/cddbServer.py"));
        arguments << QStringLiteral("--log") << log_ << QStringLiteral("--lifetime") << QStringLiteral("60");
        process_.start(QStringLiteral("python3"), arguments);
        // The start of the process says nothing about the port yet, so this goes on to wait for a
        // complete line of output. qWaitFor keeps processing events meanwhile, which lets QProcess
        // receive that output.
        if (!process_.waitForStarted(5000) || !QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the CDDB server did not come up";
            return false;
        }
        const QByteArray line = process_.readLine().trimmed();
        // "PORT 40123" gives 40123. Any other line, or one without a number, gives 0 and makes
        // start() fail.
        port_ = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
        return port_ > 0;
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Reads the log anew at each call, so the list grows as a conversation goes on. A log that
    // cannot be opened gives an empty list. The tests look for the client's commands under the
    // prefix "C: ".
    QStringList commands() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Declared before process_ and so destroyed after it: the directory outlives the server that
    // writes its log there.
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
    int port_ = 0;
};

class CddbConversation : public ::testing::Test {
protected:
    // Lines for the first callback are ignored, those for the second are collected. Each is kept
    // from behind its first ". " on, so the expected texts need not repeat what stands before it.
    // A line without ". " adds an empty string, which still makes errors_ non-empty.
    void SetUp() override
    {
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors_ << text.section(QStringLiteral(". "), 1); });
    }
    // The callbacks hold a pointer to this fixture. They must go before the members are destroyed,
    // and errors_ is the first of those to go.
    void TearDown() override { report::detachLines(); }

    // Connected, greeted and past the handshake, or a test failure.
    bool open(QStringList arguments = {})
    {
        // The arguments go to the server script and let a test choose its behaviour or its data.
        if (!server_.start(arguments))
            return false;
        if (!connection_.connect("127.0.0.1", server_.port())) {
            ADD_FAILURE() << "no connection";
            return false;
        }
        // The banner must be read before hello is sent, or it would be taken for the reply to it.
        // When this returns true the protocol level has been settled as well.
        return connection_.readBanner() == 1 && connection_.hello("joe", "example.org") == 1;
    }

    // Declared before connection_, so the connection is closed while its server still runs.
    CddbServerProcess server_;
    CddbConnection connection_;
    QStringList errors_;
};

TEST_F(CddbConversation, ExactMatchAndItsRecord)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(connection_.protocolLevel, 6);
    const auto toc = knownDisc();
    CddbMatch match;
    // With a single exact match the reply line itself carries the match, and no list has to be
    // read.
    ASSERT_EQ(connection_.query(*toc, match), 1);
    EXPECT_EQ(match.category, "rock");
    EXPECT_EQ(match.discId, 0x0c016602u);
    EXPECT_EQ(match.title, "Some Artist / Caf\u00e9 Title"); // sent in UTF-8 at level 6

    ASSERT_EQ(connection_.readDisc(match.category.c_str(), match.discId), 1);
    // Back at 0, the record has been read to its end and nothing of it is left for the next
    // command to trip over.
    EXPECT_EQ(connection_.inMultiLine, 0);
    EXPECT_EQ(connection_.disc.artist, "Some Artist");
    EXPECT_EQ(connection_.disc.title, "Caf\u00e9 Title");
    EXPECT_EQ(connection_.disc.extendedData, "Recorded live");
    EXPECT_EQ(connection_.disc.tracks[0].title, "First");
    EXPECT_EQ(connection_.disc.tracks[0].extendedData, "Opening");
    EXPECT_EQ(connection_.disc.tracks[1].title, "Second # a comment Part");
    EXPECT_EQ(connection_.disc.year, "1999");
    EXPECT_EQ(connection_.disc.genre, "Rock");
    // The disc has two tracks, numbered 0 and 1, so the third place must stay unset.
    EXPECT_FALSE(connection_.disc.tracks[2].title);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();

    const QStringList commands = server_.commands();
    // Comparing the whole filtered list also shows that the first level offered was accepted and
    // no other was tried.
    EXPECT_EQ(commands.filter(QStringLiteral("C: proto")), QStringList{"C: proto 6"});
    EXPECT_TRUE(commands.contains(QStringLiteral("C: cddb hello joe example.org QUENDRIL 1.11")));
    // The length field is the lead-out's time (06:00), not the playing time.
    EXPECT_TRUE(commands.contains(QStringLiteral("C: cddb query 0c016602 2 150 14295 360")));
    EXPECT_TRUE(commands.contains(QStringLiteral("C: cddb read rock 0c016602")));
}

TEST_F(CddbConversation, SeveralMatchesAreReadAsAList)
{
    struct Row {
        std::unique_ptr<DiscToc> toc;
        std::vector<std::string> expected; // "category id"
    };
    Row rows[] = {
        // inexact (211): not stored, two close ones are
        {makeToc({{0, 2, 0}, {0, 20, 3}, {0, 40, 6}}, {0, 2, 10}), {"jazz 2a025803", "blues 2b025a03"}},
        // exact in two categories (210)
        {makeToc({{0, 2, 0}, {0, 0, 1}}, {0, 2, 3}), {"folk 800b402", "country 800b402"}},
    };
    ASSERT_TRUE(open());
    for (Row &row : rows) {
        CddbMatch first;
        ASSERT_EQ(connection_.query(*row.toc, first), 2);
        EXPECT_EQ(first.discId, 0u);
        std::vector<std::string> got;
        CddbMatch match;
        while (connection_.readMatchLine(match) == 1) {
            char id[16];
            std::snprintf(id, sizeof id, "%x", unsigned(match.discId));
            got.push_back(match.category + ' ' + id);
            EXPECT_FALSE(match.title.empty());
        }
        EXPECT_EQ(got, row.expected);
        EXPECT_EQ(connection_.readMatchLine(match), 0);
    }
    // The connection is still in step: the next command gets its own reply.
    CddbMatch match;
    EXPECT_EQ(connection_.query(*knownDisc(), match), 1);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(CddbConversation, NoMatchAndNoEntry)
{
    ASSERT_TRUE(open());
    CddbMatch match;
    // -1 says the server answered and does not know the disc, as opposed to 0 for a failure.
    EXPECT_EQ(connection_.query(*makeToc({{0, 2, 0}}, {0, 2, 5}), match), -1);
    EXPECT_EQ(match.discId, 0u);

    // Stands for the text of an earlier disc, which a failed read must not leave behind as if it
    // belonged to the new one.
    connection_.disc.artist = "stale";
    // No such entry: a failure, so the lookup asks the next server, and no
    // stale text survives.
    EXPECT_EQ(connection_.readDisc("rock", 0x12345678), 0);
    EXPECT_FALSE(connection_.disc.artist);
    // A single entry: the query without a match reported nothing, the failed read reported the
    // server's words.
    EXPECT_EQ(errors_, QStringList{QStringLiteral("CDDB Error: rock 12345678 No such CD entry in database.")});
}

TEST_F(CddbConversation, RecordBrokenOffHalfWay)
{
    ASSERT_TRUE(open());
    // This record stops before its terminating line, so the read fails although its first lines
    // were good.
    EXPECT_EQ(connection_.readDisc("misc", 0x0200b401), 0);
    // The list state is reset even though its end never came.
    EXPECT_EQ(connection_.inMultiLine, 0);
    EXPECT_EQ(connection_.disc.artist, "Cut"); // what came before stays
    EXPECT_EQ(errors_, QStringList{QStringLiteral("CDDB Error: Incomplete reply")});
}

TEST_F(CddbConversation, OverLongRecordLineIsKeptWholeNotSplit)
{
    // The rest of a line past the 511 bytes of the reply buffer starts with
    // ".": taken for a line of its own it would end the record early.
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("data")));
    QFile record(data.filePath(QStringLiteral("data/0c016602")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // "TTITLE0=" takes 8 bytes and the value 503, which fills the 511 bytes exactly. The ".tail"
    // behind it then opens the next piece read from the socket.
    const std::string value(503, 'a');
    record.write(("DTITLE=Long / Line\nTTITLE0=" + value + ".tail\nTTITLE1=Next\n").c_str());
    // Closing writes the buffered text out, so the file is complete before the server starts.
    record.close();
    ASSERT_TRUE(open({QStringLiteral("--data"), data.path()}));
    // The category is the name of the subdirectory, and the file in it is named by the disc id in
    // eight hex digits.
    ASSERT_EQ(connection_.readDisc("data", 0x0c016602), 1);
    EXPECT_EQ(connection_.disc.tracks[0].title, value + ".tail");
    EXPECT_EQ(connection_.disc.tracks[1].title, "Next");
    CddbMatch match;
    EXPECT_EQ(connection_.query(*makeToc({{0, 2, 0}}, {0, 2, 5}), match), -1); // still in step
}

TEST_F(CddbConversation, SiteListAtLevelFour)
{
    ASSERT_TRUE(open());
    ASSERT_EQ(connection_.requestSites(), 2);
    std::string entry;
    EXPECT_EQ(connection_.readSiteLine(entry), 1);
    EXPECT_EQ(entry, "cddb.example.org:8880");
    EXPECT_EQ(connection_.readSiteLine(entry), 2);
    EXPECT_EQ(entry, "http://cddb.example.org:80/~cddb/cddb.cgi");
    EXPECT_EQ(connection_.readSiteLine(entry), 0);
}

TEST_F(CddbConversation, SitesThatNameNoServerArePassedOver)
{
    QTemporaryDir dir;
    QFile sites(dir.filePath(QStringLiteral("sites")));
    ASSERT_TRUE(sites.open(QIODevice::WriteOnly));
    sites.write("one.example.org cddbp 8880 - N0 W0 a\n"
                "ftp.example.org ftp 21 /pub/cddb N0 W0 b\n"
                "bad\x07host cddbp 8880 - N0 W0 c\n"
                "zero.example.org cddbp 0 - N0 W0 d\n"
                "big.example.org cddbp 99999999999 - N0 W0 e\n"
                "two.example.org http 80 /~cddb/cddb.cgi N0 W0 f\n");
    sites.close();
    ASSERT_TRUE(open({QStringLiteral("--sites"), sites.fileName()}));
    ASSERT_EQ(connection_.requestSites(), 2);
    std::string entry;
    EXPECT_EQ(connection_.readSiteLine(entry), 1);
    EXPECT_EQ(entry, "one.example.org:8880");
    EXPECT_EQ(connection_.readSiteLine(entry), 2);
    EXPECT_EQ(entry, "http://two.example.org:80/~cddb/cddb.cgi");
    EXPECT_EQ(connection_.readSiteLine(entry), 0);
    CddbMatch match;
    EXPECT_EQ(connection_.query(*knownDisc(), match), 1); // still in step
}

TEST_F(CddbConversation, RefusedLevelsAreLoweredOneByOne)
{
    ASSERT_TRUE(open({QStringLiteral("--max-level"), QStringLiteral("2")}));
    EXPECT_EQ(connection_.protocolLevel, 2);
    QStringList protos = server_.commands().filter(QStringLiteral("C: proto"));
    EXPECT_EQ(protos, (QStringList{"C: proto 6", "C: proto 5", "C: proto 4", "C: proto 3", "C: proto 2"}));

    // At level 2 the site lines carry no protocol.
    ASSERT_EQ(connection_.requestSites(), 2);
    std::string entry;
    EXPECT_EQ(connection_.readSiteLine(entry), 1);
    EXPECT_EQ(entry, "cddb.example.org:8880");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(CddbConversation, RefusedGreetingAndHandshake)
{
    // Started directly, not through open(), which would demand a good banner and handshake.
    ASSERT_TRUE(
        server_.start({QStringLiteral("--banner"), QStringLiteral("432 No connections allowed: permission denied")}));
    ASSERT_EQ(connection_.connect("127.0.0.1", server_.port()), 1);
    EXPECT_EQ(connection_.readBanner(), 0);
    EXPECT_EQ(errors_, QStringList{QStringLiteral("CDDB Error: No connections allowed: permission denied")});

    // The first server refuses every caller by its banner, so the handshake needs a second one.
    // The same connection object is used again and has to be fit for that after its refusal.
    CddbServerProcess plain;
    ASSERT_TRUE(plain.start());
    errors_.clear();
    ASSERT_EQ(connection_.connect("127.0.0.1", plain.port()), 1);
    ASSERT_EQ(connection_.readBanner(), 1);
    EXPECT_EQ(connection_.hello("", ""), 0); // an empty e-mail field: the server wants four words
    EXPECT_EQ(errors_, QStringList{QStringLiteral("CDDB Error: Handshake not successful, closing connection.")});
}

TEST_F(CddbConversation, SameConversationOverHttp)
{
    ASSERT_TRUE(server_.start({QStringLiteral("--http")}));
    ASSERT_EQ(connection_.openHttp(server_.url().c_str(), "", "/~cddb/cddb.cgi"), 1);
    // Over HTTP a server does not speak before it is asked, yet readBanner still returns 1, so
    // callers can keep the same order of calls for both transports.
    EXPECT_EQ(connection_.readBanner(), 1);
    ASSERT_EQ(connection_.hello("joe", "example.org"), 1);
    CddbMatch match;
    ASSERT_EQ(connection_.query(*knownDisc(), match), 1);
    EXPECT_EQ(match.category, "rock");
    ASSERT_EQ(connection_.readDisc(match.category.c_str(), match.discId), 1);
    EXPECT_EQ(connection_.disc.title, "Caf\u00e9 Title");
    EXPECT_EQ(connection_.disc.tracks[0].title, "First");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();

    // The next server, reached directly, replaces the HTTP transport.
    CddbServerProcess direct;
    ASSERT_TRUE(direct.start());
    ASSERT_EQ(connection_.connect("127.0.0.1", direct.port()), 1);
    // connect() has to leave HTTP mode, or the commands to the direct server would still go out as
    // HTTP requests.
    EXPECT_FALSE(connection_.http);
    EXPECT_EQ(connection_.readBanner(), 1);
}

TEST_F(CddbConversation, CancelEndsABlockingReadSilently)
{
    // A server that accepts and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The zeroed port lets the system pick a free one, which getsockname reads back after the
    // bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);

    ASSERT_EQ(connection_.connect("127.0.0.1", ntohs(address.sin_port)), 1);
    // The pause gives the main thread time to reach the blocking read, so the cancel meets a read
    // under way.
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        connection_.cancel();
    });
    // Returns only because of the cancel from the other thread. The test sets no time limit of its
    // own, so a cancel without effect would hang it here.
    EXPECT_EQ(connection_.readBanner(), 0);
    // The thread uses connection_ and must have ended before the fixture goes; destroying a
    // joinable std::thread would also terminate the program.
    canceller.join();
    ::close(listener);
    // The cancelled read is marked by its own code in socketError, while nothing is reported as an
    // error to the user.
    EXPECT_EQ(connection_.socketError, 10004);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

} // namespace
