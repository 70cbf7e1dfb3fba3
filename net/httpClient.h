#pragma once

#include "core/cancelToken.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The program's one HTTP client (CDDB over HTTP, MusicBrainz, the binary
// downloads): one proxy setting and parser, one User-Agent, one step timeout,
// one cancel path, answers bounded while they are read, and the --trace copy
// of every exchange.
namespace net {

// How long one request may take from its start, whatever arrives meanwhile.
inline constexpr std::chrono::milliseconds kStepTimeout{30000};

// "QUENDRIL/<version> ( <contact> )", the contact being the e-mail address
// (control characters dropped: it is one header line); without one just
// "QUENDRIL/<version>", as no contact is made up for the user. An empty
// version is the program's own.
QByteArray userAgent(const QString &email = {}, const QString &version = {});

// The proxy of "http://[user:password@]host[:port]" (port 80 unless given);
// none for any other text.
std::optional<QNetworkProxy> proxyOf(const QString &proxyUrl);

struct Request {
    QUrl url;
    // The proxy as the user wrote it; empty for none. A text proxyOf does not
    // read fails the request before anything is sent.
    QString proxyUrl;
    QByteArray userAgent = net::userAgent();
    QList<QPair<QByteArray, QByteArray>> headers; // further request headers
    // The most body bytes taken; a larger body ends the request.
    std::int64_t limit = 1 << 20;
    // Redirects followed (to http or https only); 0: a redirect is the answer.
    int redirects = 0;
    std::chrono::milliseconds timeout = kStepTimeout;
    bool trace = false;
    // Asked every 20 ms while the request waits: true ends it as cancelled.
    std::function<bool()> cancelled;
    // A descriptor that becomes readable on a cancel (an eventfd of the
    // connection this request works for), watched at once; -1 for none.
    int cancelDescriptor = -1;
    // The TLS settings; the system's when none.
    std::optional<QSslConfiguration> sslConfiguration;
};

struct Reply {
    enum class Outcome {
        Answered,  // status, headers and body as the server sent them
        Failed,    // no answer: error says why
        TimedOut,  // no whole answer within the timeout
        Cancelled, // cancelled
        TooLarge,  // the body passed the limit: body holds its first limit bytes
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    QByteArray reason; // the status line's reason phrase
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QUrl url; // where the answer came from, after redirects

    // What went wrong, in words a user reads ("Connection refused", "The
    // answer of host is larger than 4 MiB."); empty when answered.
    QString error;
    // Which failure: the Qt Network code, for callers that word it their way.
    int networkError = 0;
    // The host that failed the request: the server's or the proxy's.
    QString failedHost;
    int failedPort = 0;

    bool answered() const { return outcome == Outcome::Answered; }
    // A header's value (the last of that name, any case); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// "4 MiB", "64 KiB", "300 bytes"
QString sizeText(std::int64_t bytes);

// Runs requests one at a time, blocking the calling thread in a local event
// loop until each is done (the lookup thread's way). Use it on the thread
// that made it; cancel() may come from any thread and ends the request in
// progress at once, and every later one. Kept connections are reused from
// one request to the next.
class HttpClient final : public CancellableConnection {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    Reply get(const Request &request);

    void cancel() override;
    bool cancelled() const;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    int cancelFd_ = -1;
    std::atomic<bool> cancelled_{false};
};

} // namespace net
