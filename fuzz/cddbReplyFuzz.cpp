// Any bytes a CDDB server may send, as reply, match, record and site lines:
// the readers keep every text within its field's width, store valid UTF-8
// and never read outside the line.
#include "cddb/cddbProtocol.h"
#include "fuzzInput.h"

#include <algorithm>
#include <string_view>

namespace {

// Walks the text one character at a time: the lead byte gives the length, and the bytes after it
// must be continuation bytes (10xxxxxx).
bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Lead bytes 0x80 to 0xC1 get length 0 and fail: they are continuation bytes or could only
        // start an overlong form.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        // Testing the length first keeps text[i + k] below inside the text when a character is cut
        // off at the end.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int level = 1 + data[0] % 6;
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);

    cddb::RecordReader record(level);
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end + 1;
        // Lines as the 512-byte reader hands them over.
        const std::string_view line = input.substr(start, std::min<std::size_t>(end - start, 511));
        start += line.size();

        cddb::classifyReply(line);
        cddb::judgeBanner(line);
        cddb::judgeHello(line);
        cddb::judgeQuery(line);
        cddb::judgeRead(line);
        cddb::judgeSites(line);
        check(validUtf8(cddb::replyText(line, level)));

        const CddbMatch match = cddb::parseMatch(line, level);
        // A category is one word of at most 19 bytes, a title one field, each
        // at most doubled by the ISO-8859-1 decoding below level 6.
        check(match.category.size() <= 2 * 19 && match.title.size() <= 2 * cddb::kMaxFieldBytes);
        check(validUtf8(match.category) && validUtf8(match.title));

        record.addLine(line);

        std::string entry;
        const int kind = cddb::parseSiteLine(line, level, entry);
        check(kind >= -1 && kind <= 2 && entry.size() <= 511 && validUtf8(entry));
        check(kind > 0 || entry.empty());
    }
    const DiscInfo disc = record.disc();
    if (disc.artist)
        check(validUtf8(*disc.artist) && validUtf8(disc.title.value_or("")));
    for (const DiscInfo::Track &track : disc.tracks)
        check(validUtf8(track.title.value_or("")) && validUtf8(track.extendedData.value_or("")));
    check(validUtf8(disc.year.value_or("")) && validUtf8(disc.genre.value_or("")));
    return 0;
}
