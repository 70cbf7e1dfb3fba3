#include "cd/cdSettings.h"

#include "core/profile.h"

namespace {

constexpr const char *kGrabber = "Grabber";
constexpr const char *kDrive = "Drive";
constexpr const char *kTempDir = "TempDir";
constexpr const char *kCustom = "Custom";
constexpr const char *kSuperGrab = "SuperGrab";
constexpr const char *kUseCddb = "Use CDDB";
constexpr const char *kTitle = "Title";
constexpr const char *kArtist = "Artist";
constexpr const char *kComments = "Comments";
constexpr const char *kCategory = "Category";

} // namespace

namespace cd {

void loadCdSettings(const Profile &profile, CdSettings &settings)
{
    const char *group = kSettingsGroup;
    loadText(profile, group, kGrabber, settings.grabber);
    loadText(profile, group, kDrive, settings.drive);
    loadText(profile, group, kTempDir, settings.tempDir);
    loadText(profile, group, kCustom, settings.custom);
    loadBool(profile, group, kSuperGrab, settings.superGrab);
    loadBool(profile, group, kUseCddb, settings.useCddb);
    loadText(profile, group, kTitle, settings.title);
    loadText(profile, group, kArtist, settings.artist);
    loadText(profile, group, kComments, settings.comments);
    loadText(profile, group, kCategory, settings.category);
}

void saveCdSettings(Profile &profile, const CdSettings &settings)
{
    const char *group = kSettingsGroup;
    profile.writeText(group, kGrabber, settings.grabber);
    profile.writeText(group, kDrive, settings.drive);
    profile.writeText(group, kTempDir, settings.tempDir);
    profile.writeText(group, kCustom, settings.custom);
    profile.writeBool(group, kSuperGrab, settings.superGrab);
    profile.writeBool(group, kUseCddb, settings.useCddb);
    profile.writeText(group, kTitle, settings.title);
    profile.writeText(group, kArtist, settings.artist);
    profile.writeText(group, kComments, settings.comments);
    profile.writeText(group, kCategory, settings.category);
}

} // namespace cd
