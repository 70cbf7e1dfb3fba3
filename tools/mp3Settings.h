#pragma once

#include <QString>
#include <cstddef>

class Profile;

namespace mp3page {

// The 19 texts of the bitrate box, in order; index 12 ("128") is the default.
inline constexpr const char *kBitrates[] = {"Default", "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64", "80",
                                            "96",      "112", "128", "144", "160", "192", "224", "256", "320"};
inline constexpr int kDefaultBitrateIndex = 12;

} // namespace mp3page

// What the MP3 page keeps in the profile application "MP3": the encoder, its
// bitrate and options, what becomes of the files and how the run shows its
// tools.
struct Mp3Settings {
    QString encoder;                                                     // "Encoder": the tool file's encoderid
    QString bitrate = mp3page::kBitrates[mp3page::kDefaultBitrateIndex]; // "Bitrate": kb/s or "Default"
    bool highQuality = false;                                            // "HighQuality"
    bool lowPriority = true;                                             // "LowPriority"
    QString mp3Directory;                                                // "MP3Dir"
    QString custom;                                                      // "Custom": the encoder's own options
    bool removeDeselect = false;                                         // "RemoveDeSelect"
    int encodersAtOnce = maxEncodersAtOnce();                            // "Encoders": 1 up to the cores
    bool showToolWindows = false; // "ShowToolWindows": the Tool output window opens when a run starts
    bool id3v2Tag = true;         // "ID3v2": MP3 files of tracks get an ID3v2 tag beside the ID3v1 tag
    bool writeLogAndCue = true;   // "WriteLogAndCue": a rip log and a cue sheet beside a disc's files
    bool writePlaylist = true;    // "WritePlaylist": a playlist beside a disc's files
    bool replayGainTags = true;   // "ReplayGain": ReplayGain 2.0 tags in the files
    bool wavListAsAlbum = false;  // "WavListAlbum": the WAV list's files measured as one album
    bool coverArt = true;         // "CoverArt": the release's front cover in the files and beside them

    // The most encoders a run keeps going at once: the cores (at least 1).
    static int maxEncodersAtOnce();

    friend bool operator==(const Mp3Settings &, const Mp3Settings &) = default;
};

namespace tools {

// The profile application the MP3 page's settings live in.
inline constexpr const char *kMp3SettingsGroup = "MP3";

// Whether a stored bitrate is one the page takes: its leading number (as
// the bitrate is read: "192k" is 192) lies between the list's smallest and
// largest bitrate.
bool bitrateInListRange(const QString &text);

// Reads the settings over settings: a key that is missing, empty, of another
// type or out of its range keeps the value settings holds (the page's
// defaults); so does a bitrate outside the list's range.
void loadMp3Settings(const Profile &profile, Mp3Settings &settings);
// Writes them all, each text cut to 511 bytes; an empty text deletes its key.
void saveMp3Settings(Profile &profile, const Mp3Settings &settings);

} // namespace tools
