#pragma once

#include <chrono>
#include <string>
#include <vector>

class Profile;

namespace cddb {

// The file name formats the CDDB page starts with.
inline constexpr const char *kDefaultFormat = "%k-%t";
inline constexpr const char *kDefaultFallbackFormat = "%l_%k";
// The MusicBrainz server the CDDB page starts with.
inline constexpr const char *kDefaultMusicBrainzServer = "https://musicbrainz.org";
// Where a run that grabs tracks asks for the disc's AccurateRip entries.
inline constexpr const char *kDefaultAccurateRipServer = "http://www.accuraterip.com";

// One item of a server list and whether it is selected.
struct ServerListEntry {
    std::string text; // "host[:port]" or "http://host[:port]/script-path"
    bool selected = false;

    friend bool operator==(const ServerListEntry &, const ServerListEntry &) = default;
};

} // namespace cddb

// What the CDDB page holds, copied from its controls when a job starts: the
// jobs and the track naming work on this copy, never on the page.
struct CddbSettings {
    std::vector<cddb::ServerListEntry> servers;                // "~CDDB servers", in list order
    std::vector<cddb::ServerListEntry> httpServers;            // "CDDB servers through ~HTTP"
    bool useHttp = false;                                      // "Use HTTP (~slower)": ask httpServers instead
    bool tryAll = false;                                       // "~Try all servers": every item, not only the selected
    std::string proxy;                                         // "~Proxy URL"
    std::string email;                                         // "E-mail (server ~ID)"
    std::string format = cddb::kDefaultFormat;                 // file names of tracks with a CDDB record
    std::string fallbackFormat = cddb::kDefaultFallbackFormat; // file names without one
    bool useMusicBrainz = false;                               // "Use ~MusicBrainz": ask it before the CDDB servers
    std::string musicBrainzServer = cddb::kDefaultMusicBrainzServer; // "MusicBrainz ser~ver"
    std::string accurateRipServer = cddb::kDefaultAccurateRipServer; // "AccurateRip server"

    // Not on the page: how long one step may wait for a server, and whether
    // the exchanges are traced on standard output (--trace, QUENDRIL_TRACE=1).
    std::chrono::milliseconds stepTimeout{30000};
    bool trace = false;

    friend bool operator==(const CddbSettings &, const CddbSettings &) = default;
};

namespace cddb {

// The profile application the CDDB page's settings live in.
inline constexpr const char *kSettingsGroup = "CDDB";

// Reads the page's settings over settings: a key that is missing, empty or
// of another type keeps the value settings holds (the defaults); a list's
// selection names rows of its list only. The step timeout and the trace are
// no settings of the profile and stay as they are.
void loadCddbSettings(const Profile &profile, CddbSettings &settings);
// Writes them all; an empty text or list deletes its key (an emptied list
// deletes its selection as well, so servers the user removed do not come
// back at the next start).
void saveCddbSettings(Profile &profile, const CddbSettings &settings);

} // namespace cddb
