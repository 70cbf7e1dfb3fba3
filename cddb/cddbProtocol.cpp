#include "cddb/cddbProtocol.h"

#include "core/strings.h"
#include "core/version.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>

namespace cddb {

namespace {

constexpr std::size_t kCategoryWidth = 19; // a category is one short word ("%19s")
constexpr std::size_t kKeyWidth = 15;      // record keys
constexpr std::size_t kSiteWidth = 511;
constexpr std::size_t kSiteProtocolWidth = 7;
constexpr std::size_t kEntryWidth = 511; // a server list entry

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A small scanner with the rules of the C library's scanf conversions the
// protocol is written in: "%Ns" (a word of at most N bytes after blanks),
// "%x", "%d", "%N[^...]". A failed conversion leaves the position alone.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    std::optional<std::string_view> word(std::size_t width)
    {
        skipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < width && !isBlank(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

    // Bytes up to one of stops, at most width of them, without skipping blanks.
    std::optional<std::string_view> upTo(std::string_view stops, std::size_t width)
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < width && stops.find(text_[pos_]) == std::string_view::npos)
            ++pos_;
        if (pos_ == start)
            return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

    std::optional<std::uint32_t> hex()
    {
        skipBlanks();
        std::size_t p = pos_;
        if (p + 1 < text_.size() && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
            p + 2 < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[p + 2])))
            p += 2;
        const std::size_t digits = p;
        std::uint32_t value = 0;
        while (p < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[p]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[p])));
            value = value << 4 | std::uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
            ++p;
        }
        if (p == digits)
            return std::nullopt;
        pos_ = p;
        return value;
    }

    std::optional<int> decimal()
    {
        skipBlanks();
        std::size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            negative = text_[p++] == '-';
        const std::size_t digits = p;
        long long value = 0;
        while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
            if (value <= INT_MAX)
                value = value * 10 + (text_[p] - '0');
            ++p;
        }
        if (p == digits)
            return std::nullopt;
        pos_ = p;
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
        return int(negative ? -value : value);
    }

    bool literal(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::string_view rest() const { return text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view withoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

void appendUtf8(std::string &out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else {
        out += char(0xC0 | codePoint >> 6);
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// The length of the valid UTF-8 character at the start of text, 0 when none.
std::size_t utf8CharLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    unsigned codePoint = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number after prefix in key ("ttitle%d"); -1 when there is none.
int keyNumber(std::string_view key, std::string_view prefix)
{
    Scanner scan(key.substr(prefix.size()));
    return scan.decimal().value_or(-1);
}

} // namespace

char replyDigit(std::string_view line, std::size_t position)
{
    return position < line.size() ? line[position] : '\0';
}

std::string replyText(std::string_view line, int protocolLevel)
{
    return decodeText(withoutLineEnd(line.size() > 4 ? line.substr(4) : std::string_view()), protocolLevel);
}

std::string decodeText(std::string_view raw, int protocolLevel)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte < 0x80) {
            out += raw[i++];
            continue;
        }
        if (protocolLevel >= 6) {
            if (const std::size_t length = utf8CharLength(raw.substr(i))) {
                out.append(raw.substr(i, length));
                i += length;
                continue;
            }
        }
        appendUtf8(out, byte);
        ++i;
    }
    return out;
}

// 200 OK, read/write allowed            -> 1
// 333 unexpected continuation           -> 2
// 500 Command syntax error              -> 0, "CDDB Error: %s"
// (anything else)                       -> 0, "CDDB Error: Unknown reply"
std::string unescapeValue(std::string_view value, Escapes kind)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] != '\\' || (next != 'n' && next != 't' && next != '\\')) {
            out += value[i];
            continue;
        }
        ++i;
        if (next == '\\')
            out += '\\';
        else if (kind == Escapes::Line)
            out += ' ';
        else
            out += next == 'n' ? '\n' : '\t';
    }
    return out;
}

Verdict classifyReply(std::string_view line)
{
    switch (replyDigit(line, 0)) {
    case '1':
    case '2':
        return {1, Notice::None};
    case '3':
        return {2, Notice::None};
    case '4':
    case '5':
        return {0, Notice::Error};
    default:
        return {0, Notice::UnknownReply};
    }
}

// 201 cddb.example.org CDDBP server v1.5.2PL0 ready at Sun Dec 20 05:50:00 2026
// 432 No connections allowed: permission denied
Verdict judgeBanner(std::string_view line)
{
    switch (replyDigit(line, 2)) {
    case '0':
    case '1':
        return {1, Notice::None};
    case '2':
    case '3':
    case '4':
        return {0, Notice::Error};
    default:
        return classifyReply(line);
    }
}

// 501 Illegal protocol level.
bool refusesLevel(std::string_view line)
{
    return replyDigit(line, 0) == '5' && replyDigit(line, 2) == '1';
}

