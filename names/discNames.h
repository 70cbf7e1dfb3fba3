#pragma once

#include <optional>
#include <string>
#include <vector>

struct CdText;
struct CddbMatch;
struct DiscInfo;
struct DiscToc;

namespace musicbrainz {
struct Release;
}

// The names of a disc, whichever source gave them: a CDDB record, a
// MusicBrainz release or the disc's CD-Text. The track list is built from
// them; the MusicBrainz ids stay here for the tags. Texts are UTF-8 and
// whole (the track list cuts what it copies).
struct DiscNames {
    enum class Source { Cddb, MusicBrainz, CdText };

    struct Track {
        std::string title;
        std::string artist;  // the track's own artist; empty: the disc's artist
        std::string comment; // the CDDB record's EXTTn
        // MusicBrainz: the track's recording, the release's track and the
        // track's artist credit.
        std::string recordingId;
        std::string releaseTrackId;
        std::vector<std::string> artistIds;

        friend bool operator==(const Track &, const Track &) = default;
    };

    Source source = Source::Cddb;
    std::string server; // the server that gave them (CDDB, MusicBrainz); empty for CD-Text
    std::string artist; // the album artist: the CD artist field
    std::string title;  // the album: the CD title field
    std::string year;   // empty when the source has none
    std::string date;   // the whole date as the source gives it ("2010-07-07"); empty when it has only the year
    // The CD comment and category fields as the source gives them; none when
    // the source has no such text (the fields then stay as the user left
    // them, and the tracks take them from there).
    std::optional<std::string> comment;
    std::optional<std::string> category;
    // The tags' genre when the source names one apart from its category
    // (a CDDB record's DGENRE); none: the category is the genre.
    std::optional<std::string> genre;
    int discNumber = 0; // of the release's media, from 1; 0 when the release has one medium (or it is not known)
    int discCount = 0;  // media of the release when it has several, else 0
    // MusicBrainz ids; empty for the other sources.
    std::string releaseId;
    std::string releaseGroupId;
    std::vector<std::string> artistIds; // of the album artist's credit
    std::string discId;                 // the disc's MusicBrainz disc id, when the release holds it
    std::string releaseCountry;         // such as "GB"
    std::string releaseStatus;          // "official", lower case
    std::string releaseType;            // the release group's primary type, "album", lower case
    // In the order of the disc's track table: entry 0 names the disc's first
    // track. A track the source does not name has an empty entry or none.
    std::vector<Track> tracks;

    // The entry of the i-th track of the table, or nullptr.
    const Track *track(std::size_t index) const { return index < tracks.size() ? &tracks[index] : nullptr; }
    // The artist of the i-th track: its own, else the album artist.
    std::string trackArtist(std::size_t index) const;

    friend bool operator==(const DiscNames &, const DiscNames &) = default;
};

// A CDDB record and the match it was read by: DTITLE's two halves, DYEAR,
// EXTD as the comment, the category, DGENRE (when the record has it),
// TTITLEn and EXTTn of track n (a text the record does not mention is
// empty).
DiscNames discNamesOf(const DiscInfo &disc, const CddbMatch &match, const std::string &server = {});

// A MusicBrainz release of the disc of toc: the album, its artist, the year
// and the whole date, the genre (when it has one), each track's title and own
// artist (by the disc's track numbers), the medium's number when the release
// has several, the ids, the country, status and type.
DiscNames discNamesOf(const musicbrainz::Release &release, const DiscToc &toc, const std::string &server = {});

// The CD-Text of the disc of toc: the disc's title and performer, each
// track's title and performer (when it differs from the disc's).
DiscNames discNamesOf(const CdText &text, const DiscToc &toc);

// The line of the close-match dialog for a release: "artist / title, date,
// country, format", the parts the release lacks left out; a release found
// by its track lengths alone (not by the disc id) ends in ", similar disc, by
// track lengths".
std::string matchLineOf(const musicbrainz::Release &release);
