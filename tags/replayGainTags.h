#pragma once

#include "tags/tagWriter.h"

#include <cstdint>
#include <optional>
#include <string>

// ReplayGain 2.0 values written into a made file, as loudgain and rsgain
// write them: TXXX frames REPLAYGAIN_TRACK_GAIN, REPLAYGAIN_TRACK_PEAK,
// REPLAYGAIN_ALBUM_GAIN, REPLAYGAIN_ALBUM_PEAK in the ID3v2 tag of an MP3
// file, Vorbis comment fields of those names in FLAC and Ogg Vorbis files,
// and in Opus files, whose players read no others, R128_TRACK_GAIN and
// R128_ALBUM_GAIN (RFC 7845). Only the tags are rewritten, never the audio.

// One track's or the album's values, as loudness/replayGain.h gives them.
struct GainTags {
    std::string gain; // "-6.52 dB"
    std::string peak; // "0.988525"
    // Q7.8 dB relative to -23 LUFS, before the Opus file's own output gain
    // is taken off (that is done here, from the file's header).
    std::int16_t r128 = 0;

    friend bool operator==(const GainTags &, const GainTags &) = default;
};

struct ReplayGainTags {
    GainTags track;
    std::optional<GainTags> album; // nothing: no album values

    friend bool operator==(const ReplayGainTags &, const ReplayGainTags &) = default;
};

// Replaces every ReplayGain value the file held (REPLAYGAIN_* of any case,
// and in Opus files R128_TRACK_GAIN and R128_ALBUM_GAIN, with REPLAYGAIN_*
// removed there as loudgain does) with these; every other tag stays, an
// MP3 file's ID3v1 tag byte for byte. Reports nothing itself.
TagWriteResult writeReplayGainTags(const std::string &path, AudioFormat format, const ReplayGainTags &tags);

// The output gain of an Opus file's header (Q7.8 dB), nothing when the file
// does not start with an Opus identification header.
std::optional<std::int16_t> opusOutputGain(const std::string &path);
