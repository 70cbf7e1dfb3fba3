/*
 * Builds the address of a disc lookup and works out when a request may go out. retryDelay turns a
 * server's Retry-After into a bounded wait, and RequestGate hands out start times without sleeping
 * itself: the caller reserves a slot, waits for it, sends its request and then calls finished().
 * The mutex guards last_, which holds the latest slot or end of a request.
 */
#include "musicbrainz/lookupRequest.h"

#include <QDateTime>

#include <algorithm>

namespace musicbrainz {

QUrl discIdLookupUrl(const QString &server, const DiscIdentity &disc)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl serverUrl(base, QUrl::StrictMode);
    const QString scheme = serverUrl.scheme().toLower();
    if (!serverUrl.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        serverUrl.host().isEmpty() || serverUrl.hasQuery() || serverUrl.hasFragment() || !disc.valid())
        return {};
    // The id's alphabet (letters, digits, "._-") and the toc's (digits and
    // "+") need no escape; StrictMode keeps the "+" as they are.
    const QString target = base + QStringLiteral("/ws/2/discid/") + QString::fromStdString(disc.discId) +
                           QStringLiteral("?toc=") + QString::fromStdString(disc.toc) +
                           QStringLiteral("&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json");
    return QUrl(target, QUrl::StrictMode);
}

std::chrono::milliseconds retryDelay(const QByteArray &retryAfter, const QDateTime &now,
                                     std::chrono::milliseconds longest)
{
    using std::chrono::milliseconds;
    const QByteArray value = retryAfter.trimmed();
    milliseconds delay = std::chrono::seconds(1);
    bool isNumber = false;
    const qlonglong seconds = value.toLongLong(&isNumber);
    if (isNumber) {
        // Compared before multiplying, so that a huge positive number cannot overflow. With
        // longest at 10 s, 11 gives 11000 ms, cut to 10000 below, while 12 gives longest directly.
        delay = seconds > longest.count() / 1000 + 1 ? longest : milliseconds(seconds * 1000);
    } else if (!value.isEmpty()) {
        // An HTTP date ends in "GMT", which Qt's RFC 2822 reader wants as an offset.
        QString date = QString::fromLatin1(value);
        if (date.endsWith(QLatin1String(" GMT")))
            date.replace(date.size() - 3, 3, QStringLiteral("+0000"));
        const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
        if (when.isValid())
            delay = milliseconds(now.msecsTo(when));
    }
    // A date already past gives a negative wait, which becomes 0 here.
    return std::clamp(delay, milliseconds(0), longest);
}

RequestGate::Clock::time_point RequestGate::reserve(Clock::time_point now)
{
    const std::lock_guard lock(mutex_);
    // Each booking moves last_ on before its request is sent: with an interval of 1 s and no
    // earlier slot, three calls at time 0 get 0, 1 and 2 s.
    Clock::time_point start = now;
    if (last_ && *last_ + interval_ > now)
        start = *last_ + interval_;
    last_ = start;
    return start;
}

void RequestGate::finished(Clock::time_point now)
{
    const std::lock_guard lock(mutex_);
    // Another caller may have booked a later slot meanwhile. Moving last_ back would let the next
    // reserve() come too close to that one.
    if (!last_ || *last_ < now)
        last_ = now;
}

std::shared_ptr<RequestGate> RequestGate::program()
{
    static const std::shared_ptr<RequestGate> gate = std::make_shared<RequestGate>();
    return gate;
}

} // namespace musicbrainz
