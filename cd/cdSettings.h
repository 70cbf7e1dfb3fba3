#pragma once

#include <QMap>
#include <QString>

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
    // "Read offset (samples)" of each drive, by its name in the drive box;
    // a drive not named here reads at offset 0.
    QMap<QString, int> readOffsets;
    bool ejectWhenDone = false; // "Eject when done"

    friend bool operator==(const CdSettings &, const CdSettings &) = default;
};

namespace cd {

// The profile application the CD page's settings live in.
inline constexpr const char *kSettingsGroup = "CD";

// Reads the settings over settings: a key that is missing, empty or of
// another type keeps the value settings holds (the page's defaults).
void loadCdSettings(const Profile &profile, CdSettings &settings);
// Writes them all; an empty text deletes its key.
void saveCdSettings(Profile &profile, const CdSettings &settings);

} // namespace cd
