/*
 * Runs one HTTP GET at a time through Qt Network and holds the caller in a local event loop until
 * the outcome is settled. get() checks for a cancel, sets the proxy, builds the request and then
 * lets the reply's signals, a deadline and the cancel checks race; the first call of its end()
 * decides, and the code after the loop turns that into status, headers and error text. cancel()
 * sets a flag and makes an eventfd readable; neither is taken back, so a cancelled client answers
 * each later get() with Cancelled.
 */
#include "net/httpClient.h"

#include "core/version.h"
#include "net/trace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCancelPoll(20);
// What Qt Network holds of an answer before the client has taken it.
constexpr qint64 kReadBuffer = 64 * 1024;

// Leans on the numeric order of Qt's error enum: the proxy errors start at
// ProxyConnectionRefusedError (101) and end below ContentAccessDenied (201).
bool isProxyError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ProxyConnectionRefusedError && error < QNetworkReply::ContentAccessDenied;
}

void traceText(const QByteArray &text)
{
    writeTrace(text.constData(), std::size_t(text.size()));
}

// Rebuilds the request as text from what was set on it, so headers that Qt adds while sending are
// not in the trace.
QByteArray requestTrace(const QNetworkRequest &request, const QNetworkProxy &proxy)
{
    const QUrl url = request.url();
    // A proxy is asked for the whole URL, a server for its path and query.
    QByteArray text = "GET " +
                      (proxy.type() == QNetworkProxy::HttpProxy && url.scheme() == QLatin1String("http")
                           ? url.toEncoded()
                           : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)) +
                      " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    // The User-Agent is in this list too: setHeader also stores its value in raw form.
    for (const QByteArray &name : request.rawHeaderList())
        text += name + ": " + request.rawHeader(name) + "\r\n";
    return text + "\r\n";
}

} // namespace

QByteArray userAgent(const QString &email, const QString &version)
{
    // The filtered contact is what decides at the end: an address of nothing but spaces or control
    // characters counts as no address.
    QString contact;
    for (const QChar c : email.trimmed())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            contact += c;
    QByteArray product = QByteArray(version::kName) + "/";
    product += version.isEmpty() ? QByteArray(version::kNumber) : version.toUtf8();
    return contact.isEmpty() ? product : product + " ( " + contact.toUtf8() + " )";
}

std::optional<QNetworkProxy> proxyOf(const QString &proxyUrl)
{
    // Strict mode makes bad text an invalid URL instead of having Qt repair it. "proxy:8080" does
    // parse, but with "proxy" as its scheme, so the next test turns it down.
    const QUrl url(proxyUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("http") || url.host().isEmpty() ||
        url.port(80) < 1)
        return std::nullopt;
    // Only the host: a path or a query would mean the text is no proxy.
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return std::nullopt;
    if (url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // The cast cannot cut the port: a valid QUrl has none above 65535, and 0 was refused above.
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)));
    // A password without a user name is ignored.
    if (!url.userName().isEmpty()) {
        proxy.setUser(url.userName());
        proxy.setPassword(url.password());
    }
    return proxy;
}

