#include "tools/toolDefinitions.h"

#include "core/regularFile.h"
#include "core/strings.h"

#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

// One read takes at most this many characters, line end included (a CR LF
// pair counts as one, as a text-mode read sees it); the rest of a longer line
// comes back as a line of its own.
constexpr std::size_t kLineRead = 511;

class FileSource {
public:
    explicit FileSource(std::FILE *file) : file_(file) {}
    int get() { return std::getc(file_); }
    void unget(int c) { std::ungetc(c, file_); }
    void rewind() { std::rewind(file_); }

private:
    std::FILE *file_;
};

class BufferSource {
public:
    explicit BufferSource(std::string_view text) : text_(text) {}
    int get() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : EOF; }
    void unget(int c)
    {
        if (c != EOF && pos_ > 0)
            --pos_;
    }
    void rewind() { pos_ = 0; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Reads one line without its line end. False at the end of the input.
template <class Source> bool readLine(Source &source, std::string &line)
{
    line.clear();
    std::size_t count = 0;
    while (count < kLineRead) {
        int c = source.get();
        if (c == EOF)
            break;
        ++count;
        if (c == '\n')
            break;
        if (c == '\r') {
            const int next = source.get();
            if (next == '\n')
                break;
            source.unget(next);
        }
        line += static_cast<char>(c);
    }
    if (count == 0)
        return false;
    // The line is a C text from here on: a NUL byte ends it.
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos)
        line.resize(nul);
    return true;
}

// Every line: its comment cut off, split at "=", both sides trimmed. False for a line that
// holds no "=" or nothing before it.
bool splitLine(std::string &line, std::string &key, std::string &value)
{
    stripComment(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key.assign(line, 0, equals);
    const std::size_t valueEnd = line.find('=', equals + 1);
    value.assign(line, equals + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - equals - 1);
    trimAndUnquote(key);
    trimAndUnquote(value);
    return true;
}

void setType(ProgramType &type, const std::string &value)
{
    if (equalsIgnoringAsciiCase(value, "win32os2"))
        type = ProgramType::win32os2;
    else if (equalsIgnoringAsciiCase(value, "vio"))
        type = ProgramType::vio;
    else if (equalsIgnoringAsciiCase(value, "vdm"))
        type = ProgramType::vdm;
}

std::uint32_t flagValue(const std::string &value)
{
    return equalsIgnoringAsciiCase(value, "true") ? 1 : 0;
}

// The leading decimal integer with an optional sign, held to 32 bits.
std::int32_t numberValue(const std::string &value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    std::int64_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            number = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<std::int32_t>::max())
        number = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(number);
}

// An extension as written, without a leading dot. One that would make the
// output name a path ("/") is no extension and leaves the field as it was.
void setExtension(std::string &field, std::string value)
{
    while (!value.empty() && value.front() == '.')
        value.erase(0, 1);
    if (value.find('/') == std::string::npos)
        field = cutUtf8(value, kToolExtensionLimit);
}

// A decimal number with an optional fraction ("0.6", "1", ".55"), read the
// same in every locale. Anything else, or a value not above 0, gives 0.
double ratioValue(const std::string &value)
{
    double number = 0;
    double scale = 1;
    bool fraction = false;
    bool digits = false;
    for (const char c : value) {
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (fraction) {
                scale /= 10;
                number += (c - '0') * scale;
            } else {
                number = number * 10 + (c - '0');
            }
        } else {
            return 0;
        }
    }
    return digits ? number : 0;
}

template <class Entry> struct KeyAction {
    const char *key;
    void (*apply)(Entry &, const std::string &);
};

const KeyAction<GrabberEntry> kGrabberKeys[] = {
    {"grabberexe", [](GrabberEntry &e, const std::string &v) { e.grabberexe = cutUtf8(v, kToolExecutableLimit); }},
    {"grabbertype", [](GrabberEntry &e, const std::string &v) { setType(e.grabbertype, v); }},
    {"grabberin", [](GrabberEntry &e, const std::string &v) { e.grabberin = cutUtf8(v, kToolPieceLimit); }},
    {"grabberout", [](GrabberEntry &e, const std::string &v) { e.grabberout = cutUtf8(v, kToolPieceLimit); }},
    {"grabbermangling", [](GrabberEntry &e, const std::string &v) { e.grabbermangling = cutUtf8(v, kToolPieceLimit); }},
    {"grabberbefore", [](GrabberEntry &e, const std::string &v) { e.grabberbefore = cutUtf8(v, kToolOptionLimit); }},
    {"grabberafter", [](GrabberEntry &e, const std::string &v) { e.grabberafter = cutUtf8(v, kToolOptionLimit); }},
    {"grabberacceptsoutput", [](GrabberEntry &e, const std::string &v) { e.grabberacceptsoutput = flagValue(v); }},
    {"grabbernodrive", [](GrabberEntry &e, const std::string &v) { e.grabbernodrive = flagValue(v); }},
    {"grabberoffset", [](GrabberEntry &e, const std::string &v) { e.grabberoffset = cutUtf8(v, kToolPieceLimit); }},
};

