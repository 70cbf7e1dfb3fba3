#pragma once

#include "run/conversionJob.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a run will do, worked out before anything starts: every file in the
// run's order with the names it is read from and written to, and the first
// reason the run may not start at all. A value: making it reads the track
// list and looks at the file system, but starts nothing and changes nothing.
namespace conversion {

// One file of the run with its names.
struct PlannedFile {
    RunFile file;
    // A WAV-list file: its path. A track: the WAV it is grabbed into (the
    // temporary directory, the track's file name, ".wav"); empty for a track
    // that is not in the list or is a data track.
    std::string wav;
    std::string mp3;         // the file the encoder makes from wav; empty with wav
    std::string grabberFile; // a track: the name the grabber itself writes before its file is moved to wav
    bool inList = true;      // a track: the track list holds a record of its number
    bool dataTrack = false;  // a track whose record is a data track: skipped
    // " (2)"... added to the name against a clash (numberClashes), or empty.
    std::string number;
    bool skip = false; // its target exists and is kept (skipFiles)
};

struct RunPlan {
    std::vector<PlannedFile> files; // the WAV list's files in list order, then the selected tracks
    std::size_t firstTrack = 0;     // index in files of the first track
    // The first reason nothing may start, as the error line tells it; empty
    // when the run may start.
    QString problem;
    // The problem is two files of the run written to one name, which
    // numbered names would mend.
    bool clash = false;
    // The texts and the directories passed their checks: the run may make
    // its folders (the problem, if any, is one of its names).
    bool foldersUsable = false;
    // The files (indices into files) whose target already exists, in order.
    std::vector<std::size_t> existing;

    bool startable() const { return problem.isEmpty(); }
    std::vector<RunFile> runFiles() const;
};

// Tells whether the file at a path is a WAV the run's job grabbed there
// itself: only such a file may be in a grab's way.
using OwnGrabCheck = std::function<bool(const std::string &path)>;

// The plan of a run with these settings. The checks, in this order, each
// stopping at its first problem: a directory or option text longer than
// 255 bytes, a directory that cannot be written into, two files of the run
// written to one name or a grab into a file of the WAV list, and a grab
// target (or the grabber's own name for it) that holds a file not grabbed
// by the run itself (ownGrab says which are).
RunPlan planRun(const ConversionSettings &settings, RunEnvironment &environment, const OwnGrabCheck &ownGrab = {});

// A track's file name cut to what both folders' file systems take with its
// extensions and ".part"; as it was when a folder leaves no room for it (the
// track then fails for length).
std::string fittedTrackName(const ConversionSettings &settings, const std::string &fileName);
// The same with the number a clash gave it ("" for none) at its end.
std::string numberedTrackName(const ConversionSettings &settings, const std::string &fileName,
                              const std::string &number);
// An output file's path with number before its extension.
std::string numberedPath(const std::string &path, const std::string &number);

// True when the folder's file system does not tell names apart by case
// (vfat, exFAT, or a file made there is found under its other-case name).
bool foldsCase(const std::string &folder);
// A path as the folder's file system compares it: case folded where folds.
std::string comparedName(const std::string &path, bool folds);

} // namespace conversion
