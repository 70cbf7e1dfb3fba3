#pragma once

#include "tags/id3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TrackRecord;

// Tags in the form today's players read: an ID3v2.4 tag at the start of an
// MP3 file, Vorbis comments in FLAC, Ogg Vorbis and Opus files. Texts are
// UTF-8 and written whole. The ID3v1 tag of an MP3 file is not this file's
// business (tags/id3.h); a tag written here leaves one already at the end of
// the file as it is, and one appended afterwards ends the file as before.

enum class AudioFormat : std::uint8_t { mp3, flac, oggVorbis, opus };

// The format of a file an encoder writes, by its extension without the dot,
// ignoring case: mp3; flac; ogg and oga; opus. Nothing for any other.
std::optional<AudioFormat> audioFormatForExtension(std::string_view extension);

// What a track's tag says. An empty text or a number 0 writes nothing, and
// removes what an earlier tag of the file said there.
struct TrackTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string albumArtist;
    std::string year;
    // The whole date ("2010-07-07"), written in place of year while it begins
    // with year; else year is.
    std::string date;
    std::string genre;                   // written as it is
    std::uint8_t id3Genre = kId3NoGenre; // the ID3v1 genre number, its name written when genre is empty
    std::uint32_t trackNumber = 0;
    std::uint32_t trackTotal = 0; // 0: not known
    std::uint32_t discNumber = 0;
    std::uint32_t discTotal = 0; // 0: not known
    std::string comment;
    // MusicBrainz ids, written the way MusicBrainz-aware taggers write them.
    // An artist credit of several artists holds their ids separated by "/"
    // (no id has one); each is written as a value of its own.
    std::string musicBrainzReleaseId;
    std::string musicBrainzRecordingId;
    std::string musicBrainzArtistId;
    std::string musicBrainzAlbumArtistId;
    std::string musicBrainzReleaseGroupId;
    std::string musicBrainzReleaseTrackId;
    std::string musicBrainzDiscId;
    // The release's, as MusicBrainz's own tagger writes them: "GB",
    // "official", "album".
    std::string releaseCountry;
    std::string releaseStatus;
    std::string releaseType;
    // The track's ISRC as the disc reports it: TSRC in ID3v2, ISRC in
    // Vorbis comments.
    std::string isrc;

    friend bool operator==(const TrackTags &, const TrackTags &) = default;
};

// The tags of a CD track: the whole texts of its TagBlock, its track
// number with the disc's track count when it is known (0 otherwise), and what
// the disc's names gave it (album artist, disc number and total, whole date,
// MusicBrainz ids and release texts; the artist's id only while the record's
// artist is the one it names), and the ISRC the disc reports for it.
TrackTags trackTagsOf(const TrackRecord &record, std::uint32_t trackTotal);

// The other way: the record's TagBlock texts and names set from tags (the
// track number, track total, ID3v1 genre number and ISRC are the record's
// own: the disc's, not the names').
// trackTagsOf gives the same tags back.
void applyTrackTags(TrackRecord &record, const TrackTags &tags);

// The genre text written: the genre, else the name of the ID3v1 genre
// number, else nothing.
std::string genreTextOf(const TrackTags &tags);

// The date written: the whole date while it begins with the year, else the
// year (nothing without a year).
std::string dateTextOf(const TrackTags &tags);

// Whether the file holds MPEG audio (an MP3 file): only such a file takes
// an ID3v2 tag.
bool isMpegAudioFile(const std::string &path);

struct TagWriteResult {
    bool ok = false;
    std::string error; // why not, when not ok; for the error line
};

// Writes the tags into the file, replacing what an earlier tag said in the
// same fields; other fields (an encoder's own, say) stay. MP3: ID3v2.4 in
// UTF-8 (an ID3v1 tag at the end is kept byte for byte). FLAC, Ogg Vorbis,
// Opus: Vorbis comments, and a FLAC file loses any ID3 tag it had. Reports
// nothing itself.
TagWriteResult writeTags(const std::string &path, AudioFormat format, const TrackTags &tags);
