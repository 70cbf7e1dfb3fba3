#pragma once

#include "cd/discToc.h"

#include <optional>
#include <string>
#include <vector>

// The CD-Text of a disc or disc image: the disc's and each track's title and
// performer, UTF-8 (libcdio converts the disc's character set; a cue sheet's
// text is taken as UTF-8 when it is valid UTF-8, else as ISO-8859-1). A text
// the disc does not carry is empty.
struct CdText {
    struct Track {
        int number = 0;
        std::string title;
        std::string performer;

        friend bool operator==(const Track &, const Track &) = default;
    };

    std::string title;
    std::string performer;
    std::vector<Track> tracks; // every track of the disc, in order

    // The entry of a track number, or nullptr.
    const Track *track(int number) const;

    friend bool operator==(const CdText &, const CdText &) = default;
};

// The CD-Text of the open drive or image of toc (cd/cdDrive.h's openDrive);
// none when it carries no title or performer at all, or is not open.
std::optional<CdText> readCdText(const DiscToc &toc);

// Opens the drive or image (reporting a failed open as openDrive does),
// reads its CD-Text and closes it again.
std::optional<CdText> readCdTextOfDrive(const std::string &deviceName);
