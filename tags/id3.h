#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TagBlock;
struct TrackRecord;

// The ID3v1 tag appended to every MP3 file made from a CD track.

inline constexpr std::size_t kId3TagSize = 128;
inline constexpr std::uint8_t kId3NoGenre = 255;

// The genre number of a genre text, compared ignoring case with the names of
// the ID3v1 genre list; kId3NoGenre when no name is equal.
std::uint8_t id3GenreNumber(std::string_view genre);

// The name of a genre number of that list, as written there; empty for a
// number that belongs to no name (84, kId3NoGenre).
std::string_view id3GenreName(std::uint8_t number);

// The 128 bytes of the tag of a TagBlock: "TAG", title, artist, album (30
// each), year (4), comment (30), genre number. Texts are turned into
// ISO-8859-1 (a character outside it becomes "?"), cut to the field and
// padded with blanks, without a terminating NUL.
std::array<std::uint8_t, kId3TagSize> buildId3Tag(const TagBlock &tag);

// Appends the tag of the record's TagBlock to the MP3 file. A tag already at
// the end of the file is left alone. Returns 0 when the file cannot be opened
// for appending (no message), otherwise 1 when the tag was written and the
// file closed cleanly, 0 when that failed.
int writeId3Tag(const std::string &path, const TrackRecord &record);
