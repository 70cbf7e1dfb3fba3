/*
 * Edits and cuts text without keeping anything between calls. Trimming, comment removal and
 * character replacement change the caller's string in place, while the two cutting functions
 * return a prefix measured in UTF-8 bytes.
 */
#include "core/strings.h"

namespace {
bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

void trimAndUnquote(std::string &text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isTrimmed(text[begin]))
        ++begin;
    std::size_t end = text.size();
    while (end > begin + 1 && isTrimmed(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    // A lone quote is both front and back and leaves an empty text.
    if (!text.empty() && text.front() == '"' && text.back() == '"')
        text = text.size() == 1 ? std::string() : text.substr(1, text.size() - 2);
}

void stripComment(std::string &text)
{
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // There is no escape for a quote, so after an unclosed one a '#' stays in the text.
        if (text[i] == '"')
            inside = !inside;
        else if (text[i] == '#' && !inside) {
            text.resize(i);
            return;
        }
    }
}

void translateCharacters(std::string &text, std::string_view to, std::string_view from)
{
    const std::size_t n = std::min(to.size(), from.size());
    // Each pair runs over the whole text, so a later pair also changes what an earlier one wrote:
    // from "ab" to "bc" turns a into b, then c.
    for (std::size_t i = 0; i < n; ++i)
        for (char &c : text)
            if (c == from[i])
                c = to[i];
}

std::string cutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // The byte at cut is the first one dropped. For the three bytes of "aé" and a limit of 2 it is
    // a continuation byte, so cut goes back to 1.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that
    // would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

QString cutToUtf8Bytes(const QString &text, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t code = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A lone surrogate is written as U+FFFD: three bytes.
        const std::size_t length = pair ? 4 : code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
        // Stops here even if a shorter character follows, so the result stays a prefix.
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}
