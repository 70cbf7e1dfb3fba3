#pragma once

#include <cstdint>

struct DiscToc;

// The CDDB disc id and the values the query sends with it, from the table of
// contents as the drive reported it. Servers match on these exact values, so
// the addresses are used as they are: no 150-frame lead-in correction.

// (digit sums of the tracks' start seconds mod 255) << 24 | playing length << 8
// | track count.
std::uint32_t computeDiscId(const DiscToc &toc);

// Seconds from the first track's start to the lead-out, frames ignored; the
// value in bits 8 to 23 of the id. 0 for a disc without tracks.
std::uint16_t discLengthSeconds(const DiscToc &toc);

// The disc's total length in seconds, as the query sends it and servers
// keep it ("Disc length" of a record): the lead-out's frame offset / 75.
unsigned discTotalSeconds(const DiscToc &toc);

// frame + 75 * second + 4500 * minute of the start of table entry index
// (counted from 0); 0 for an index outside the table.
std::uint32_t trackFrameOffset(const DiscToc &toc, int index);
