#include "cd/fileNames.h"

#include "core/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Bytes of the UTF-8 character that starts with lead (1 for a stray byte).
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string decimal(unsigned value, const char *format = "%u")
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A text in a name: its line breaks are blanks. A comment may run over
// several lines (a CDDB record's EXTD and EXTT), and names from the network
// may hold line breaks anywhere.
std::string oneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// What the code after a % inserts; false for a code outside the table.
bool codeValue(char code, const TrackRecord &record, std::string_view cdComment, std::string &value)
{
    switch (code) {
    case 't':
        value = oneLine(record.tag.title);
        return true;
    case 'a':
        value = oneLine(record.tag.artist);
        return true;
    case 'l':
        value = oneLine(record.tag.album);
        return true;
    case 'y':
        value = oneLine(record.tag.year);
        return true;
    case 'g':
        value = oneLine(record.tag.genre);
        return true;
    case 'c':
        value = oneLine(record.tag.comment);
        return true;
    case 'C':
        value = oneLine(cdComment);
        return true;
    case 'k':
        value = decimal(record.trackNumber, "%.2u");
        return true;
    case 'm':
        value = decimal(record.minutes);
        return true;
    case 's':
        value = decimal(record.seconds, "%.2u");
        return true;
    case 'S':
        value = decimal(unsigned(record.minutes) * 60u + record.seconds);
        return true;
    case '%':
        value = "%";
        return true;
    default:
        return false;
    }
}

} // namespace

std::string expandFileNameFormat(std::size_t size, std::string_view format, const TrackRecord &record,
                                 std::string_view cdComment)
{
    std::string out;
    if (format.empty() || size <= 1)
        return out;
    const std::size_t limit = size - 1;
    std::string value;
    std::size_t i = 0;
    while (i < format.size() && out.size() < limit) {
        if (format[i] != '%') {
            // A whole character or nothing, so the name never ends in half of one.
            const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(format[i])), format.size() - i);
            value.assign(format.substr(i, length));
            i += length;
        } else {
            if (i + 1 >= format.size())
                break; // a trailing % inserts nothing
            const char code = format[i + 1];
            // The code is one character, also when it is not ASCII.
            i += 1 + std::min(utf8Length(static_cast<unsigned char>(code)), format.size() - i - 1);
            if (!codeValue(code, record, cdComment, value))
                continue;
        }
        const std::size_t room = limit - out.size();
        if (value.size() > room) {
            out += cutUtf8(value, room);
            break; // nothing follows a value that did not fit whole
        }
        out += value;
    }
    return out;
}

void fileNameCharMap(std::string &name)
{
    translateCharacters(name, kFileNameCharsTo, kFileNameCharsFrom);
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
}

std::string makeTrackFileName(std::string_view format, const TrackRecord &record, std::string_view cdComment,
                              std::string_view fallbackFormat)
{
    for (const std::string_view each : {format, fallbackFormat, kLastResortFileNameFormat}) {
        std::string name = expandFileNameFormat(kFileNameBufferSize, each, record, cdComment);
        fileNameCharMap(name);
        if (!name.empty())
            return name;
    }
    return {};
}

std::size_t fileNameLimitOf(const std::string &folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : kDefaultNameMax;
}

std::optional<std::string> fitTrackFileName(std::string_view name, std::string_view extension, std::string_view folder,
                                            std::size_t nameMax)
{
    const std::size_t tail = (extension.empty() ? 0 : 1 + extension.size()) + kPartialSuffix.size();
    // folder + "/" + name + tail + NUL
    const std::size_t pathRoom = folder.size() + 1 + tail + 1 < kPathMax ? kPathMax - folder.size() - 1 - tail - 1 : 0;
    const std::size_t nameRoom = nameMax > tail ? nameMax - tail : 0;
    const std::string cut = cutUtf8(name, std::min(pathRoom, nameRoom));
    if (cut.empty() && !name.empty())
        return std::nullopt;
    return cut;
}

std::string partialFileName(std::string_view finalName, std::size_t nameMax, std::uint32_t serial)
{
    if (finalName.size() + kPartialSuffix.size() <= nameMax)
        return std::string(finalName) + std::string(kPartialSuffix);
    char tail[32];
    std::snprintf(tail, sizeof tail, "~%08x%s", unsigned(serial), std::string(kPartialSuffix).c_str());
    const std::size_t fixed = 1 + std::strlen(tail); // the leading "~" and the tail
    // A short stem: enough to tell the file by, far from any limit.
    constexpr std::size_t kStemMax = 32;
    const std::size_t room = nameMax > fixed ? std::min(kStemMax, nameMax - fixed) : 0;
    return "~" + cutUtf8(finalName, room) + tail;
}
