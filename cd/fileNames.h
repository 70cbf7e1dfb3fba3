#pragma once

#include "cd/trackRecord.h"

#include <cstddef>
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

// Replaces, in place, every character of kFileNameCharsFrom by its stand-in.
void fileNameCharMap(std::string &name);

// What a record's name is made of: the expansion into kFileNameBufferSize,
// then fileNameCharMap.
std::string makeTrackFileName(std::string_view format, const TrackRecord &record, std::string_view cdComment);
