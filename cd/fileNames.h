#pragma once

#include "cd/trackRecord.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Track file names: a format text whose % codes insert the track's tag texts,
// number and length, made safe for the file system afterwards.
//
//   %t title   %a artist   %l album   %y year   %g genre   %c comment
//   %C the CD page's comment field     %k track number, at least two digits
//   %m minutes  %s seconds, two digits  %S length in seconds  %% a single %
//
// Any other character after % is dropped together with the %.

// Room of a generated file name, its terminating NUL included.
inline constexpr std::size_t kFileNameBufferSize = kTrackFileNameMax + 1;

// The expansion of format for record, at most size - 1 bytes, cut on a whole
// UTF-8 character (a value that does not fit whole goes in only as far as it
// fits, and nothing follows it). cdComment is what %C inserts. Empty for an
// empty format or a size of 1 or less.
std::string expandFileNameFormat(std::size_t size, std::string_view format, const TrackRecord &record,
                                 std::string_view cdComment);

// The characters a file name cannot hold and what stands for each: control
// characters but the line feed, and "*/:<>?\|. Position for position.
inline constexpr std::string_view kFileNameCharsFrom = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0B\x0C\x0D\x0E\x0F"
                                                       "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D"
                                                       "\x1E\x1F\"*/:<>?\\|";
inline constexpr std::string_view kFileNameCharsTo = "________    __________________'--;()!-!";
static_assert(kFileNameCharsFrom.size() == 39 && kFileNameCharsTo.size() == 39);

// Replaces, in place, every character of kFileNameCharsFrom by its stand-in,
// and a leading dot by "_": a track's file is never hidden.
void fileNameCharMap(std::string &name);

// The format a name falls back to when its own format and the fallback
// format both make an empty name: the track number never expands empty.
inline constexpr std::string_view kLastResortFileNameFormat = "%k";

// What a record's name is made of: the expansion of format into
// kFileNameBufferSize, then fileNameCharMap. A name that comes out empty is
// made by fallbackFormat instead (and by kLastResortFileNameFormat when that
// is empty too), so a name is never empty.
std::string makeTrackFileName(std::string_view format, const TrackRecord &record, std::string_view cdComment,
                              std::string_view fallbackFormat = "%l_%k");

// Name limit of a folder's file system in bytes: pathconf's _PC_NAME_MAX for
// the folder, kDefaultNameMax when it does not tell.
inline constexpr std::size_t kDefaultNameMax = 255;
std::size_t fileNameLimitOf(const std::string &folder);

// Longest path the system takes, its terminating NUL counted.
inline constexpr std::size_t kPathMax = PATH_MAX;

// The suffix of a partial file, the name the encoder writes until it ends.
inline constexpr std::string_view kPartialSuffix = ".part";

// The base name of a file that goes into folder with extension (no dot;
// empty for none): name cut on a whole UTF-8 character so that
// name.extension.part takes at most nameMax bytes and folder/name.extension.part
// stays within kPathMax (one byte counted for the "/", also when folder ends
// with one). Nothing when the folder alone leaves no room for one
// character of the name. A name that fits is returned as it is.
std::optional<std::string> fitTrackFileName(std::string_view name, std::string_view extension, std::string_view folder,
                                            std::size_t nameMax);

// The partial name of a final file name (no folder): finalName.part when that
// takes at most nameMax bytes, else a short name of its own, "~", the first
// bytes of the final name (cut on a whole character), "~", serial in eight hex
// digits and ".part", within nameMax. Different serials give different names;
// the caller tries the next serial when a name is taken.
std::string partialFileName(std::string_view finalName, std::size_t nameMax, std::uint32_t serial = 0);
