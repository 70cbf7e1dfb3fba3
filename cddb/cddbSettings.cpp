/*
 * Carries the CDDB page's settings between a CddbSettings and the profile group kSettingsGroup.
 * Loading reads the texts and switches over the values the struct already holds, while the two
 * server lists are built anew from the stored rows and their selection. Saving takes the same keys
 * in the other direction, turning each list back into texts plus the row numbers of the selected
 * ones. Both directions share the key constants, so what one writes the other finds.
 */
#include "cddb/cddbSettings.h"

#include "core/profile.h"

#include <algorithm>

namespace {

// These are the names the values are stored under, not labels: after a change to one, settings
// saved earlier under the old name are no longer found.
constexpr const char *kServers = "Servers";
constexpr const char *kSelectedServers = "Selected servers";
constexpr const char *kHttpServers = "HTTP servers";
constexpr const char *kSelectedHttpServers = "Selected HTTP servers";
constexpr const char *kFormat = "Format";
constexpr const char *kFallbackFormat = "Fallback format";
constexpr const char *kProxy = "Proxy";
constexpr const char *kEmail = "E-Mail";
constexpr const char *kUseHttp = "Use HTTP";
constexpr const char *kTryAll = "Try All";
constexpr const char *kUseMusicBrainz = "Use MusicBrainz";
constexpr const char *kMusicBrainzServer = "MusicBrainz server";
constexpr const char *kAccurateRipServer = "AccurateRip server";
constexpr const char *kCoverArtServer = "Cover art server";

// Joins the two stored parts of a list into entries that carry their own flag. The texts "a", "b",
// "c" with the selection 0, 2 give a and c selected and b not. The binary search needs
// list.selected in ascending order.
std::vector<cddb::ServerListEntry> loadServers(const Profile &profile, const char *textsKey, const char *selectionKey)
{
    const SelectableList list = loadSelectableList(profile, cddb::kSettingsGroup, textsKey, selectionKey);
    std::vector<cddb::ServerListEntry> entries;
    for (qsizetype row = 0; row < list.texts.size(); ++row)
        entries.push_back(
            {list.texts[row].toStdString(), std::binary_search(list.selected.begin(), list.selected.end(), int(row))});
    return entries;
}

// The reverse of loadServers: a row's number is its place in entries, so reordering the entries
// also changes the stored selection.
void saveServers(Profile &profile, const char *textsKey, const char *selectionKey,
                 const std::vector<cddb::ServerListEntry> &entries)
{
    SelectableList list;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        list.texts.push_back(QString::fromStdString(entries[row].text));
        // Rows are visited from 0 upwards, which leaves the selection in the ascending order that
        // loadServers searches by.
        if (entries[row].selected)
            list.selected.push_back(int(row));
    }
    saveSelectableList(profile, cddb::kSettingsGroup, textsKey, selectionKey, list);
}

void loadString(const Profile &profile, const char *key, std::string &value)
{
    // The present value goes in as the starting text, so when loadText leaves text alone, the same
    // value comes back out and the default survives.
    QString text = QString::fromStdString(value);
    loadText(profile, cddb::kSettingsGroup, key, text);
    value = text.toStdString();
}

} // namespace

namespace cddb {

void loadCddbSettings(const Profile &profile, CddbSettings &settings)
{
    settings.servers = loadServers(profile, kServers, kSelectedServers);
    settings.httpServers = loadServers(profile, kHttpServers, kSelectedHttpServers);
    loadString(profile, kFormat, settings.format);
    loadString(profile, kFallbackFormat, settings.fallbackFormat);
    loadString(profile, kProxy, settings.proxy);
    loadString(profile, kEmail, settings.email);
    // The switches need no detour through a QString: loadBool works on the field directly, with
    // its present value as the default.
    loadBool(profile, kSettingsGroup, kUseHttp, settings.useHttp);
    loadBool(profile, kSettingsGroup, kTryAll, settings.tryAll);
    loadBool(profile, kSettingsGroup, kUseMusicBrainz, settings.useMusicBrainz);
    loadString(profile, kMusicBrainzServer, settings.musicBrainzServer);
    loadString(profile, kAccurateRipServer, settings.accurateRipServer);
    loadString(profile, kCoverArtServer, settings.coverArtServer);
}

void saveCddbSettings(Profile &profile, const CddbSettings &settings)
{
    saveServers(profile, kServers, kSelectedServers, settings.servers);
    saveServers(profile, kHttpServers, kSelectedHttpServers, settings.httpServers);
    profile.writeText(kSettingsGroup, kProxy, QString::fromStdString(settings.proxy));
    profile.writeText(kSettingsGroup, kFormat, QString::fromStdString(settings.format));
    profile.writeText(kSettingsGroup, kFallbackFormat, QString::fromStdString(settings.fallbackFormat));
    profile.writeText(kSettingsGroup, kEmail, QString::fromStdString(settings.email));
    profile.writeBool(kSettingsGroup, kUseHttp, settings.useHttp);
    profile.writeBool(kSettingsGroup, kTryAll, settings.tryAll);
    profile.writeBool(kSettingsGroup, kUseMusicBrainz, settings.useMusicBrainz);
    profile.writeText(kSettingsGroup, kMusicBrainzServer, QString::fromStdString(settings.musicBrainzServer));
    profile.writeText(kSettingsGroup, kAccurateRipServer, QString::fromStdString(settings.accurateRipServer));
    profile.writeText(kSettingsGroup, kCoverArtServer, QString::fromStdString(settings.coverArtServer));
}

} // namespace cddb
