#pragma once

#include "tools/launcher.h"
#include "tools/toolDefinitions.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// Starting an encoder on one WAV file and tidying up after it. A vdm encoder
// gets 8.3 names: the WAV file is renamed to its short name for the time of
// the encode, the encoder writes the MP3 file under a short name, and
// finishEncode gives both their long names again.

struct EncoderRequest {
    EncoderEntry encoder;     // the run's copy of the chosen entry
    std::string inputWavPath; // up to PATH_MAX - 1 bytes, as the system allows
    // Up to 255 bytes and its "/" ("/" is added when missing; empty: the
    // current directory); a longer one is refused.
    std::string mp3Directory;
    std::string encoderOptions;
    std::int32_t bitrate = 0; // kbit/s; 0 ("Default") writes no bitrate piece
    bool highQuality = false;
    bool lowPriority = false;
    // Where the encoder writes instead of the MP3 file name (empty: there);
    // the run renames it once the encode has ended well. Not for vdm.
    std::string partialName;
    // The file to make, when not the one mp3FileNameFor gives (a name
    // numbered against a clash); with partialName only.
    std::string mp3FileName;
};

struct RenamePair {
    std::string shortName;
    std::string longName;
};

struct EncoderRun {
    std::vector<RenamePair> renamePairs; // none, or the MP3 file's pair and then the WAV file's
    std::string mp3FileName;             // the long name of the MP3 file being made
};

// Fills run, renames a vdm encoder's WAV file to its short name and starts
// the encoder. Returns the launcher's handle, or 0 when nothing was started
// (reported; a rename done for the start is undone then).
AppHandle startEncoder(Launcher &launcher, const EncoderRequest &request, EncoderRun &run);

// Gives the files of a vdm encode their long names again, whatever the
// encoder's exit code, and empties run. 1 when every rename back succeeded.
int finishEncode(EncoderRun &run);

// Everything of startEncoder up to the launch: fills run, does the rename and
// builds the launch request. False when nothing may be started (reported,
// nothing renamed). startEncoder is this followed by the launch.
bool prepareEncoder(const EncoderRequest &request, EncoderRun &run, LaunchRequest &launch);

// The output file name for a WAV path: the directory, the WAV file's name
// without its last extension, "." and the encoder's extension (".mp3" by
// default).
std::string mp3FileNameFor(std::string_view wavPath, std::string_view mp3Directory, std::string_view extension = "mp3");
