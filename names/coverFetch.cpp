/*
 * Fetches a front cover by trying the paths built from the MusicBrainz ids in turn, until one
 * gives an image or the fetch ends. Only a 404 moves on to the next path; a cancel, a transport
 * failure, another status or a body that is no image returns at once. The result carries an image,
 * a reason in missing, or the cancelled flag, and the caller shows the reason to the user.
 */
#include "names/coverFetch.h"

#include "cover/coverArtArchive.h"
#include "core/report.h"
#include "cover/coverImage.h"
#include "names/discNames.h"
#include "net/httpClient.h"

#include <QCoreApplication>

namespace {

// The archive sends its thumbnails on to the Internet Archive, which may
// send them on once more.
constexpr int kRedirects = 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("CoverFetch", text);
}

} // namespace

CoverFetchResult fetchFrontCover(const DiscNames &names, const CoverFetchRequest &request)
{
    CoverFetchResult result;
    const QStringList paths =
        names.source == DiscNames::Source::MusicBrainz
            ? cover::coverArtPaths(QString::fromStdString(names.releaseId), QString::fromStdString(names.releaseGroupId))
            : QStringList();
    // Names from CDDB or CD-Text get an empty list above, so they end here before a client is made
    // or a request sent.
    if (paths.isEmpty()) {
        result.missing = tr("the disc is not named by MusicBrainz");
        return result;
    }
    // A blank proxy text means no proxy and passes; only a text that is set but does not parse
    // ends the fetch, before the first request.
    if (!request.proxyUrl.trimmed().isEmpty() && !net::proxyOf(request.proxyUrl)) {
        result.missing = tr("Invalid Proxy URL: %1").arg(request.proxyUrl);
        return result;
    }
    net::HttpClient client;
    for (const QString &path : paths) {
        net::Request get;
        get.url = cover::coverArtUrl(request.server, path);
        if (!get.url.isValid()) {
            result.missing = tr("Invalid URL: %1").arg(request.server);
            return result;
        }
        get.proxyUrl = request.proxyUrl;
        get.userAgent = net::userAgent(request.email);
        get.headers = {{"Accept", "image/jpeg, image/png"}};
        get.limit = cover::kMaxCoverBytes;
        get.redirects = kRedirects;
        get.timeout = request.timeout;
        get.trace = request.trace;
        get.cancelled = request.cancelled;
        const net::Reply reply = client.get(get);
        switch (reply.outcome) {
        case net::Reply::Outcome::Cancelled:
            result.cancelled = true;
            // An earlier pass may have left its 404 text here; a cancel must return no reason.
            result.missing.clear();
            return result;
        case net::Reply::Outcome::Answered:
            break;
        case net::Reply::Outcome::TimedOut:
        case net::Reply::Outcome::Failed:
        case net::Reply::Outcome::TooLarge:
            result.missing = reply.error;
            return result;
        }
        if (reply.status == 404) {
            // The release has no cover of its own: its group's, if any.
            result.missing = tr("the Cover Art Archive has no front cover of this release");
            // The text set above stays in the result while the next path is tried, and it is the
            // reason returned if no path is left.
            continue;
        }
        if (reply.status != 200) {
            // One arg call with three texts fills the places in a single pass, so a "%2" inside
            // the server's reason is not taken for a place.
            result.missing = tr("%1 answered %2 %3")
                                 .arg(reply.url.host(), QString::number(reply.status),
                                      report::text(reply.reason.constData()));
            return result;
        }
        if (!cover::checkCoverImage(reply.body)) {
            result.missing = tr("the answer of %1 is no JPEG or PNG image").arg(reply.url.host());
            return result;
        }
        result.image = reply.body;
        // Drops the 404 text of an earlier path, since missing must be empty when there is an
        // image.
        result.missing.clear();
        return result;
    }
    return result;
}
