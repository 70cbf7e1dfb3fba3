/*
 * Carries the CD page's settings between a CdSettings and the profile, one key per field, all in
 * one group. Loading and saving share the key constants and have to cover the same fields, or a
 * value would not survive a save and load. Single values pass straight through; the read offsets,
 * a map, become a list of texts and are parsed back, and unusable entries are dropped in both
 * directions.
 */
#include "cd/cdSettings.h"

#include "core/profile.h"

#include <QStringList>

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
// One entry per drive: the offset, a space, the drive ("6 /dev/sr0").
constexpr const char *kReadOffsets = "Read offsets";
constexpr const char *kEjectWhenDone = "EjectWhenDone";

// The entries of "Read offsets" that read; a malformed one is left out.
std::map<QString, int> readOffsetsOf(const QStringList &entries)
{
    std::map<QString, int> offsets;
    for (const QString &entry : entries) {
        const qsizetype space = entry.indexOf(QLatin1Char(' '));
        // Needs a number before the first blank and a drive after it: "6 /dev/sr0" has its blank
        // at index 1 and gives 6 and "/dev/sr0". Later blanks stay part of the drive's text.
        if (space <= 0 || space + 1 >= entry.size())
            continue;
        bool ok = false;
        const int offset = entry.left(space).toInt(&ok);
        // An offset out of range is skipped, not clamped, so 5001 sets nothing. When a drive is
        // listed twice, the later valid entry wins.
        if (ok && offset >= cd::kMinReadOffset && offset <= cd::kMaxReadOffset)
            offsets[entry.mid(space + 1)] = offset;
    }
    return offsets;
}

QStringList entriesOf(const std::map<QString, int> &offsets)
{
    QStringList entries;
    // A 0 need not be stored, as readOffsetOf gives 0 for a drive not in the map. An empty drive
    // would make "6 ", which readOffsetsOf rejects.
    for (const auto &[drive, offset] : offsets)
        if (offset != 0 && !drive.isEmpty())
            entries << QString::number(offset) + QLatin1Char(' ') + drive;
    return entries;
}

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
    // The stored list replaces the whole map, it is not merged into it; without this check a
    // missing key would wipe the offsets the caller passed in.
    if (profile.contains(group, kReadOffsets))
        settings.readOffsets = readOffsetsOf(profile.readList(group, kReadOffsets));
    loadBool(profile, group, kEjectWhenDone, settings.ejectWhenDone);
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
    profile.writeList(group, kReadOffsets, entriesOf(settings.readOffsets));
    profile.writeBool(group, kEjectWhenDone, settings.ejectWhenDone);
}

int readOffsetOf(const CdSettings &settings, const QString &drive)
{
    // The drive must match the stored text exactly; find adds no entry for an unknown one.
    const auto found = settings.readOffsets.find(drive);
    return found != settings.readOffsets.end() ? found->second : 0;
}

} // namespace cd