const KeyAction<EncoderEntry> kEncoderKeys[] = {
    {"encoderexe", [](EncoderEntry &e, const std::string &v) { e.encoderexe = cutUtf8(v, kToolExecutableLimit); }},
    {"encodertype", [](EncoderEntry &e, const std::string &v) { setType(e.encodertype, v); }},
    {"encoderin", [](EncoderEntry &e, const std::string &v) { e.encoderin = cutUtf8(v, kToolPieceLimit); }},
    {"encoderout", [](EncoderEntry &e, const std::string &v) { e.encoderout = cutUtf8(v, kToolPieceLimit); }},
    {"encoderlq", [](EncoderEntry &e, const std::string &v) { e.encoderlq = cutUtf8(v, kToolOptionLimit); }},
    {"encoderhq", [](EncoderEntry &e, const std::string &v) { e.encoderhq = cutUtf8(v, kToolOptionLimit); }},
    {"encoderbefore", [](EncoderEntry &e, const std::string &v) { e.encoderbefore = cutUtf8(v, kToolOptionLimit); }},
    {"encoderafter", [](EncoderEntry &e, const std::string &v) { e.encoderafter = cutUtf8(v, kToolOptionLimit); }},
    {"encoderbitrate", [](EncoderEntry &e, const std::string &v) { e.encoderbitrate = cutUtf8(v, kToolPieceLimit); }},
    {"encoderbrmath", [](EncoderEntry &e, const std::string &v) { e.encoderbrmath = numberValue(v); }},
    {"encoderbrpc", [](EncoderEntry &e, const std::string &v) { e.encoderbrpc = flagValue(v); }},
    {"encoderacceptsoutput", [](EncoderEntry &e, const std::string &v) { e.encoderacceptsoutput = flagValue(v); }},
    {"encoderext", [](EncoderEntry &e, const std::string &v) { setExtension(e.encoderext, v); }},
    {"encodersizeratio", [](EncoderEntry &e, const std::string &v) { e.encodersizeratio = ratioValue(v); }},
};

struct GrabberKind {
    using Entry = GrabberEntry;
    static constexpr std::string_view idKey = "grabberid";
    static void setId(Entry &e, const std::string &v) { e.grabberid = cutUtf8(v, kToolIdLimit); }
    static const auto &keys() { return kGrabberKeys; }
};

struct EncoderKind {
    using Entry = EncoderEntry;
    static constexpr std::string_view idKey = "encoderid";
    static void setId(Entry &e, const std::string &v) { e.encoderid = cutUtf8(v, kToolIdLimit); }
    static const auto &keys() { return kEncoderKeys; }
};

// The two passes: count the id lines, then fill that many entries. Both
// passes recognise an id line by the same rule.
template <class Kind, class Source> std::vector<typename Kind::Entry> readEntries(Source &source)
{
    std::string line, key, value;
    std::size_t count = 0;
    while (readLine(source, line))
        if (splitLine(line, key, value) && equalsIgnoringAsciiCase(key, Kind::idKey))
            ++count;

    std::vector<typename Kind::Entry> entries;
    entries.reserve(count);
    source.rewind();
    while (readLine(source, line)) {
        if (!splitLine(line, key, value))
            continue;
        if (equalsIgnoringAsciiCase(key, Kind::idKey)) {
            Kind::setId(entries.emplace_back(), value);
            continue;
        }
        if (entries.empty())
            continue;
        for (const auto &action : Kind::keys()) {
            if (equalsIgnoringAsciiCase(key, action.key)) {
                action.apply(entries.back(), value);
                break;
            }
        }
    }
    return entries;
}

template <class Kind> bool readFile(const char *fileName, std::vector<typename Kind::Entry> &list)
{
    if (!fileName)
        return false;
    // Only a plain file: a directory opens but reads nothing, a device or a
    // pipe may never end or cannot be read twice, and a pipe without a writer
    // would hold the page up before it is even opened.
    const int fd = openRegularFile(fileName);
    if (fd < 0)
        return false;
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return false;
    }
    FileSource source(file);
    list = readEntries<Kind>(source);
    std::fclose(file);
    return true;
}

} // namespace

std::string_view encoderOutputExtension(const EncoderEntry &encoder)
{
    return encoder.encoderext.empty() ? std::string_view("mp3") : std::string_view(encoder.encoderext);
}

bool readGrabberDefinitions(const char *fileName, std::vector<GrabberEntry> &list)
{
    return readFile<GrabberKind>(fileName, list);
}

bool readEncoderDefinitions(const char *fileName, std::vector<EncoderEntry> &list)
{
    return readFile<EncoderKind>(fileName, list);
}

std::vector<GrabberEntry> readGrabberDefinitions()
{
    std::vector<GrabberEntry> list;
    readGrabberDefinitions(kToolDefinitionFile, list);
    return list;
}

std::vector<EncoderEntry> readEncoderDefinitions()
{
    std::vector<EncoderEntry> list;
    readEncoderDefinitions(kToolDefinitionFile, list);
    return list;
}

std::vector<GrabberEntry> parseGrabberDefinitions(std::string_view text)
{
    BufferSource source(text);
    return readEntries<GrabberKind>(source);
}

std::vector<EncoderEntry> parseEncoderDefinitions(std::string_view text)
{
    BufferSource source(text);
    return readEntries<EncoderKind>(source);
}
