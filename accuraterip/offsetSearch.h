#pragma once

#include "accuraterip/checksums.h"
#include "accuraterip/dbarAnswer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace accuraterip {

// The offsets the database's rippers correct drives by lie within five
// frames either way; whipper and cyanrip search the same range.
inline constexpr int kOffsetRange = 5 * int(kSamplesPerFrame);

// The audio read around one track: 16-bit stereo samples as the checksums
// multiply them (left low, right high), the track starting at trackStart
// and running trackSamples; samples outside the span count as silence, as
// at the edges of the disc.
struct TrackSamples {
    std::span<const std::uint32_t> samples;
    std::size_t trackStart = 0;
    std::size_t trackSamples = 0;
    TrackPlace place;
};

struct OffsetMatch {
    int offset = 0;     // samples to add to the read offset the audio was read with
    int confidence = 0; // of the database's entries that match there
    std::uint32_t checksum = 0;

    friend bool operator==(const OffsetMatch &, const OffsetMatch &) = default;
};

// The v1 checksum of the track as it would read with its audio shifted by
// offset samples: sample k of the track taken from trackStart + offset + k.
std::uint32_t shiftedChecksum(const TrackSamples &track, int offset);

// Every offset in -range..range, in rising order, at which the track's v1
// checksum matches an entry of the answer for audio track index. One pass
// over the samples: the checksum at the next offset follows from the one
// before in constant time.
std::vector<OffsetMatch> matchingOffsets(const TrackSamples &track, const DbarAnswer &answer, int index,
                                         int range = kOffsetRange);

} // namespace accuraterip
