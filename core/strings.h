#pragma once

#include <QString>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Text helpers shared by the tool file reader, the CDDB reader and the file
// name builder.

// Skips leading blanks, tabs and line feeds, drops trailing ones (a carriage
// return stays), then drops one pair of enclosing double quotes.
void trimAndUnquote(std::string &text);

// Ends the text at the first '#' that is not inside double quotes.
void stripComment(std::string &text);

// For each position i of from, in order, replaces every from[i] in text by to[i].
void translateCharacters(std::string &text, std::string_view to, std::string_view from);

// The longest prefix of text of at most maxBytes bytes that does not split a
// UTF-8 character.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

// The longest prefix of text whose UTF-8 takes at most maxBytes bytes; a
// character (a surrogate pair included) goes in whole or not at all. For an
// editor's designed limit, where the text is typed.
QString cutToUtf8Bytes(const QString &text, std::size_t maxBytes);

// True when a and b are equal but for the case of the ASCII letters A-Z;
// every other byte must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// A NUL-terminated text of a fixed buffer width N (terminating NUL included).
// Every assignment is cut to fit, on a whole UTF-8 character.
template <std::size_t N> class FixedText {
public:
    static constexpr std::size_t capacity = N;

    FixedText() = default;
    FixedText(std::string_view text) { assign(text); } // NOLINT: cutting copy is the point
    FixedText(const char *text) { assign(text ? std::string_view(text) : std::string_view()); } // NOLINT

    FixedText &operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    FixedText &operator=(const char *text)
    {
        assign(text ? std::string_view(text) : std::string_view());
        return *this;
    }

    void assign(std::string_view text)
    {
        const std::string cut = cutUtf8(text, N - 1);
        std::memcpy(data_, cut.data(), cut.size());
        data_[cut.size()] = '\0';
    }

    const char *c_str() const { return data_; }
    std::string str() const { return data_; }
    std::string_view view() const { return data_; }
    std::size_t size() const { return std::strlen(data_); }
    bool empty() const { return data_[0] == '\0'; }

    friend bool operator==(const FixedText &a, const FixedText &b) { return a.view() == b.view(); }
    friend bool operator==(const FixedText &a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const FixedText &a, const char *b) { return b && a.view() == b; }

private:
    char data_[N] = {};
};
