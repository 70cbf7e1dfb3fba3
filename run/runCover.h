#pragma once

#include "tags/pictureTags.h"
#include "tags/tagWriter.h"

#include <optional>
#include <string>

// The disc's front cover in a run: embedded in each file of a track once it
// is made and tagged, and written once as cover.jpg (or cover.png) beside
// the files. A cover that is no JPEG or PNG image is none.
namespace conversion {

class RunCover {
public:
    // The run's cover as fetched; empty: none.
    void reset(const std::string &image);
    bool active() const { return cover_.has_value(); }

    // Embeds the cover into the made file at path, of format (an MP3 file
    // only when it has an ID3v2 tag, id3v2) and, the first time, writes the
    // picture into the directory of target, the name the file gets, unless a
    // file of that name is there. A failure is on the error line and is no
    // failure of the file.
    void addTo(const std::string &path, const std::string &target, AudioFormat format, bool id3v2);

private:
    void writeBeside(const std::string &target);

    std::optional<FrontCover> cover_;
    std::string fileName_; // "cover.jpg", "cover.png"
    bool written_ = false;
};

} // namespace conversion
