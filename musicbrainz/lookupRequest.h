#pragma once

#include "musicbrainz/discIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <mutex>
#include <optional>

class QNetworkProxy;

namespace musicbrainz {

inline constexpr char kDefaultServer[] = "https://musicbrainz.org";

// The disc id lookup on server ("https://musicbrainz.org", or an http://
// mirror, a path allowed; a trailing "/" is dropped):
//   <server>/ws/2/discid/<id>?toc=<toc>&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json
// The toc asks for close matches when the id is unknown; the "+" of toc and
// inc stand for blanks, as the web service reads them. An invalid URL when
// the server is not an http or https URL with a host.
QUrl discIdLookupUrl(const QString &server, const DiscIdentity &disc);

// "QUENDRIL/<version> ( <contact> )", the contact being the e-mail address
// (control characters dropped: it is one header line); without one just
// "QUENDRIL/<version>", as no contact is made up for the user.
QByteArray userAgent(const QString &version, const QString &email);

// The proxy of "http://host[:port]" (port 80 unless given); none for any
// other text.
std::optional<QNetworkProxy> httpProxyOf(const QString &proxyUrl);

// How long a 503 asks to wait: the Retry-After value in seconds or as an
// HTTP date (from now), else one second; never below 0 or above longest.
std::chrono::milliseconds retryDelay(const QByteArray &retryAfter, const QDateTime &now,
                                     std::chrono::milliseconds longest);

// Spaces requests at least interval apart, over all lookups of its owner.
// reserve() books the next slot and says when it starts; thread-safe.
class RequestGate final {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestGate(std::chrono::milliseconds interval = std::chrono::seconds(1)) : interval_(interval) {}

    Clock::time_point reserve(Clock::time_point now);

private:
    std::mutex mutex_;
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> last_;
};

} // namespace musicbrainz
