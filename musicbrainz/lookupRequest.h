#pragma once

#include "musicbrainz/discIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace musicbrainz {

inline constexpr char kDefaultServer[] = "https://musicbrainz.org";

// The disc id lookup on server ("https://musicbrainz.org", or an http://
// mirror, a path allowed; a trailing "/" is dropped):
//   <server>/ws/2/discid/<id>?toc=<toc>&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json
// The toc asks for close matches when the id is unknown; the "+" of toc and
// inc stand for blanks, as the web service reads them. An invalid URL when
// the server is not an http or https URL with a host.
QUrl discIdLookupUrl(const QString &server, const DiscIdentity &disc);

// How long a 503 asks to wait: the Retry-After value in seconds or as an
// HTTP date (from now), else one second; never below 0 or above longest.
std::chrono::milliseconds retryDelay(const QByteArray &retryAfter, const QDateTime &now,
                                     std::chrono::milliseconds longest);

// Spaces requests at least interval apart, counted from the end of the
// one before, over all lookups that share it. reserve() books the next slot
// and says when it may start; finished() tells when the request's answer
// (or its failure) came, from which the interval then counts. Thread-safe.
class RequestGate final {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestGate(std::chrono::milliseconds interval = std::chrono::seconds(1)) : interval_(interval) {}

    Clock::time_point reserve(Clock::time_point now);
    void finished(Clock::time_point now);

    // The gate of the whole program: every lookup of every refresh and
    // retry waits on it, at the web service's one request a second.
    static std::shared_ptr<RequestGate> program();

private:
    std::mutex mutex_;
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> last_;
};

} // namespace musicbrainz
