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
