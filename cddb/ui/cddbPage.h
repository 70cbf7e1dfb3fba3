#pragma once

#include "cddb/cddbSettings.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

class LookupJobs;

// The settings the CDDB page's controls hold now, for a job or the track
// naming.
CddbSettings cddbSettingsOf(const PageDialog &page);

namespace cddbpage {

inline constexpr int kServers = 402;
inline constexpr int kHttpServers = 404;
inline constexpr int kAddServer = 405;
inline constexpr int kDeleteServer = 406;
inline constexpr int kAddHttpServer = 407;
inline constexpr int kDeleteHttpServer = 408;
inline constexpr int kUpdate = 409;
inline constexpr int kNewServer = 411;
inline constexpr int kUseHttp = 412;
inline constexpr int kProxy = 414;
inline constexpr int kTryAll = 415;
inline constexpr int kFormat = 417;
inline constexpr int kEmail = 419;
inline constexpr int kFallbackFormat = 421;
inline constexpr int kUseMusicBrainz = 422;
inline constexpr int kMusicBrainzServer = 424;
inline constexpr int kAccurateRipServer = 426;
inline constexpr int kCoverArtServer = 428;

inline constexpr const char *kDefaultFormat = cddb::kDefaultFormat;
inline constexpr const char *kDefaultFallbackFormat = cddb::kDefaultFallbackFormat;
inline constexpr const char *kDefaultMusicBrainzServer = cddb::kDefaultMusicBrainzServer;

} // namespace cddbpage

namespace cddb {

// The CDDB page (dialog 400): the two server lists, the proxy, the e-mail
// address, the two file name formats and the MusicBrainz lookup (on or off,
// its server), kept in the profile application "CDDB". Update asks the jobs for the servers' site lists and merges what
// comes back into the two lists; without jobs Update does nothing.
class CddbPage final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CddbPage)

public:
    explicit CddbPage(PageDialog &dialog, LookupJobs *jobs = nullptr);
    ~CddbPage() override;

    void load() override;
    void save() override;

    // What the page's controls hold, as the profile keeps it, and back.
    CddbSettings settings() const;
    void setSettings(const CddbSettings &settings);

private slots:
    void addServer();
    void addHttpServer();
    void deleteServers();
    void deleteHttpServers();
    void update();

private:
    LookupJobs *jobs_;
    CddbPageControls ui_;
};

} // namespace cddb
