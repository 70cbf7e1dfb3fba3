/*
 * Runs one disc lookup from checked settings to a list of releases, blocking the caller while
 * local event loops keep timers running. Each attempt books a slot at the gate, waits for it,
 * sends the request and reports its end to the gate; the reply then becomes a result, or after a
 * first 503 leads to a second attempt. The helpers above the lookup do the cancellable waiting and
 * word the errors, so that a failure carries one common prefix and says which host it concerns.
 */
#include "musicbrainz/musicBrainzClient.h"

#include "musicbrainz/releaseReader.h"
#include "net/httpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace musicbrainz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kCancelPoll(20);

LookupResult failure(const std::string &detail)
{
    LookupResult result;
    result.outcome = LookupResult::Outcome::Failed;
    // The prefix is added here, so callers pass only the bare detail.
    result.error = QCoreApplication::translate("MusicBrainz", "MusicBrainz Error: %1")
                       .arg(QString::fromStdString(detail))
                       .toStdString();
    return result;
}

LookupResult cancelledResult()
{
    LookupResult result;
    result.outcome = LookupResult::Outcome::Cancelled;
    return result;
}

// Waits until the deadline or until cancelled says so, whichever is first;
// true when cancelled.
bool waitUntil(Clock::time_point deadline, const std::function<bool()> &cancelled)
{
    // Both conditions are tested before any loop is set up, so a slot that is already due costs no
    // trip through the event loop, and a cancelled lookup ends even when its deadline has passed.
    if (cancelled && cancelled())
        return true;
    if (Clock::now() >= deadline)
        return false;
    QEventLoop loop;
    bool wasCancelled = false;
    QTimer poll;
    // Cancellation is asked first, so it wins when the deadline has passed by the same tick. The
    // lambda holds references to locals, which is fine because they outlive loop.exec() below.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancelled && cancelled()) {
            wasCancelled = true;
            loop.quit();
        } else if (Clock::now() >= deadline) {
            loop.quit();
        }
    });
    poll.start(kCancelPoll);
    QTimer last;
    last.setSingleShot(true);
    last.setTimerType(Qt::PreciseTimer);
    QObject::connect(&last, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The cast drops fractions of a millisecond, and the added 1 ms makes up for it: 999.6 ms left
    // becomes 999, then 1000, so this timer does not fire just before the deadline. The lower
    // bound covers a deadline that passed during the setup.
    const auto remaining = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    last.start(std::clamp(remaining, milliseconds(0), milliseconds(std::chrono::hours(1))) + milliseconds(1));
    loop.exec();
    return wasCancelled;
}

// The web service's own reason, such as {"error": "Invalid toc."}, if the
// body carries one.
std::string serverReason(const QByteArray &body)
{
    // A body that is not JSON, such as an HTML error page, parses to a null document, whose object
    // is empty; the value is then no string and the reason stays empty.
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QLatin1String("error"));
    return error.isString() ? error.toString().toStdString() : std::string();
}

std::string httpFailure(const net::Reply &reply)
{
    // "HTTP 500 Internal Server Error": the status line as the server sent it.
    std::string detail = "HTTP " + std::to_string(reply.status);
    if (!reply.reason.isEmpty())
        detail += " " + reply.reason.toStdString();
    const std::string reason = serverReason(reply.body);
    if (!reason.empty())
        detail += ": " + reason;
    return detail;
}

