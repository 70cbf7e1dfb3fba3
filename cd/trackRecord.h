#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One track of the disc as the CD page's list holds it. The list record's
// text is the track's file name (no extension, at most kTrackFileNameMax
// bytes) and its icon the audio or data track icon; the fields below are the
// record's own, kept by the list beside that text. Plain and copyable; every
// text is UTF-8 and whole (a field of fixed width, such as an ID3v1 tag's, is
// cut where it is written).

inline constexpr std::size_t kTrackFileNameMax = 255;

// Icon resources of the two kinds of track.
inline constexpr int kAudioTrackIcon = 1001;
inline constexpr int kDataTrackIcon = 1003;

// The six texts the track's tags and its ID3v1 tag are made of.
struct TagBlock {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string genre;
    std::string comment;

    friend bool operator==(const TagBlock &, const TagBlock &) = default;
};

// What the disc's names (MusicBrainz, CDDB, CD-Text) gave the track beyond
// its TagBlock, for its tags. Empty texts and numbers 0 when no source said.
struct TrackNames {
    std::string albumArtist;
    std::uint32_t discNumber = 0;
    std::uint32_t discTotal = 0; // 0: not known
    // MusicBrainz ids; an artist credit of several artists holds their ids
    // separated by "/".
    std::string releaseId;
    std::string recordingId;
    std::string artistId;
    std::string albumArtistId;
    std::string releaseGroupId;
    std::string releaseTrackId;
    std::string discId;
    // The release's country ("GB"), status ("official") and type ("album").
    std::string releaseCountry;
    std::string releaseStatus;
    std::string releaseType;
    // The whole release date ("2010-07-07"): the tags take it in place of the
    // year while the record's year is the one it begins with.
    std::string date;
    // The artist text artistId names: the id is written only while the
    // record's artist is still this one (an edit of the artist drops it).
    std::string artistIdOf;

    friend bool operator==(const TrackNames &, const TrackNames &) = default;
};

struct TrackRecord {
    std::uint32_t trackNumber = 0; // on the disc
    std::string typeText;          // "Audio" or "Data"
    std::string timeText;          // "%d:%.2d" of minutes and seconds, "N/A" for a data track
    std::uint32_t size = 0;        // bytes of raw CD audio
    std::uint32_t mp3Size = 0;     // estimated MP3 size in bytes, 0 for a data track
    TagBlock tag;
    TrackNames names;
    std::uint32_t dataFlag = 0; // 1 for a data track
    std::uint16_t minutes = 0;  // 0 for a data track
    std::uint16_t seconds = 0;  // 0 for a data track
    std::uint32_t channels = 0; // 2 or 4
    // What the disc itself reports (cd/cdDrive's readDiscCodes), for the
    // tags and the cue sheet: the track's ISRC and the disc's catalogue
    // number (MCN); empty when the drive or image reports none.
    std::string isrc;
    std::string catalogue;

    bool isData() const { return dataFlag != 0; }
    int iconId() const { return isData() ? kDataTrackIcon : kAudioTrackIcon; }

    friend bool operator==(const TrackRecord &, const TrackRecord &) = default;
};

// A record of an audio track: type "Audio", time text from minutes and
// seconds. The tag and the MP3 size are left empty for the track list.
TrackRecord makeAudioTrackRecord(std::uint32_t trackNumber, std::uint16_t minutes, std::uint16_t seconds,
                                 std::uint32_t size, std::uint32_t channels);

// A record of a data track: type "Data", time "N/A", length and MP3 size 0.
TrackRecord makeDataTrackRecord(std::uint32_t trackNumber, std::uint32_t size, std::uint32_t channels);

// "%d:%.2d" of minutes and seconds.
std::string formatTrackTime(unsigned minutes, unsigned seconds);

// The file name cut to kTrackFileNameMax bytes on a whole UTF-8 character.
std::string cutTrackFileName(std::string_view fileName);
