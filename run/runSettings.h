#pragma once

#include "core/strings.h"
#include "tags/tagWriter.h"
#include "tools/toolDefinitions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TrackRecord;

// What a conversion run is given and what it reaches outside itself.
namespace conversion {

// What Convert takes from the MP3 and CD pages and the two lists.
struct ConversionSettings {
    EncoderEntry encoder{}; // all zero when no entry matched the encoder box
    GrabberEntry grabber{}; // all zero when no entry matched the grabber box
    // Wider than the run allows, so that begin sees a text too long and
    // refuses it instead of cutting it: directories hold up to 255 bytes
    // before their "/", options up to 255 bytes.
    FixedText<512> mp3Directory;  // empty, or ending in "/"
    FixedText<512> tempDirectory; // empty, or ending in "/"
    FixedText<512> encoderOptions;
    FixedText<512> grabberOptions;
    int bitrate = 0; // kbit/s, 0 for "Default"
    bool highQuality = false;
    bool lowPriority = false;
    bool removeAfterEncoding = false;
    bool superGrab = false;
    bool id3v2Tag = true;                    // MP3 files of tracks also get an ID3v2 tag
    int encoders = 1;                        // "Encoders at once": 1 is the run one program after the other
    std::string drive;                       // the whole trimmed text of the drive box
    std::vector<std::uint32_t> trackNumbers; // the selected tracks, in list order
    std::vector<std::string> wavQueue;       // every WAV-list file, in list order
    // The tags of the disc's tracks by number as its names gave them, uncut
    // (TrackList::wholeTags); a track's file is tagged from its record
    // completed from these (trackTagsOf).
    std::map<std::uint32_t, TrackTags> wholeTags;
    std::uint32_t trackTotal = 0; // the disc's tracks, for "n/total"; 0: not known
};

// What the run reaches outside itself: the two lists, looked up afresh at
// every step since the user may edit them meanwhile.
class RunEnvironment {
public:
    virtual ~RunEnvironment() = default;

    // The first record of the track list (item order) with the track number;
    // false when the list holds none. fileName is the record's text.
    virtual bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) = 0;
    // Takes the selected emphasis off the first record with the track number.
    virtual void deselectTrack(std::uint32_t trackNumber) = 0;
    // Removes and frees the first WAV-list record whose path (the bytes the
    // run was given) equals text.
    virtual void removeWavRecord(const std::string &text) = 0;
};

// A file of the run, in the run's order: the WAV list's files first, then
// the selected tracks.
struct RunFile {
    std::size_t index = 0;
    std::uint32_t track = 0; // the track's number; 0 for a WAV-list file
    std::string wavFile;     // the WAV-list file; empty for a track
    std::uint64_t bytes = 0; // of audio: the WAV file's size, the track's
    int steps = 1;           // a track is grabbed, then encoded
};

} // namespace conversion
