#pragma once

#include "tags/tagWriter.h"

#include <cstdint>
#include <string>

// The release's front cover embedded in a made file: an APIC frame of
// picture type 3 (front cover) in the ID3v2 tag of an MP3 file, a PICTURE
// metadata block in a FLAC file, a METADATA_BLOCK_PICTURE comment in Ogg
// Vorbis and Opus files. Only the tags are rewritten, never the audio.

struct FrontCover {
    std::string bytes;       // the image file's bytes, as fetched
    std::string mimeType;    // "image/jpeg" or "image/png"
    std::uint32_t width = 0; // pixels; 0 when not known
    std::uint32_t height = 0;
    std::uint32_t depth = 0; // bits per pixel; 0 when not known
};

// Replaces the front covers the file held with this one; pictures of other
// types and every other tag stay, an MP3 file's ID3v1 tag byte for byte.
// Reports nothing itself.
TagWriteResult writeFrontCover(const std::string &path, AudioFormat format, const FrontCover &cover);