QString hostAndPort(const QString &host, int port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString serverOf(const QUrl &url)
{
    return hostAndPort(url.host(), url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Every error names the server it came from (or the proxy, when that is
// what failed): "Connection refused by 127.0.0.1:5000.", "HTTP 503 Service
// Unavailable (127.0.0.1:5000)". A text that names the host already is kept.
std::string named(const QString &detail, const QString &where, const QString &host)
{
    // An empty text is contained in every text, so without the first test a caller that passes no
    // host would never get the server's name added.
    if (!host.isEmpty() && detail.contains(host))
        return detail.toStdString();
    return QCoreApplication::translate("MusicBrainz", "%1 (%2)").arg(detail, where).toStdString();
}

std::string networkFailure(const net::Reply &reply, const QUrl &url)
{
    // failedHost, when set, takes the place of the URL's host both in the message and in the check
    // for a host already named.
    const QString host = reply.failedHost.isEmpty() ? url.host() : reply.failedHost;
    const QString where = reply.failedHost.isEmpty() ? serverOf(url) : hostAndPort(reply.failedHost, reply.failedPort);
    if (reply.networkError == int(QNetworkReply::ConnectionRefusedError) ||
        reply.networkError == int(QNetworkReply::ProxyConnectionRefusedError))
        return QCoreApplication::translate("MusicBrainz", "Connection refused by %1.").arg(where).toStdString();
    return named(reply.error, where, host);
}

} // namespace

LookupResult MusicBrainzClient::lookup(const LookupSettings &settings, const DiscIdentity &disc,
                                       const std::function<bool()> &cancelled)
{
    // The disc, the server and the proxy are checked before the gate is touched, so input that
    // cannot work takes no slot from other lookups.
    if (!disc.valid())
        return failure(QCoreApplication::translate("MusicBrainz", "No disc id: %1")
                           .arg(QString::fromStdString(disc.error))
                           .toStdString());
    const QUrl url = discIdLookupUrl(settings.server, disc);
    if (!url.isValid())
        return failure(
            QCoreApplication::translate("MusicBrainz", "Invalid URL: %1").arg(settings.server).toStdString());
    if (!settings.proxyUrl.trimmed().isEmpty() && !net::proxyOf(settings.proxyUrl))
        return failure(
            QCoreApplication::translate("MusicBrainz", "Invalid Proxy URL: %1").arg(settings.proxyUrl).toStdString());

    // One client and one request serve both attempts, so the retry repeats exactly what was sent
    // first.
    net::HttpClient client;
    net::Request request;
    request.url = url;
    request.proxyUrl = settings.proxyUrl;
    request.userAgent = net::userAgent(settings.email, settings.version);
    request.headers = {{"Accept", "application/json"}};
    request.limit = kMaxAnswerBytes;
    request.timeout = settings.timeout;
    request.trace = settings.trace;
    request.cancelled = cancelled;
    request.sslConfiguration = settings.sslConfiguration;

    // Runs twice at most: only a 503 on attempt 0 continues. A second 503 fails the 2xx test
    // further down and is reported as an HTTP failure.
    for (int attempt = 0;; ++attempt) {
        const Clock::time_point start = gate_->reserve(Clock::now());
        if (waitUntil(start, cancelled)) {
            // The booked slot is not given back: if it still lies ahead, finished() leaves last_
            // alone and the next lookup is spaced from the unused slot.
            gate_->finished(Clock::now());
            return cancelledResult();
        }
        const net::Reply reply = client.get(request);
        // The next request keeps its distance from the end of this one.
        gate_->finished(Clock::now());
        switch (reply.outcome) {
        case net::Reply::Outcome::Cancelled:
            return cancelledResult();
        case net::Reply::Outcome::TimedOut:
        case net::Reply::Outcome::TooLarge:
        case net::Reply::Outcome::Failed:
            return failure(networkFailure(reply, url));
        // Leaves the switch only; an answer of any status is judged below.
        case net::Reply::Outcome::Answered:
            break;
        }

        const int status = reply.status;
        if (status == 503 && attempt == 0) {
            const milliseconds delay =
                retryDelay(reply.header("Retry-After"), QDateTime::currentDateTimeUtc(), settings.longestRetryWait);
            // This wait comes on top of the gate's, which the next pass asks again: with
            // Retry-After 0 and an interval of 1 s, the retry still starts no sooner than 1 s
            // after the first answer.
            if (waitUntil(Clock::now() + delay, cancelled))
                return cancelledResult();
            continue;
        }
        // Tested before the 2xx range, which would turn a disc the server does not know into an
        // error.
        if (status == 404) {
            LookupResult unknown;
            unknown.outcome = LookupResult::Outcome::Unknown;
            return unknown;
        }
        if (status < 200 || status > 299)
            return failure(named(QString::fromStdString(httpFailure(reply)), serverOf(url), QString()));

        ReadResult read = readDiscIdAnswer(reply.body, disc);
        if (!read.ok())
            return failure(named(QString::fromStdString(read.error), serverOf(url), QString()));
        LookupResult result;
        // An empty release list sets no error in the reader and ends as Unknown, like a 404. A
        // list whose entries were all unusable does set one, the first problem met.
        result.outcome = read.releases.empty() ? LookupResult::Outcome::Unknown : LookupResult::Outcome::Found;
        result.releases = std::move(read.releases);
        return result;
    }
}

} // namespace musicbrainz
