/*
 * Carries the CDDB conversation over HTTP: a command becomes the query of one GET request, and the
 * reply's body is handed back line by line. open only checks and stores the server and proxy
 * addresses; the network is first used in sendCommand, which collects the pieces of a command in
 * requestUrl_ until its line feed arrives. The body then waits in body_, and readBodyLine moves
 * position_ through it. state_ holds the connected flag, the error codes and the cancel and
 * timeout settings taken from the owning connection; once connected is 0, sendCommand sends
 * nothing until open succeeds again.
 */
#include "cddb/httpConnection.h"

#include "core/report.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <cstdio>
#include <cstring>

namespace {

// "http://host[:port]" with nothing after the authority but an optional "/":
// the server (or the proxy) to ask. Nothing for a URL without the prefix, an
// empty or unclean host, or a port that is no TCP port.
std::optional<QUrl> serverUrlOf(const char *text)
{
    if (!text || std::strncmp(text, "http://", 7) != 0)
        return std::nullopt;
    // Checked on the raw bytes before QUrl parses them: one blank, tab or line break anywhere
    // refuses the whole URL. Bytes from 0x80 up pass and are read as UTF-8.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
        if (*c <= ' ' || *c == 0x7F)
            return std::nullopt;
    const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port(80) < 1 || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    return url;
}

// Among these are the characters with a meaning of their own in a query: a bare "&" or "=" would
// split a value, "%" would start an escape and "+" would be read as a blank.
constexpr const char *kEscaped = "!\"#$%&'(),:;<=>?{\\}~+";

bool isEscaped(unsigned char c)
{
    return c < ' ' || c == 0x7F || (c != '\0' && std::strchr(kEscaped, c) != nullptr);
}

// The script path as it may stand in a request line: blanks and control
// characters escaped, everything else as the user wrote it.
std::string cleanPath(const std::string &path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string clean;
    for (const unsigned char c : path) {
        // A bare blank would end the target in the request line; "/my path" becomes "/my%20path".
        // "%" is left alone, so a path the user already escaped is not escaped twice.
        if (c <= ' ' || c == 0x7F) {
            clean += '%';
            clean += hex[c >> 4];
            clean += hex[c & 0xF];
        } else {
            clean += char(c);
        }
    }
    return clean;
}

// Adds text as it stands, cut to the room left; buffer must already be terminated, since its
// length is measured first.
void append(char *buffer, std::size_t size, const char *text)
{
    const std::size_t used = std::strlen(buffer);
    if (used + 1 < size)
        std::snprintf(buffer + used, size - used, "%s", text);
}

// URL-encodes text onto the end of buffer with the room left.
void appendEncoded(char *buffer, std::size_t size, const char *text)
{
    const std::size_t used = std::strlen(buffer);
    urlEncode(text, buffer + used, size - used);
}

QString hostAndPort(const QString &host, int port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

} // namespace

// Returns the number of characters written without the terminator, or 0 when the text did not fit;
// what did fit stays in destination, terminated. An empty text and a null destination give 0 as
// well. "a b&c" becomes "a+b%26c" and returns 7, for which a room of 8 is enough.
std::size_t urlEncode(const char *text, char *destination, std::size_t room)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    if (!destination)
        return 0;
    std::size_t pos = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text ? text : ""); *c; ++c) {
        // One byte is kept for the terminator. With a room of 0 not even that may be written.
        if (pos + 1 >= room) {
            if (room > 0)
                destination[pos] = '\0';
            return 0;
        }
        if (*c == ' ') {
            destination[pos++] = '+';
        } else if (isEscaped(*c)) {
            // An escape goes in whole or not at all, so a cut text never ends in half of one.
            if (pos + 4 >= room) {
                destination[pos] = '\0';
                return 0;
            }
            destination[pos++] = '%';
            destination[pos++] = hex[*c >> 4];
            destination[pos++] = hex[*c & 0xF];
        } else {
            destination[pos++] = char(*c);
        }
    }
    if (room > 0)
        destination[pos] = '\0';
    return pos;
}

