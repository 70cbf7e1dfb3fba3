#pragma once

#include <QString>
#include <map>

class Profile;

// What the CD page keeps in the profile application "CD": the drive and
// grabber, the grabber's directory and options and the disc texts. (The
// track list keeps its view beside them.)
struct CdSettings {
    QString grabber;        // "Grabber": the tool file's grabberid
    QString drive;          // "Drive"
    QString tempDir;        // "TempDir"
    QString custom;         // "Custom": the grabber's own options
    bool superGrab = false; // "SuperGrab"
    bool useCddb = false;   // "Use CDDB"
    QString title;          // "Title"
    QString artist;         // "Artist"
    QString comments;       // "Comments"
    QString category;       // "Category"
    // "Read offsets": the read offset correction of each drive, in samples,
    // by the drive box's text; a drive not in it reads with 0.
    std::map<QString, int> readOffsets;
    bool ejectWhenDone = false; // "EjectWhenDone"

    friend bool operator==(const CdSettings &, const CdSettings &) = default;
};

namespace cd {

// The profile application the CD page's settings live in.
inline constexpr const char *kSettingsGroup = "CD";
// The range of a drive's read offset correction, in samples.
inline constexpr int kMinReadOffset = -5000;
inline constexpr int kMaxReadOffset = 5000;

// A drive's read offset as settings keep it: 0 for a drive without one.
int readOffsetOf(const CdSettings &settings, const QString &drive);

// Reads the settings over settings: a key that is missing, empty or of
// another type keeps the value settings holds (the page's defaults).
void loadCdSettings(const Profile &profile, CdSettings &settings);
// Writes them all; an empty text deletes its key.
void saveCdSettings(Profile &profile, const CdSettings &settings);

} // namespace cd
