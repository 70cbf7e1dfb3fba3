#pragma once

#include "cddb/discInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The CDDB line protocol as pure functions on the server's reply lines: what
// a reply means, and what the lines of a match list, a disc record and a site
// list hold. Lines are the server's raw bytes, line end included; what is
// stored is UTF-8 (ISO-8859-1 decoded below protocol level 6). Every text is
// cut to its field's width, so no server can overflow a record.
namespace cddb {

// What the caller reports for a reply: nothing, "CDDB Error: %s",
// "CDDB Warning: %s" (both with replyText), or "CDDB Error: Unknown reply".
enum class Notice { None, Error, Warning, UnknownReply };

struct Verdict {
    int result = 0;
    Notice notice = Notice::None;
    bool listFollows = false; // the lines of a multi-line reply come next, up to "."

    friend bool operator==(const Verdict &, const Verdict &) = default;
};

// The reply code's character at position (0 = D1, 2 = D3), '\0' past the end.
char replyDigit(std::string_view line, std::size_t position);
// The text the server gives after the code: the line from its fifth character
// on, in UTF-8, without the line end.
std::string replyText(std::string_view line, int protocolLevel);
// The server's bytes as UTF-8: ISO-8859-1 below level 6; at 6 UTF-8, with a
// byte that is not part of a valid character taken as ISO-8859-1.
std::string decodeText(std::string_view raw, int protocolLevel);

// The escapes of an xmcd value: "\n" and "\t" as a line break and a tab where
// the text may hold them (Escapes::Comment: EXTD, EXTTn), as one blank where
// it is one line (Escapes::Line: titles, artists, year, genre, which reach
// file names and single-line fields); "\\" is one backslash; any other
// backslash stays as it is.
enum class Escapes { Line, Comment };
std::string unescapeValue(std::string_view value, Escapes kind);

Verdict classifyReply(std::string_view line);
Verdict judgeBanner(std::string_view line);
// The server refuses the protocol level asked for (501).
bool refusesLevel(std::string_view line);
Verdict judgeHello(std::string_view line);
// result 1 exact match, 2 list follows, -1 no match, 0 failure.
Verdict judgeQuery(std::string_view line);
// result 1 with listFollows: the record comes; result 1 without it and
// clearsDisc: the server has no such entry.
struct ReadVerdict {
    Verdict verdict;
    bool clearsDisc = false;
};
ReadVerdict judgeRead(std::string_view line);
// result 2 with listFollows: the site list comes; 0 without a message: none.
Verdict judgeSites(std::string_view line);

// "cddb query <id> <count> <offsets...> <seconds>\n", the id as eight
// lower-case hexadecimal digits, seconds the disc's total length.
std::string queryCommand(std::uint32_t discId, const std::vector<std::uint32_t> &frameOffsets, unsigned lengthSeconds);
std::string readCommand(std::string_view category, std::uint32_t discId);
std::string helloCommand(std::string_view user, std::string_view host);
std::string protoCommand(int level);

// Category, id and title of a match ("rock 7a0b1c0d Artist / Title"); the
// fields the text does not give stay empty. The title's escapes are decoded
// as a record's DTITLE is.
CddbMatch parseMatch(std::string_view text, int protocolLevel);

// What a record may hold: a field (all lines of one key together) keeps at
// most kMaxFieldBytes, a whole record (every byte of its lines) may have at
// most kMaxRecordBytes.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;
inline constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

// Collects the lines of one xmcd record ("KEY=value"). A line starting with
// "#" is a comment; a value is everything after the first "=", kept whole;
// the lines of one key are joined as they stand, then their escapes are
// decoded (unescapeValue). DTITLE is split into artist and title at its first
// " / " once it is whole and decoded.
class RecordReader final {
public:
    explicit RecordReader(int protocolLevel) : level_(protocolLevel) {}

    // Adds one line (line end included or not). False once the record has
    // grown past kMaxRecordBytes: the rest is not taken.
    bool addLine(std::string_view line);

    // The record as read so far, in UTF-8.
    DiscInfo disc() const;

private:
    struct Field {
        std::string raw;
        bool seen = false;
    };
    static void append(Field &field, std::string_view value);
    std::optional<std::string> text(const Field &field, Escapes kind) const;

    int level_;
    std::size_t size_ = 0;
    Field discTitle_, extendedData_, year_, genre_;
    std::array<Field, 256> titles_, extendedTitles_;
};

// One line of a site list as a server list entry (at most 511 bytes).
// Result 1 CDDB protocol ("host:port"), 2 HTTP ("http://host:port/path"),
// -1 a line to skip: another protocol, a host that is no host name or
// address, a port outside 1-65535, or an entry that does not fit.
int parseSiteLine(std::string_view line, int protocolLevel, std::string &entry);

} // namespace cddb
