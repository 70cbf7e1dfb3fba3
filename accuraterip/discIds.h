#pragma once

#include "accuraterip/checksums.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct DiscToc;

namespace accuraterip {

// The three ids a disc is known by in the AccurateRip database, and the
// number of its audio tracks (the "nnn" of the request).
struct DiscIds {
    int audioTracks = 0;
    std::uint32_t id1 = 0;
    std::uint32_t id2 = 0;
    std::uint32_t cddb = 0;

    friend bool operator==(const DiscIds &, const DiscIds &) = default;
};

// One track of a table of contents as the ids see it: where its audio
// starts, in frames after the two-second lead-in, its number on the disc,
// and whether it is a data track.
struct IdTrack {
    std::int32_t start = 0;
    int number = 0;
    bool data = false;
};

// The ids the rippers that fill the database compute. Data tracks add
// nothing to the AccurateRip sums, but the disc's own lead-out is used, so a
// data track after the audio (an enhanced CD) moves it, and the audio tracks
// keep their numbers on the disc when a data track comes first. The CDDB id
// counts every track. nullopt when the disc has no audio track.
std::optional<DiscIds> discIds(const std::vector<IdTrack> &tracks, std::int32_t leadOut);
std::optional<DiscIds> discIds(const DiscToc &toc);

// Where an audio track sits among the disc's audio tracks: its index in a
// pressing's entries (0 for the first audio track) and whether its
// checksums leave out the first or last five frames. Data tracks do not
// count, so on a disc with a data track first, track 2 is the first.
// nullopt for a data track or a track not on the disc.
struct AudioTrackPosition {
    int index = 0;
    TrackPlace place;
};
std::optional<AudioTrackPosition> audioTrackPosition(const DiscToc &toc, int trackNumber);

// "/accuraterip/a/b/c/dBAR-nnn-xxxxxxxx-yyyyyyyy-zzzzzzzz.bin": a, b and c
// are the last three hex digits of id 1, last first.
QString requestPath(const DiscIds &ids);

} // namespace accuraterip