// Keeps the line feed and takes at most size - 1 bytes; a longer line goes on in the next call.
// With size 4, "abcdef\n" comes out as "abc", "def" and "\n". At the end of the body the result is
// an empty string, not null.
char *bodyLine(const QByteArray &body, qsizetype &position, char *buffer, std::size_t size)
{
    if (size == 0)
        return buffer;
    std::size_t stored = 0;
    while (stored + 1 < size && position < body.size()) {
        const char c = body[position++];
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    return buffer;
}

HttpConnection::HttpConnection() = default;

// Takes over the timeout and trace as the owner has them now, so it has to run before the first
// sendCommand and again if they change.
void HttpConnection::follow(const TcpConnection &owner)
{
    state_.followCancel(owner);
    state_.stepTimeout = owner.stepTimeout;
    state_.trace = owner.trace;
}

int HttpConnection::open(const char *serverUrl, const char *proxyUrl)
{
    // Cleared before the checks, so that each early return leaves a connection on which
    // sendCommand refuses to send.
    state_.connected = 0;
    const std::optional<QUrl> server = serverUrlOf(serverUrl);
    if (!server) {
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Invalid URL: %1")
                      .arg(report::text(serverUrl ? serverUrl : "")));
        return 0;
    }
    host = server->host().toStdString();
    port = server->port(80);
    viaProxy = 0;
    proxyUrl_.clear();
    if (proxyUrl && *proxyUrl) {
        // The proxy has to pass the same form check as a server and also be accepted by
        // net::proxyOf. A null or empty proxy URL means a direct connection and is no error.
        if (!serverUrlOf(proxyUrl) || !net::proxyOf(QString::fromUtf8(proxyUrl))) {
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Invalid Proxy URL: %1")
                          .arg(report::text(proxyUrl)));
            return 0;
        }
        viaProxy = 1;
        proxyUrl_ = QString::fromUtf8(proxyUrl);
    }
    state_.connected = 1;
    return 1;
}

// Called for a status other than 200. The hundreds choose the group and the last two digits the
// case: 407 gives group 4, detail 7. Some statuses show nothing, such as 201, a 301 without
// Location or a 401 without a challenge.
void HttpConnection::reportStatus(const net::Reply &reply) const
{
    const int status = reply.status;
    const int detail = status % 100;
    const QString reason = report::text(reply.reason.constData());
    const QByteArray location = reply.header("Location");
    // Each text names the server that answered so.
    const QString server = hostAndPort(report::text(host.c_str()), port);
    if (status < 100 || status > 599) {
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Unknown error from %1.").arg(server));
        return;
    }
    switch (status / 100) {
    case 2:
        if (detail == 2 || detail == 4)
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1 (%2)").arg(reason, server));
        break;
    case 3:
        if (detail == 4)
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1 (%2)").arg(reason, server));
        else if (!location.isEmpty())
            showError((detail == 5 ? QCoreApplication::translate("HttpConnection", "HTTP Error: Retry with proxy at %1 (%2)")
                                   : QCoreApplication::translate("HttpConnection", "HTTP Error: Retry at %1 (%2)"))
                          .arg(report::text(location.trimmed().constData()), server));
        break;
    case 4:
        if (detail == 1) {
            const QByteArray challenge = reply.header("WWW-Authenticate");
            if (!challenge.isEmpty())
                showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Challenge is %1 (%2)")
                              .arg(report::text(challenge.constData()), server));
        } else if (detail == 7) {
            const QByteArray challenge = reply.header("Proxy-Authenticate");
            if (!challenge.isEmpty())
                showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Proxy challenge is %1 (%2)")
                              .arg(report::text(challenge.constData()), server));
        } else {
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1 (%2)").arg(reason, server));
        }
        break;
    // A 1xx status passes the range check above and ends up here too.
    default: // 5xx
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1 (%2)").arg(reason, server));
        break;
    }
}

