/*
 * Moves a list's view settings between a ContainerInfo and a profile group. Reading looks for the
 * named keys and turns to the byte record only when none of them is there. Writing stores all the
 * named keys and removes the byte record, so the first write converts an old group. Both
 * directions use the same limits and view names, which lets a written record be read back.
 */
#include "ui/lists/containerInfo.h"

#include "core/profile.h"

#include <QtEndian>

#include <algorithm>

// --- settings record ---------------------------------------------------------

namespace {

constexpr std::size_t kLastLeftOffset = 8;
constexpr std::size_t kAttributesOffset = 20;
constexpr std::size_t kSplitBarOffset = 88;

// Does not check the offset: the caller must have made sure that four bytes follow it. fromBytes
// does so by its size test, as the last word, at 88, ends with byte 91.
std::uint32_t getWord(const QByteArray &bytes, std::size_t offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

constexpr int kMaxPixels = 0x7fff;
constexpr const char *kLegacyKey = "ContainerInfo";
constexpr const char *kViewKey = "ContainerInfo/View";
constexpr const char *kMiniIconsKey = "ContainerInfo/MiniIcons";
constexpr const char *kFlowedKey = "ContainerInfo/Flowed";
constexpr const char *kTitlesKey = "ContainerInfo/DetailsTitles";
constexpr const char *kSplitBarKey = "ContainerInfo/SplitBar";
constexpr const char *kLastLeftFieldKey = "ContainerInfo/LastLeftField";

// All the view bits (0x4F), cleared together before one is set, so that a view read by name leaves
// exactly one of them on.
constexpr std::uint32_t kViewBits = CV_TEXT | CV_NAME | CV_ICON | CV_DETAIL | CV_TREE;

// The views by their names in the profile, each with the attribute it sets.
struct ViewName {
    const char *name;
    std::uint32_t attribute;
};
constexpr ViewName kViews[] = {{"icon", CV_ICON}, {"name", CV_NAME}, {"details", CV_DETAIL}};

// The view the list shows for these attributes (details before name before icon).
const char *viewName(std::uint32_t attributes)
{
    if (attributes & CV_DETAIL)
        return "details";
    if (attributes & (CV_NAME | CV_TEXT))
        return "name";
    // Also reached with CV_TREE alone or with no view bit. As CV_TEXT is likewise written as
    // "name", neither of the two survives a write and a read.
    return "icon";
}

void setBit(std::uint32_t &attributes, std::uint32_t bit, bool on)
{
    attributes = on ? attributes | bit : attributes & ~bit;
}

} // namespace

std::optional<ContainerInfo> ContainerInfo::fromBytes(const QByteArray &bytes)
{
    if (std::size_t(bytes.size()) != kLegacySize)
        return std::nullopt;
    ContainerInfo info;
    info.attributes = getWord(bytes, kAttributesOffset);
    // Out-of-range values from a damaged profile fall back to "no split".
    const std::uint32_t lastLeft = getWord(bytes, kLastLeftOffset);
    // The word holds the column plus one: 3 gives column 2 and 0 gives -1. The comparison is
    // unsigned, so 0xFFFFFFFF counts as too large and not as a negative number.
    info.lastLeftField = lastLeft <= kMaxPixels ? int(lastLeft) - 1 : -1;
    const std::uint32_t split = getWord(bytes, kSplitBarOffset);
    info.splitBar = split <= kMaxPixels ? int(split) : 0;
    return info;
}

bool readContainerInfo(const Profile &profile, const char *group, ContainerInfo &info)
{
    bool stored = false;
    // One key is enough to make the byte record irrelevant.
    for (const char *key : {kViewKey, kMiniIconsKey, kFlowedKey, kTitlesKey, kSplitBarKey, kLastLeftFieldKey})
        stored = stored || profile.contains(group, key);
    if (!stored) {
        const std::optional<ContainerInfo> legacy =
            ContainerInfo::fromBytes(profile.readLegacyBytes(group, kLegacyKey));
        if (legacy)
            info = *legacy;
        return legacy.has_value();
    }

    const QString view = profile.readText(group, kViewKey, 16);
    // With "details", attributes of 0x8004 become 0x8008. An unknown or empty name matches nothing
    // and leaves the view bits of info alone.
    for (const ViewName &known : kViews) {
        if (view == QLatin1String(known.name))
            info.attributes = (info.attributes & ~kViewBits) | known.attribute;
    }
    // The present bit is passed as the fallback, so a missing key changes nothing.
    setBit(info.attributes, CV_MINI, profile.readBool(group, kMiniIconsKey, info.attributes & CV_MINI));
    setBit(info.attributes, CV_FLOW, profile.readBool(group, kFlowedKey, info.attributes & CV_FLOW));
    setBit(info.attributes, CA_DETAILSVIEWTITLES,
           profile.readBool(group, kTitlesKey, info.attributes & CA_DETAILSVIEWTITLES));
    info.splitBar = profile.readInt(group, kSplitBarKey, 0, kMaxPixels, info.splitBar);
    info.lastLeftField = profile.readInt(group, kLastLeftFieldKey, -1, kMaxPixels, info.lastLeftField);
    return true;
}

void writeContainerInfo(Profile &profile, const char *group, const ContainerInfo &info)
{
    // Drops the byte record of earlier versions (and the keys below it, all
    // written again here).
    profile.remove(group, kLegacyKey);
    profile.writeText(group, kViewKey, QString::fromLatin1(viewName(info.attributes)));
    profile.writeBool(group, kMiniIconsKey, info.attributes & CV_MINI);
    profile.writeBool(group, kFlowedKey, info.attributes & CV_FLOW);
    profile.writeBool(group, kTitlesKey, info.attributes & CA_DETAILSVIEWTITLES);
    // Clamped to the range the reader accepts: -5 is stored as 0, and 40000 as 32767.
    profile.writeInt(group, kSplitBarKey, std::clamp(info.splitBar, 0, kMaxPixels));
    profile.writeInt(group, kLastLeftFieldKey, std::clamp(info.lastLeftField, -1, kMaxPixels));
}
