/*
 * Stores the WAV page's file list in the profile and reads it back, both through the same group
 * and key.
 */
#include "wav/wavSettings.h"

#include "core/profile.h"

namespace {

constexpr const char *kWavList = "WavList";

} // namespace

namespace wav {

void loadWavSettings(const Profile &profile, WavSettings &settings)
{
    std::vector<QByteArray> files = profile.readPathList(kSettingsGroup, kWavList);
    // An empty result leaves the files already held.
    if (!files.empty())
        settings.files = std::move(files);
}

void saveWavSettings(Profile &profile, const WavSettings &settings)
{
    profile.writePathList(kSettingsGroup, kWavList, settings.files);
}

} // namespace wav