// 200 Hello and welcome user@host running QUENDRIL 1.10.
// 431 Handshake not successful, closing connection.
// 402 Already shook hands.
Verdict judgeHello(std::string_view line)
{
    const char d1 = replyDigit(line, 0);
    const char d3 = replyDigit(line, 2);
    if (d1 == '2' && d3 == '0')
        return {1, Notice::None};
    if (d1 == '4' && d3 == '1')
        return {0, Notice::Error};
    if (d1 == '4' && d3 == '2')
        return {1, Notice::Warning};
    return classifyReply(line);
}

// 200 rock 7a0b1c0d Some Artist / Some Title
// 211 Found inexact matches, list follows (until terminating `.')
// 210 Found exact matches, list follows (until terminating `.')
// 202 No match found.
// 403 Database entry is corrupt.
Verdict judgeQuery(std::string_view line)
{
    const char d1 = replyDigit(line, 0);
    const char d3 = replyDigit(line, 2);
    if (d1 == '2' && d3 == '0') {
        // Servers at level 4 answer several exact matches with 210 and a
        // list; read as an exact match its first words would be taken for a
        // category and an id.
        if (replyDigit(line, 1) == '1')
            return {2, Notice::None, true};
        return {1, Notice::None};
    }
    if (d1 == '2' && d3 == '1')
        return {2, Notice::None, true};
    if (d1 == '2' && d3 == '2')
        return {-1, Notice::None};
    if (d1 == '4' && (d3 == '3' || d3 == '9'))
        return {0, Notice::Error};
    return classifyReply(line);
}

// 210 rock 7a0b1c0d CD database entry follows (until terminating `.')
// 401 rock 7a0b1c0d No such CD entry in database.
// 402 Server error.
ReadVerdict judgeRead(std::string_view line)
{
    // A record follows only a positive reply: taking "500 Command syntax
    // error" for one would wait for a "." line that never comes.
    switch (replyDigit(line, 2)) {
    case '0':
        if (replyDigit(line, 0) != '2')
            return {classifyReply(line), false};
        return {{1, Notice::None, true}, true};
    case '1':
        // "No such CD entry": no record came, so the lookup goes on to the
        // next server instead of naming the tracks from an empty one.
        return {{0, Notice::Error}, true};
    case '2':
    case '3':
    case '9':
        return {{0, Notice::Error}, false};
    default:
        return {classifyReply(line), false};
    }
}

// 210 OK, site information follows (until terminating `.')
// 401 No site information available.
Verdict judgeSites(std::string_view line)
{
    switch (replyDigit(line, 2)) {
    case '0':
        if (replyDigit(line, 0) != '2')
            return classifyReply(line); // as for a record: a list follows only a 2xx
        return {2, Notice::None, true};
    case '1':
        return {0, Notice::None};
    default:
        return classifyReply(line);
    }
}

std::string queryCommand(std::uint32_t discId, const std::vector<std::uint32_t> &frameOffsets, unsigned lengthSeconds)
{
    // No fixed buffer: a disc of 99 tracks needs some 800 bytes.
    char head[48];
    std::snprintf(head, sizeof head, "cddb query %08x %zu ", unsigned(discId), frameOffsets.size());
    std::string command = head;
    for (const std::uint32_t offset : frameOffsets)
        command += std::to_string(offset) + ' ';
    command += std::to_string(lengthSeconds) + '\n';
    return command;
}

std::string readCommand(std::string_view category, std::uint32_t discId)
{
    // A category is one word: whatever follows a blank or a control
    // character would become another argument or another command.
    std::size_t end = 0;
    while (end < category.size() && static_cast<unsigned char>(category[end]) > ' ' && category[end] != 0x7F)
        ++end;
    char id[16];
    std::snprintf(id, sizeof id, "%08x", unsigned(discId));
    return "cddb read " + std::string(category.substr(0, end)) + ' ' + id + '\n';
}

std::string helloCommand(std::string_view user, std::string_view host)
{
    return "cddb hello " + std::string(user) + ' ' + std::string(host) + ' ' + version::kName + ' ' + version::kNumber +
           '\n';
}

std::string protoCommand(int level)
{
    return "proto " + std::to_string(level) + '\n';
}

// rock 7a0b1c0d Some Artist / Some Title
CddbMatch parseMatch(std::string_view text, int protocolLevel)
{
    CddbMatch match;
    Scanner scan(text);
    const auto category = scan.word(kCategoryWidth);
    if (!category)
        return match;
    match.category = decodeText(*category, protocolLevel);
    const auto id = scan.hex();
    if (!id)
        return match;
    match.discId = *id;
    scan.skipBlanks();
    if (const auto title = scan.upTo("\r\n", kMaxFieldBytes))
        match.title = unescapeValue(decodeText(*title, protocolLevel), Escapes::Line);
    return match;
}

