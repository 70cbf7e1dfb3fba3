#pragma once

#include <string>
#include <vector>

namespace musicbrainz {

// The names of one disc track in a MusicBrainz release, UTF-8.
struct TrackName {
    int discTrack = 0; // the disc's track number this names
    int position = 0;  // on the medium, from 1
    std::string title;
    std::string artist;                 // only when it differs from the release's artist, else empty
    std::string trackId;                // MusicBrainz track id (the release track's)
    std::string recordingId;            // MusicBrainz recording id
    std::vector<std::string> artistIds; // of the track's artist credit
    int lengthMs = 0;                   // 0 when the release does not say

    friend bool operator==(const TrackName &, const TrackName &) = default;
};

// One release that holds the disc, with the medium that is the disc.
struct Release {
    std::string id;                     // MusicBrainz release id
    std::string releaseGroupId;         // of the release's group; may be empty
    std::string title;                  // the album
    std::string artist;                 // the artist credits joined with their join phrases
    std::vector<std::string> artistIds; // of the release's artist credit
    std::string date;                   // "2007", "2007-05" or "2007-05-01"; may be empty
    std::string year;                   // the date's year, empty when it has none
    std::string country;                // such as "GB"; may be empty
    std::string status;                 // "official", "promotion"... in lower case; may be empty
    std::string type;                   // the release group's primary type ("album"), lower case; may be empty
    // The genre with the most votes on the release, else on its group; empty
    // when neither has one.
    std::string genre;
    std::string discId; // the disc's MusicBrainz disc id when its medium holds it, else empty
    std::vector<std::string> formats;   // of every medium, in order ("CD", "CD", "DVD-Video")
    int discNumber = 1;                 // the disc's medium, from 1
    int discCount = 1;                  // media of the release
    std::string mediumTitle;            // may be empty
    bool discIdMatched = false;         // the medium holds the disc id (not a match by the toc)
    std::vector<TrackName> tracks;      // of the disc's medium, in order

    // The media as one text: "CD", "2×CD", "CD + DVD-Video".
    std::string formatText() const;

    friend bool operator==(const Release &, const Release &) = default;
};

} // namespace musicbrainz
