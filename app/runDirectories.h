#pragma once

#include "run/conversionJob.h"

#include <QString>
#include <memory>
#include <vector>

// The folders a run uses when the pages leave them empty: MP3 files go to the
// user's music folder (made when missing), grabbed WAV files to a private
// folder under the system's temporary location, made at Convert and removed
// with what is left in it when the run has ended and no program of it still
// runs.
class RunDirectories final {
public:
    RunDirectories() = default;
    RunDirectories(const RunDirectories &) = delete;
    RunDirectories &operator=(const RunDirectories &) = delete;

    // Makes a named MP3 directory that does not exist, with its parents;
    // false when it cannot be made (reported, naming it and the reason).
    // Fills the empty directories of settings the run will use: the music
    // folder, the system's temporary location (the job makes its private
    // grab folder there, which its ledger removes at a finished of the job
    // after which it awaits no program's end).
    [[nodiscard]] static bool fill(conversion::ConversionSettings &settings);

    // Removes the temporary folders of the job's runs now, with what is in
    // them (the program is closing): the running run's, and an earlier one's
    // whose programs had not all ended when the next run began.
    static void removeTemporary(conversion::ConversionJob &job);

    // The user's music folder, "/" at the end.
    static QString musicFolder();
};
