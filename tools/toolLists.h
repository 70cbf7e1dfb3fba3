#pragma once

#include "tools/toolDefinitions.h"

#include <vector>

// The grabbers and encoders offered by the CD and MP3 pages: each page fills
// its list from the tool definition file when it is created and releases it
// when it closes; the conversion run looks the chosen ids up here.
extern std::vector<GrabberEntry> grabberList;
extern std::vector<EncoderEntry> encoderList;
