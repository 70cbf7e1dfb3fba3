#include "names/discRefresh.h"

#include "cd/cdDrive.h"
#include "cd/cdText.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "cover/coverArtArchive.h"
#include "musicbrainz/discIdentity.h"
#include "musicbrainz/musicBrainzClient.h"
#include "names/coverFetch.h"
#include <QCoreApplication>

#include <algorithm>

namespace {

musicbrainz::LookupSettings lookupSettingsOf(const CddbSettings &settings)
{
    musicbrainz::LookupSettings lookup;
    lookup.server = QString::fromStdString(settings.musicBrainzServer);
    lookup.proxyUrl = QString::fromStdString(settings.proxy);
    lookup.email = QString::fromStdString(settings.email);
    lookup.trace = settings.trace;
    return lookup;
}

// The release the user takes. One release that holds the disc id is taken
// at once; several, or any found only by the track lengths (a close match,
// even when alone), are offered as close matches whose disc id is their
// place in the list, from 1. None: nullptr.
const musicbrainz::Release *chooseRelease(const std::vector<musicbrainz::Release> &releases,
                                          const MatchChooser &chooseMatch)
{
    const auto exact = std::count_if(releases.begin(), releases.end(),
                                     [](const musicbrainz::Release &release) { return release.discIdMatched; });
    if (exact == 1)
        return &*std::find_if(releases.begin(), releases.end(),
                              [](const musicbrainz::Release &release) { return release.discIdMatched; });
    if (!chooseMatch || releases.empty())
        return nullptr;
    std::vector<CddbMatch> matches;
    for (std::size_t i = 0; i < releases.size(); ++i) {
        CddbMatch match;
        match.title = matchLineOf(releases[i]);
        match.discId = std::uint32_t(i + 1);
        matches.push_back(match);
    }
    const CddbMatch chosen = chooseMatch(matches);
    if (chosen.discId == 0 || chosen.discId > releases.size())
        return nullptr;
    return &releases[chosen.discId - 1];
}

// The names MusicBrainz has for the disc, or none (unknown, failed, no
// choice, cancelled).
std::optional<DiscNames> askMusicBrainz(const DiscToc &toc, const CddbSettings &settings, CancelToken &token,
                                        const MatchChooser &chooseMatch, musicbrainz::MusicBrainzClient &client)
{
    const musicbrainz::DiscIdentity disc = musicbrainz::discIdentityOf(toc);
    if (!disc.valid()) {
        showError(
            QCoreApplication::translate("DiscRefresh", "MusicBrainz Error: %1").arg(report::text(disc.error.c_str())));
        return std::nullopt;
    }
    showStatus(QCoreApplication::translate("DiscRefresh", "Looking for CD information on %1")
                   .arg(report::text(settings.musicBrainzServer.c_str())));
    const musicbrainz::LookupResult found =
        client.lookup(lookupSettingsOf(settings), disc, [&token] { return token.cancelled(); });
    showStatus(QString());
    switch (found.outcome) {
    case musicbrainz::LookupResult::Outcome::Found:
        break;
    case musicbrainz::LookupResult::Outcome::Failed:
        showError(report::text(found.error));
        return std::nullopt;
    case musicbrainz::LookupResult::Outcome::Unknown:
    case musicbrainz::LookupResult::Outcome::Cancelled:
        return std::nullopt;
    }
    const musicbrainz::Release *release = chooseRelease(found.releases, chooseMatch);
    if (!release || token.cancelled())
        return std::nullopt;
    return discNamesOf(*release, toc, settings.musicBrainzServer);
}

// The front cover of the release MusicBrainz named the disc by; the status
// line tells when there is none. A release whose ids are no MusicBrainz ids
// (a stand-in service's) gives nothing to ask for.
QByteArray frontCoverOf(const DiscNames &names, const CddbSettings &settings, CancelToken &token)
{
    if (settings.coverArtServer.empty() ||
        cover::coverArtPaths(report::text(names.releaseId), report::text(names.releaseGroupId)).isEmpty())
        return {};
    CoverFetchRequest request;
    request.server = report::text(settings.coverArtServer);
    request.proxyUrl = report::text(settings.proxy);
    request.email = report::text(settings.email);
    request.timeout = settings.stepTimeout;
    request.trace = settings.trace;
    request.cancelled = [&token] { return token.cancelled(); };
    showStatus(QCoreApplication::translate("DiscRefresh", "Looking for cover art on %1").arg(request.server));
    const CoverFetchResult found = fetchFrontCover(names, request);
    if (!found.missing.isEmpty())
        showStatus(QCoreApplication::translate("DiscRefresh", "Names from MusicBrainz; no cover art: %1.")
                       .arg(found.missing));
    else
        showStatus(QCoreApplication::translate("DiscRefresh", "Names from MusicBrainz"));
    return found.image;
}

// With "Use MusicBrainz" and a cover art server, a disc another source named
// has no cover: the status line, which names that source, says so.
QString withoutCover(const QString &status, const CddbSettings &settings)
{
    if (!settings.useMusicBrainz || settings.coverArtServer.empty())
        return status;
    return QCoreApplication::translate("DiscRefresh", "%1; no cover art: the disc is not named by MusicBrainz.")
        .arg(status);
}

} // namespace

RefreshResult refreshDisc(const RefreshRequest &request, CancelToken &token, const MatchChooser &chooseMatch,
                          musicbrainz::MusicBrainzClient *musicBrainz)
{
    RefreshResult result;
    result.request = request;
    auto toc = std::make_shared<DiscToc>();
    const std::string drive = driveNameFromBox(request.driveText);
    if (!readDisc(*toc, drive))
        return result;
    result.toc = toc;

    if (request.cddb.useMusicBrainz && !token.cancelled()) {
        std::optional<musicbrainz::MusicBrainzClient> own;
        if (!musicBrainz)
            musicBrainz = &own.emplace();
        result.names = askMusicBrainz(*toc, request.cddb, token, chooseMatch, *musicBrainz);
        if (token.cancelled())
            result.names.reset();
        if (result.names) {
            showStatus(QCoreApplication::translate("DiscRefresh", "Names from MusicBrainz"));
            result.cover = frontCoverOf(*result.names, request.cddb, token);
            if (token.cancelled())
                showStatus(QCoreApplication::translate("DiscRefresh", "Lookup cancelled."));
            return result;
        }
    }
    if (request.useCddb && !token.cancelled()) {
        LookupResult found = lookupOnServers(*toc, request.cddb, token, chooseMatch);
        result.disc = std::move(found.disc);
        result.match = found.match;
        if (result.disc && !token.cancelled()) {
            result.names = discNamesOf(*result.disc, result.match, found.server);
            showStatus(withoutCover(QCoreApplication::translate("DiscRefresh", "Names from CDDB server %1")
                                        .arg(report::text(found.server.c_str())),
                                    request.cddb));
            return result;
        }
        if (token.cancelled()) {
            result.disc.reset();
            result.match = {};
        }
    }
    // The disc's own texts, also after a Cancel, which ends only the
    // lookups on the network.
    const bool cancelled = token.cancelled();
    if (const std::optional<CdText> text = readCdTextOfDrive(drive)) {
        result.names = discNamesOf(*text, *toc);
        if (!cancelled)
            showStatus(withoutCover(QCoreApplication::translate("DiscRefresh", "Names from CD-Text"), request.cddb));
    }
    if (cancelled)
        showStatus(QCoreApplication::translate("DiscRefresh", "Lookup cancelled."));
    return result;
}