// Translates the network error into the socket and resolver codes kept in state_, and shows the
// message that fits.
void HttpConnection::reportFailure(const net::Reply &reply)
{
    state_.connected = 0;
    // The address comes from the reply rather than from host and port, because proxy errors share
    // these branches.
    const QString where = hostAndPort(reply.failedHost, reply.failedPort);
    switch (QNetworkReply::NetworkError(reply.networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        state_.socketError = kSocketRefused;
        showError(QCoreApplication::translate("TcpConnection", "Socket Error: %1 by %2.")
                      .arg(QCoreApplication::translate("TcpConnection", socketErrorText(kSocketRefused)), where));
        return;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        state_.resolverError = kResolverHostNotFound;
        showError(QCoreApplication::translate("TcpConnection", "TCP/IP Error: %1 for %2.")
                      .arg(QCoreApplication::translate("TcpConnection", resolverErrorText(kResolverHostNotFound)),
                           report::text(reply.failedHost.toUtf8().constData())));
        return;
    // No message here, as for the TimedOut outcome in sendCommand; timedOut tells the caller
    // instead.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        state_.socketError = kSocketTimedOut;
        state_.timedOut = 1;
        return;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError:
        // The server or proxy closed the connection instead of answering,
        // or answered no HTTP.
        state_.socketError = kSocketSystemError;
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Unknown error from %1.").arg(where));
        return;
    default:
        state_.socketError = kSocketSystemError;
        showError(QCoreApplication::translate("TcpConnection", "Socket Error: %1 when connecting to %2.")
                      .arg(report::text(reply.error.toUtf8().constData()), where));
        return;
    }
}

// cddb query c016602 2 150 14295 358\n becomes
// /path?cmd=cddb+query+c016602+2+150+14295+358&hello=u+h+QUENDRIL+1.11&proto=4
int HttpConnection::sendCommand(const CddbConnection &conversation, const char *command, std::size_t length)
{
    char *url = requestUrl_.data();
    // An empty buffer marks the start of a command, so the path and "?cmd=" go in once and later
    // pieces are added behind them.
    if (url[0] == '\0') {
        const std::string start = cleanPath(conversation.scriptPath) + "?cmd=";
        std::snprintf(url, kRequestUrlSize, "%s", start.c_str());
    }
    std::string text(command, length);
    // Without a closing line feed this is only a piece of a command: it is stored and counted as
    // sent, but no request goes out yet.
    if (text.empty() || text.back() != '\n') {
        appendEncoded(url, kRequestUrlSize, text.c_str());
        return int(length);
    }
    // The line feed only marks the end; left in, it would be encoded as %0A into the command.
    text.pop_back();
    appendEncoded(url, kRequestUrlSize, text.c_str());
    // The separators go in unencoded through append, the values through appendEncoded, which turns
    // the blanks between the four parts of hello into "+".
    append(url, kRequestUrlSize, "&hello=");
    const std::string hello =
        conversation.helloUser + " " + conversation.helloHost + " " + version::kName + " " + version::kNumber;
    appendEncoded(url, kRequestUrlSize, hello.c_str());
    append(url, kRequestUrlSize, ("&proto=" + std::to_string(conversation.protocolLevel)).c_str());
    const std::string target = url;
    // Emptied before anything can fail, so the next command starts a new URL whatever becomes of
    // this one.
    url[0] = '\0';

    // The old reply is dropped before the first return below; otherwise a failed command would
    // leave the previous answer to be read as its own.
    body_.clear();
    position_ = 0;
    cut_ = false;
    statusCode = 0;
    state_.socketError = 0;
    state_.resolverError = 0;
    state_.timedOut = 0;
    if (!state_.connected)
        return -1;
    if (state_.cancelled()) {
        state_.socketError = kSocketInterrupted;
        state_.connected = 0;
        return -1;
    }

    net::Request request;
    const QByteArray authority = QByteArray::fromStdString(host) + ":" + QByteArray::number(port);
    // Tolerant parsing, because cleanPath and urlEncode let bytes from 0x80 up through unescaped.
    request.url = QUrl::fromEncoded("http://" + authority + QByteArray::fromStdString(target), QUrl::TolerantMode);
    request.proxyUrl = proxyUrl_;
    request.limit = kBodyLimit;
    request.timeout = state_.stepTimeout;
    request.trace = state_.trace;
    request.cancelDescriptor = state_.cancelDescriptor();
    request.cancelled = [this] { return state_.cancelled(); };
    const net::Reply reply = client_.get(request);

    switch (reply.outcome) {
    case net::Reply::Outcome::Cancelled:
        state_.socketError = kSocketInterrupted;
        state_.connected = 0;
        return -1;
    case net::Reply::Outcome::TimedOut:
        // Unreported here: the server loop names the server that did not answer.
        state_.socketError = kSocketTimedOut;
        state_.timedOut = 1;
        state_.connected = 0;
        return -1;
    case net::Reply::Outcome::Failed:
        reportFailure(reply);
        return -1;
    case net::Reply::Outcome::TooLarge:
        // The part received is still used: a reader that finds its end within it never notices the
        // limit, and readBodyLine reports it only when the bytes run out.
        cut_ = true;
        break;
    case net::Reply::Outcome::Answered:
        break;
    }
    statusCode = reply.status;
    // The body stays empty, but connected stays 1: the server did answer, so a further command may
    // still be sent.
    if (statusCode != 200) {
        reportStatus(reply);
        return -1;
    }
    body_ = reply.body;
    return int(length);
}

char *HttpConnection::readBodyLine(char *buffer, std::size_t size)
{
    // Clearing cut_ makes the error appear once; later calls get empty lines from bodyLine.
    if (cut_ && position_ >= body_.size()) {
        // The readers' own bounds did not end the reply before the body's.
        cut_ = false;
        state_.socketError = kSocketSystemError;
        state_.connected = 0;
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: The answer of %1 is larger than %2.")
                      .arg(report::text(host.c_str()), net::sizeText(kBodyLimit)));
        return nullptr;
    }
    return bodyLine(body_, position_, buffer, size);
}

// The caller owns the transport and gets one even when open fails; connected is then 0 and
// sendCommand returns -1.
std::unique_ptr<CddbHttpTransport> openHttpTransport(const CddbConnection &owner, const char *serverUrl,
                                                     const char *proxyUrl)
{
    auto http = std::make_unique<HttpConnection>();
    http->follow(owner);
    http->open(serverUrl, proxyUrl);
    return http;
}
