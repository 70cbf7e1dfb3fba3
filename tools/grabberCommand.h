#pragma once

#include "tools/launcher.h"
#include "tools/toolDefinitions.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

// Starting a grabber on one CD track and taking its output afterwards. A
// grabber names its file in its own way (the entry's grabbermangling);
// finishGrab moves that file to the WAV path the run asked for.

struct GrabberRequest {
    GrabberEntry grabber;       // the run's copy of the chosen entry
    std::string outputWavPath;  // the temporary directory, the track's file name, ".wav"
    std::string grabberOptions; // the CD page's "Custom:" text
    std::uint32_t trackNumber = 0;
    bool lowPriority = false;
    std::string drive; // the drive box text: a device such as /dev/sr0, or a disc image
    // The drive's read offset in samples, given to a grabber whose entry has
    // a grabberoffset piece; 0 gives nothing.
    int readOffset = 0;
};

struct GrabberRun {
    std::string target;      // the output WAV path
    std::string grabberFile; // where the grabber writes its file
};

// Fills run (also when the start then fails) and starts the grabber. Returns
// the launcher's handle, or 0 when nothing was started (reported).
AppHandle startGrabber(Launcher &launcher, const GrabberRequest &request, GrabberRun &run);

// Renames the grabber's file to the target, replacing a stale file of an
// earlier run there, and empties run. 1 when the rename succeeded.
int finishGrab(GrabberRun &run);

// Everything of startGrabber up to the launch: fills run and builds the
// launch request. False when nothing may be started (reported).
bool prepareGrabber(const GrabberRequest &request, GrabberRun &run, LaunchRequest &launch);

// grabbermangling formatted with the track number: every integer conversion
// (d i u o x X, with flags, width and precision) gets the number, "%%" is a
// "%", anything else is kept as written. Never reads past its one value.
std::string formatTrackName(std::string_view mangling, std::uint32_t trackNumber);
