#pragma once

#include "tags/tagWriter.h"

#include <functional>
#include <string>

namespace TagLib {
namespace ID3v2 {
class Tag;
}
namespace Ogg {
class XiphComment;
}
namespace FLAC {
class File;
}
} // namespace TagLib

// Opens a made file, lets the edits change its tags and saves them, leaving
// the audio and every tag not edited as they were: an MP3 file's ID3v2 tag
// is saved alone (its ID3v1 and APE tags stay byte for byte), a FLAC file
// keeps whatever ID3 tags it had.
struct RetagEdits {
    std::function<void(TagLib::ID3v2::Tag &)> id3v2;
    // The Vorbis comment of a FLAC, Ogg Vorbis or Opus file.
    std::function<void(TagLib::Ogg::XiphComment &, AudioFormat)> vorbisComment;
    // The FLAC file itself, for its metadata blocks; after vorbisComment.
    std::function<void(TagLib::FLAC::File &)> flacFile;
};

TagWriteResult retagFile(const std::string &path, AudioFormat format, const RetagEdits &edits);
