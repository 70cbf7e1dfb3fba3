#pragma once

#include <QByteArray>
#include <vector>

class Profile;

// What the WAV page keeps in the profile application "WAV": the files of
// its list. (The list keeps its view beside them.)
struct WavSettings {
    std::vector<QByteArray> files; // "WavList": the paths as the system's bytes, in list order

    friend bool operator==(const WavSettings &, const WavSettings &) = default;
};

namespace wav {

// The profile application the WAV page's settings live in.
inline constexpr const char *kSettingsGroup = "WAV";

// Reads the whole list back, however long it grew; a missing or malformed
// one keeps what settings holds.
void loadWavSettings(const Profile &profile, WavSettings &settings);
// An empty list deletes the key.
void saveWavSettings(Profile &profile, const WavSettings &settings);

} // namespace wav