// Uses the larger unit just for exact multiples, so no size is rounded: 4194304 gives "4 MiB",
// 1572864 gives "1536 KiB", and 1500 stays "1500 bytes".
QString sizeText(std::int64_t bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QByteArray Reply::header(const QByteArray &name) const
{
    QByteArray value;
    // The loop runs on after a match, so a repeated header leaves its last value here.
    for (const auto &[key, given] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            value = given;
    return value;
}

// The descriptor is -1 when eventfd fails; cancel() and the destructor test for that before they
// use it.
HttpClient::HttpClient()
    : manager_(std::make_unique<QNetworkAccessManager>()), cancelFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Nothing of the user's environment (http_proxy) decides where a
    // request goes: the proxy setting of the request does.
    manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

HttpClient::~HttpClient()
{
    manager_.reset();
    if (cancelFd_ >= 0)
        ::close(cancelFd_);
}

// The flag is stored before the write, so a loop woken by the descriptor already finds cancelled()
// true. The counter is not read anywhere here and stays readable, so a cancel that comes just
// before a wait still ends it.
void HttpClient::cancel()
{
    cancelled_.store(true);
    if (cancelFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancelFd_, &one, sizeof one);
    }
}

bool HttpClient::cancelled() const
{
    return cancelled_.load();
}

Reply HttpClient::get(const Request &asked)
{
    // A new Reply starts as Failed, so the return for a bad proxy text sets just the error, while
    // a cancel has to set its outcome.
    Reply result;
    result.url = asked.url;
    const auto wasCancelled = [&] { return cancelled() || (asked.cancelled && asked.cancelled()); };
    if (wasCancelled()) {
        result.outcome = Reply::Outcome::Cancelled;
        return result;
    }
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!asked.proxyUrl.trimmed().isEmpty()) {
        const std::optional<QNetworkProxy> given = proxyOf(asked.proxyUrl);
        if (!given) {
            result.error = QCoreApplication::translate("HttpClient", "Invalid Proxy URL: %1").arg(asked.proxyUrl);
            return result;
        }
        proxy = *given;
    }
    // Set for each request, also when there is no proxy: the manager is shared, and the proxy of
    // the request before would otherwise still apply.
    manager_->setProxy(proxy);

    QNetworkRequest request(asked.url);
    // Comes before the caller's headers, so a User-Agent among those replaces this one.
    request.setHeader(QNetworkRequest::UserAgentHeader, asked.userAgent);
    for (const auto &[name, value] : asked.headers)
        request.setRawHeader(name, value);
    if (asked.sslConfiguration)
        request.setSslConfiguration(*asked.sslConfiguration);
    if (asked.redirects > 0) {
        // This policy refuses a redirect from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(asked.redirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    // Plain HTTP/1.1 on every connection, as the servers and proxies of the
    // field all speak it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Written before sending, so the trace shows the request even when no connection is made.
    // Redirected requests get no entry of their own.
    if (asked.trace)
        traceText(requestTrace(request, proxy));

    // Declared before the loop and so destroyed after it: by then the connections bound to the
    // loop are gone, and no signal of the reply can reach lambdas whose captured locals have
    // ended.
    const std::unique_ptr<QNetworkReply> reply(manager_->get(request));
    // With a full buffer Qt stops reading from the connection, so a large body cannot pile up in
    // memory before drain counts it.
    reply->setReadBufferSize(kReadBuffer);
    // A negative limit counts as 0, where an empty body is still an answer and a single byte is
    // too large.
    const std::int64_t limit = std::max<std::int64_t>(asked.limit, 0);

    QEventLoop loop;
    bool done = false;
    bool tracedHead = false;
    // The first outcome stands. The abort calls below make the reply emit finished, and its
    // end(Answered) must not replace TooLarge or TimedOut.
    auto end = [&](Reply::Outcome outcome) {
        if (done)
            return;
        done = true;
        result.outcome = outcome;
        loop.quit();
    };
    // Called on new metadata and again by drain, so the head is traced before the body whichever
    // signal comes first, and once only.
    auto traceHead = [&] {
        if (!asked.trace || tracedHead)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        tracedHead = true;
        QByteArray head =
            "HTTP " + QByteArray::number(status.toInt()) + " " +
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
        for (const auto &[name, value] : reply->rawHeaderPairs())
            head += name + ": " + value + "\r\n";
        traceText(head + "\r\n");
    };
    // The body is taken as it comes, never past the limit.
    auto drain = [&] {
        // After a timeout, a cancel or an overrun the body stays as it is, even when an abort
        // emits finished and calls drain again.
        if (done && result.outcome != Reply::Outcome::Answered)
            return;
        traceHead();
        while (reply->bytesAvailable() > 0) {
            // One byte more than fits is asked for, to tell a full body from one too large. With
            // limit 10 and 7 bytes held, room is 3 and up to 4 are read: 3 fit exactly, while 4
            // keep the first 3 and end as TooLarge.
            const qint64 room = limit - result.body.size();
            const QByteArray piece = reply->read(std::min<qint64>(reply->bytesAvailable(), room + 1));
            if (piece.isEmpty())
                break;
            if (asked.trace)
                traceText(piece.left(room));
            if (piece.size() > room) {
                result.body += piece.left(room);
                // Ended first: the abort finishes the reply at once.
                end(Reply::Outcome::TooLarge);
                reply->abort();
                return;
            }
            result.body += piece;
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, traceHead);
    QObject::connect(reply.get(), &QIODevice::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        // Bytes may still be buffered when the reply finishes, so they are taken before the
        // outcome is set. If they pass the limit, TooLarge is set first and stands.
        drain();
        end(Reply::Outcome::Answered);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(Reply::Outcome::TimedOut); });
    // Started once and not restarted by data, so a server that sends slowly but steadily is cut
    // off too.
    deadline.start(asked.timeout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (wasCancelled())
            end(Reply::Outcome::Cancelled);
    });
    if (asked.cancelled)
        poll.start(kCancelPoll);
    std::unique_ptr<QSocketNotifier> own;
    std::unique_ptr<QSocketNotifier> owner;
    auto watch = [&](int fd, std::unique_ptr<QSocketNotifier> &notifier) {
        if (fd < 0)
            return;
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
            if (wasCancelled() || fd == cancelFd_)
                end(Reply::Outcome::Cancelled);
        });
    };
    watch(cancelFd_, own);
    watch(asked.cancelDescriptor, owner);
    // A reply may be finished before the loop starts; its signal could be past and the loop would
    // then run until the deadline, so its data is taken directly.
    if (!reply->isFinished() && !wasCancelled())
        loop.exec();
    else if (reply->isFinished()) {
        drain();
        end(Reply::Outcome::Answered);
    } else {
        end(Reply::Outcome::Cancelled);
    }
    own.reset();
    owner.reset();

    // Filled for each outcome, so a TooLarge reply still has its status and headers. Status 0
    // means that no status line came.
    result.url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    result.headers = reply->rawHeaderPairs();
    // Cancelled gets no error text. The seconds are rounded up: 30000 ms gives 30, and 1500 ms
    // gives 2.
    if (result.outcome != Reply::Outcome::Answered) {
        reply->abort();
        if (result.outcome == Reply::Outcome::TooLarge)
            result.error = QCoreApplication::translate("HttpClient", "The answer of %1 is larger than %2.")
                               .arg(asked.url.host(), sizeText(limit));
        else if (result.outcome == Reply::Outcome::TimedOut)
            result.error = QCoreApplication::translate("HttpClient", "No answer from %1 within %2 s")
                               .arg(asked.url.host())
                               .arg((asked.timeout.count() + 999) / 1000);
        // Names the host first asked for, even if a redirect had led elsewhere.
        result.failedHost = asked.url.host();
        result.failedPort = asked.url.port(asked.url.scheme() == QLatin1String("https") ? 443 : 80);
        return result;
    }
    // A status with a network error after it (too many redirects, the
    // connection lost inside the body) is no whole answer either.
    const bool networkFailure =
        reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    // Qt also reports HTTP errors as network errors, but from ContentAccessDenied upwards. A 404
    // therefore remains Answered, and the caller judges it by its status.
    if (result.status == 0 || networkFailure) {
        result.outcome = Reply::Outcome::Failed;
        result.networkError = int(reply->error());
        result.error = reply->errorString();
        // Through a proxy every connection goes to the proxy: what fails
        // to connect is the proxy.
        const bool connecting = reply->error() == QNetworkReply::ConnectionRefusedError ||
                                reply->error() == QNetworkReply::HostNotFoundError;
        if (isProxyError(reply->error()) || (connecting && proxy.type() == QNetworkProxy::HttpProxy)) {
            result.failedHost = proxy.hostName();
            result.failedPort = proxy.port();
        } else {
            // The URL the reply had reached, which after redirects may be another host than the
            // one asked for.
            result.failedHost = reply->url().host();
            result.failedPort = reply->url().port(reply->url().scheme() == QLatin1String("https") ? 443 : 80);
        }
    }
    return result;
}

} // namespace net