// DTITLE=Artist / Title
// TTITLE0=First
// TTITLE0= Part
// DYEAR=2001
// DGENRE=Progressive Rock
bool RecordReader::addLine(std::string_view line)
{
    size_ += line.size();
    if (size_ > kMaxRecordBytes)
        return false;
    line = withoutLineEnd(line);
    // Only a line that starts with "#" is a comment: "#" in a value is text.
    if (line.empty() || line.front() == '#')
        return true;
    const std::size_t equals = line.find('=');
    // A key is short; a line without "=" holds no value.
    if (equals == std::string_view::npos || equals == 0 || equals > kKeyWidth)
        return true;
    const std::string name = lowered(line.substr(0, equals));
    const std::string_view value = line.substr(equals + 1);

    if (name == "dtitle") {
        append(discTitle_, value);
    } else if (name == "extd") {
        append(extendedData_, value);
    } else if (name == "dyear") {
        append(year_, value);
    } else if (name == "dgenre") {
        append(genre_, value);
    } else if (name.starts_with("ttitle")) {
        const int n = keyNumber(name, "ttitle");
        if (n >= 0 && std::size_t(n) < titles_.size())
            append(titles_[std::size_t(n)], value);
    } else if (name.starts_with("extt")) {
        const int n = keyNumber(name, "extt");
        if (n >= 0 && std::size_t(n) < extendedTitles_.size())
            append(extendedTitles_[std::size_t(n)], value);
    }
    return true;
}

void RecordReader::append(Field &field, std::string_view value)
{
    field.seen = true;
    if (field.raw.size() < kMaxFieldBytes)
        field.raw.append(value.substr(0, kMaxFieldBytes - field.raw.size()));
}

std::optional<std::string> RecordReader::text(const Field &field, Escapes kind) const
{
    if (!field.seen)
        return std::nullopt;
    // Decoded once whole: a character or an escape may be split between two
    // lines.
    return cutUtf8(unescapeValue(decodeText(field.raw, level_), kind), kMaxFieldBytes);
}

DiscInfo RecordReader::disc() const
{
    DiscInfo disc;
    if (const std::optional<std::string> whole = text(discTitle_, Escapes::Line)) {
        // "Artist / Title"; a "/" without blanks belongs to the name (AC/DC).
        const std::size_t split = whole->find(" / ");
        std::string artist = whole->substr(0, split);
        std::string title = split == std::string::npos ? std::string() : whole->substr(split + 3);
        trimAndUnquote(artist);
        trimAndUnquote(title);
        if (title.empty())
            title = artist;
        disc.artist = artist;
        disc.title = title;
    }
    disc.extendedData = text(extendedData_, Escapes::Comment);
    // A year or genre of blanks says nothing.
    const auto word = [this](const Field &field) -> std::optional<std::string> {
        std::optional<std::string> value = text(field, Escapes::Line);
        if (value)
            trimAndUnquote(*value);
        return value && !value->empty() ? value : std::nullopt;
    };
    disc.year = word(year_);
    disc.genre = word(genre_);
    for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
        disc.tracks[i].title = text(titles_[i], Escapes::Line);
        disc.tracks[i].extendedData = text(extendedTitles_[i], Escapes::Comment);
    }
    return disc;
}

// A host name (labels of letters, digits and "-", joined by ".") or a
// dotted IPv4 address: nothing a server list entry or a request could not
// carry.
bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos)
            end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        start = end + 1;
    }
    return true;
}

// A script path: from "/" on, without blanks or control characters.
bool isScriptPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (const char c : path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

// level 3 and up: cddb.example.org cddbp 8880 - N000.00 W000.00 Example cddbp server
// level 1 and 2:  cddb.example.org 8880 N000.00 W000.00 Example server
int parseSiteLine(std::string_view line, int protocolLevel, std::string &entry)
{
    entry.clear();
    Scanner scan(line);
    const auto site = scan.word(kSiteWidth);
    std::string_view protocol = "cddbp";
    if (protocolLevel > 2) {
        const auto word = scan.word(kSiteProtocolWidth);
        if (!site || !word)
            return -1;
        protocol = *word;
    }
    const auto port = scan.decimal();
    if (!site || !port || *port < 1 || *port > 65535 || !isHostName(*site))
        return -1;
    const std::string_view path = scan.word(kSiteWidth).value_or(std::string_view());

    int result = 0;
    if (protocolLevel <= 2 || protocol.find("cddb") != std::string_view::npos) {
        entry = std::string(*site) + ':' + std::to_string(*port);
        result = 1;
    } else if (protocol.find("http") != std::string_view::npos && isScriptPath(path)) {
        entry = "http://" + std::string(*site) + ':' + std::to_string(*port) + decodeText(path, protocolLevel);
        result = 2;
    } else {
        return -1; // ftp and the like: not a server for these lists
    }
    // A cut entry would name another server.
    if (entry.size() > kEntryWidth) {
        entry.clear();
        return -1;
    }
    return result;
}

} // namespace cddb
