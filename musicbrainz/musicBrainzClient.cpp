/*
 * Runs a disc id lookup over HTTP and returns its outcome as a value. The disc, server and proxy
 * are checked first, so unusable settings fail before any request is sent. Then lookup books a
 * start time with gate_, sends the request, waits for the reply and maps the answer to an outcome,
 * leaving the JSON to readDiscIdAnswer. Its waits all go through runUntil, which blocks the caller
 * but keeps a local event loop running, as the network reply needs one to make progress.
 */
#include "musicbrainz/musicBrainzClient.h"

#include "musicbrainz/releaseReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace musicbrainz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The cancelled callback sends no signal and has to be asked; this is about how long a cancel can
// go unnoticed during a wait.
constexpr milliseconds kCancelPoll(20);

// Adds the common prefix, so callers pass the bare reason.
LookupResult failure(const std::string &detail)
{
    LookupResult result;
    result.outcome = LookupResult::Outcome::Failed;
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

// Deadline is the normal end of a plain wait, but a timeout when a reply is awaited.
enum class WaitEnd { Finished, Deadline, Cancelled };

// Runs a local event loop until reply (when given) has finished, the
// deadline has come or cancelled says so, whichever is first.
WaitEnd runUntil(Clock::time_point deadline, const std::function<bool()> &cancelled, QNetworkReply *reply)
{
    if (cancelled && cancelled())
        return WaitEnd::Cancelled;
    // A finished reply does not emit finished again, so entering the loop for it would wait until
    // the deadline.
    if (reply && reply->isFinished())
        return WaitEnd::Finished;
    if (!reply && Clock::now() >= deadline)
        return WaitEnd::Deadline;
    QEventLoop loop;
    WaitEnd end = WaitEnd::Deadline;
    // Asks for a cancel before looking at the clock, so a cancel wins when both apply.
    auto check = [&] {
        if (cancelled && cancelled()) {
            end = WaitEnd::Cancelled;
            loop.quit();
        } else if (Clock::now() >= deadline) {
            end = WaitEnd::Deadline;
            loop.quit();
        }
    };
    // With loop as the context object, the connection ends when loop is destroyed. The lambda
    // refers to locals of this call, and the reply outlives them: a later abort() emits finished
    // once more.
    if (reply)
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            end = WaitEnd::Finished;
            loop.quit();
        });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(kCancelPoll);
    QTimer last;
    last.setSingleShot(true);
    QObject::connect(&last, &QTimer::timeout, &loop, check);
    // The cast drops fractions of a millisecond, so 1 ms is added: with 999.6 ms left the timer
    // runs 1000 ms and finds the deadline passed. A wait beyond one hour is ended by the poll.
    const auto remaining = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    // The poll sees a deadline too; this timer only makes it exact.
    last.start(std::clamp(remaining, milliseconds(0), milliseconds(std::chrono::hours(1))) + milliseconds(1));
    loop.exec();
    return end;
}

// The web service's own reason, such as {"error": "Invalid toc."}, if the
// body carries one.
std::string serverReason(const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object here, so the value is no string and
    // the reason stays empty.
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QLatin1String("error"));
    return error.isString() ? error.toString().toStdString() : std::string();
}

std::string httpFailure(int status, const QNetworkReply &reply, const QByteArray &body)
{
    // "HTTP 500 Internal Server Error": the status line as the server sent it.
    std::string detail = "HTTP " + std::to_string(status);
    // Can be empty, as HTTP/2 sends no reason phrase; the number then stands alone.
    const QByteArray phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (!phrase.isEmpty())
        detail += " " + phrase.toStdString();
    const std::string reason = serverReason(body);
    if (!reason.empty())
        detail += ": " + reason;
    return detail;
}

} // namespace

LookupResult MusicBrainzClient::lookup(const LookupSettings &settings, const DiscIdentity &disc,
                                       const std::function<bool()> &cancelled)
{
    if (!disc.valid())
        return failure(QCoreApplication::translate("MusicBrainz", "No disc id: %1")
                           .arg(QString::fromStdString(disc.error))
                           .toStdString());
    const QUrl url = discIdLookupUrl(settings.server, disc);
    if (!url.isValid())
        return failure(
            QCoreApplication::translate("MusicBrainz", "Invalid URL: %1").arg(settings.server).toStdString());
    // Set even when no proxy is given, since a manager left at its default would use the
    // application-wide proxy.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!settings.proxyUrl.trimmed().isEmpty()) {
        const std::optional<QNetworkProxy> given = httpProxyOf(settings.proxyUrl);
        if (!given)
            return failure(QCoreApplication::translate("MusicBrainz", "Invalid Proxy URL: %1")
                               .arg(settings.proxyUrl)
                               .toStdString());
        proxy = *given;
    }

    // Declared outside the loop so that it outlives each reply it creates.
    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    QNetworkRequest request(url);
    const QString version = settings.version.isEmpty() ? QCoreApplication::applicationVersion() : settings.version;
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent(version, settings.email));
    request.setRawHeader("Accept", "application/json");
    if (settings.sslConfiguration)
        request.setSslConfiguration(*settings.sslConfiguration);

    // Runs at most twice: only a 503 on attempt 0 continues, and a second 503 ends as an HTTP
    // failure below.
    for (int attempt = 0;; ++attempt) {
        // The retry books a slot as well, so it keeps its distance from other lookups. A slot
        // stays booked if the wait for it is cancelled.
        const Clock::time_point start = gate_.reserve(Clock::now());
        if (runUntil(start, cancelled, nullptr) == WaitEnd::Cancelled)
            return cancelledResult();

        const std::unique_ptr<QNetworkReply> reply(manager.get(request));
        // The timeout starts after the wait for the slot and covers the whole transfer, not just
        // the first byte.
        const WaitEnd end = runUntil(Clock::now() + settings.timeout, cancelled, reply.get());
        if (end != WaitEnd::Finished) {
            reply->abort();
            if (end == WaitEnd::Cancelled)
                return cancelledResult();
            // Rounded up to whole seconds: 1500 ms reads as 2 s.
            return failure(QCoreApplication::translate("MusicBrainz", "No answer from %1 within %2 s")
                               .arg(url.host(), QString::number((settings.timeout.count() + 999) / 1000))
                               .toStdString());
        }

        // Without an HTTP response, such as after a refused connection, the attribute is missing
        // and toInt() gives 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (status == 503 && attempt == 0) {
            const milliseconds delay =
                retryDelay(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc(), settings.longestRetryWait);
            if (runUntil(Clock::now() + delay, cancelled, nullptr) == WaitEnd::Cancelled)
                return cancelledResult();
            continue;
        }
        // An ordinary answer for a disc the server has no match for, so it is not reported as a
        // failure.
        if (status == 404) {
            LookupResult unknown;
            unknown.outcome = LookupResult::Outcome::Unknown;
            return unknown;
        }
        // No status line came, so Qt's own error text is the only reason to give.
        if (status == 0)
            return failure(reply->errorString().toStdString());
        if (status < 200 || status > 299)
            return failure(httpFailure(status, *reply, body));

        ReadResult read = readDiscIdAnswer(body, disc);
        if (!read.ok())
            return failure(read.error);
        LookupResult result;
        // A successful answer can also hold no usable release, which counts as unknown, like a
        // 404.
        result.outcome = read.releases.empty() ? LookupResult::Outcome::Unknown : LookupResult::Outcome::Found;
        result.releases = std::move(read.releases);
        return result;
    }
}

} // namespace musicbrainz
