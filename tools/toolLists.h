#pragma once

#include "tools/toolDefinitions.h"

#include <string_view>
#include <vector>

// The grabbers and encoders of the tool definition file, read once at start:
// the CD and MP3 pages fill their boxes from them, and the conversion run
// looks the chosen ids up here.
struct ToolLists {
    std::vector<GrabberEntry> grabbers;
    std::vector<EncoderEntry> encoders;

    // The first entry with the id, or nullptr.
    const GrabberEntry *findGrabber(std::string_view id) const;
    const EncoderEntry *findEncoder(std::string_view id) const;
};

// Empty lists, for pages built without tools.
const ToolLists &noToolLists();

// The lists of "quendril.cfg" in the current directory; empty lists when it
// cannot be opened.
ToolLists readToolLists();
