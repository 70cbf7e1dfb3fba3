#include "cddb/httpConnection.h"

#include "cddb/lineReader.h"
#include "core/report.h"
#include "core/strings.h"
#include "core/version.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kLineSize = 512;
// A server can send header lines, blank lines or interim responses for ever;
// past these counts the response is taken as broken rather than waited for.
constexpr int kMaxHeaderLines = 128;
constexpr int kMaxInterimResponses = 16;
constexpr int kMaxBlankLines = 16;

struct UrlParts {
    std::string host;
    int port = 80;
};

// A host part that can neither end the request line nor a header: no
// blanks, no control characters.
bool isCleanHost(const std::string &host)
{
    for (const unsigned char c : host)
        if (c <= ' ' || c == 0x7F)
            return false;
    return true;
}

// "http://host[:port]..." as read with "http://%511[^/]": the host part up
// to the first "/", cut at ":" before the port's leading digits. Nothing for
// a URL without the prefix, an empty or unclean host, or a port that is no
// TCP port (a cut port would reach another service of the host).
std::optional<UrlParts> parseUrl(const char *url)
{
    char hostPart[512] = {};
    if (!url || std::sscanf(url, "http://%511[^/]", hostPart) != 1)
        return std::nullopt;
    UrlParts parts;
    if (char *colon = std::strchr(hostPart, ':')) {
        *colon = '\0';
        long port = 0;
        for (const char *digit = colon + 1; *digit >= '0' && *digit <= '9' && port <= 65535; ++digit)
            port = port * 10 + (*digit - '0');
        if (port < 1 || port > 65535)
            return std::nullopt;
        parts.port = int(port);
    }
    parts.host = hostPart;
    if (parts.host.empty() || !isCleanHost(parts.host))
        return std::nullopt;
    return parts;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// True when text could end the request line or a header line early.
bool breaksLine(const char *text)
{
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
        if (*c < ' ' || *c == 0x7F)
            return true;
    return false;
}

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

} // namespace

std::size_t urlEncode(const char *text, char *destination, std::size_t room)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    if (!destination)
        return 0;
    std::size_t pos = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text ? text : ""); *c; ++c) {
        if (pos + 1 >= room) {
            if (room > 0)
                destination[pos] = '\0';
            return 0;
        }
        if (*c == ' ') {
            destination[pos++] = '+';
        } else if (isEscaped(*c)) {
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

int HttpConnection::open(const char *serverUrl, const char *proxyUrl)
{
    const std::optional<UrlParts> server = parseUrl(serverUrl);
    if (!server) {
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Invalid URL: %1")
                      .arg(report::text(serverUrl ? serverUrl : "")));
        return 0;
    }
    host = server->host;
    port = server->port;
    if (proxyUrl && *proxyUrl) {
        viaProxy = 1;
        const std::optional<UrlParts> proxy = parseUrl(proxyUrl);
        if (!proxy) {
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Invalid Proxy URL: %1")
                          .arg(report::text(proxyUrl)));
            return 0;
        }
        peerHost_ = proxy->host;
        peerPort_ = proxy->port;
    } else {
        viaProxy = 0;
        peerHost_ = host;
        peerPort_ = port;
    }
    reopen_ = false;
    answered_ = false;
    return connect(peerHost_.c_str(), peerPort_);
}

std::string HttpConnection::hostHeader() const
{
    return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string HttpConnection::buildTarget(const char *path) const
{
    // A proxy needs the absolute URL. The target is not cut to a buffer: a
    // cut target would ask for another resource.
    if (viaProxy)
        return "http://" + host + ":" + std::to_string(port) + path;
    return path;
}

int HttpConnection::sendRequest(const char *method, const char *target, int mode, const char *hostValue,
                                const char *userAgent)
{
    statusCode = versionMajor = versionMinor = bodyRemaining = contentLength = 0;
    connectionClose = chunked = false;
    proxyAuthenticate.reset();
    wwwAuthenticate.reset();
    location.reset();
    retryAfter.reset();

    // Nothing that comes from a server entry may end a line of the request
    // and start another one of its own.
    if (breaksLine(method) || breaksLine(target) || (hostValue && breaksLine(hostValue)) ||
        (userAgent && breaksLine(userAgent))) {
        showError(
            QCoreApplication::translate("HttpConnection", "HTTP Error: Invalid URL: %1").arg(report::text(target)));
        return 0;
    }

    // Lines end in CR LF as HTTP/1.1 asks; servers and proxies may refuse a
    // bare line feed.
    std::string request = std::string(method) + " " + target + " HTTP/1.1\r\n";
    if (mode == kKeepAlive)
        request += "Connection: Keep-Alive\r\n";
    else if (mode == kClose)
        request += "Connection: close\r\n";
    if (hostValue)
        request += std::string("Host: ") + hostValue + "\r\n";
    if (userAgent)
        request += std::string("User-Agent: ") + userAgent + "\r\n";
    request += "\r\n";
    return send(request.data(), request.size()) >= 1 ? 1 : 0;
}

// HTTP/1.1 200 OK
int HttpConnection::get(int mode, const char *path)
{
    const std::string target = buildTarget(path);
    // A connection the other side has given up is not used again, nor one
    // with the rest of the last body still on it.
    if (!peerHost_.empty() && (reopen_ || bodyRemaining != 0 || peerClosed())) {
        reopen_ = false;
        answered_ = false;
        if (!connect(peerHost_.c_str(), peerPort_))
            return -1;
    }
    // A kept connection the other side closes just as the request goes out
    // (a server or proxy ending idle connections) has answered nothing: the
    // request is made once more on a new connection, as a GET may be.
    bool mayRetry = answered_;
    if (!sendRequest("GET", target.c_str(), mode, hostHeader().c_str(), version::userAgent().c_str()))
        return -1;

    for (int interim = 0; interim <= kMaxInterimResponses; ++interim) {
        char line[kLineSize];
        int blanks = 0;
        do {
            if (!readLine(line, sizeof line))
                return -1;
        } while (isLineEnd(line[0]) && ++blanks <= kMaxBlankLines);
        if (!connected && line[0] == '\0' && mayRetry && !peerHost_.empty()) {
            mayRetry = false;
            answered_ = false;
            if (!connect(peerHost_.c_str(), peerPort_) ||
                !sendRequest("GET", target.c_str(), mode, hostHeader().c_str(), version::userAgent().c_str()))
                return -1;
            --interim;
            continue;
        }
        if (!connected && line[0] == '\0') {
            // The server closed the connection instead of answering.
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Unknown error."));
            return -1;
        }
        answered_ = true;
        mayRetry = false;

        statusCode = versionMajor = versionMinor = bodyRemaining = contentLength = 0;
        connectionClose = keepAlive = chunked = false;
        char reason[kLineSize] = {};
        std::sscanf(line, "HTTP/%d.%d %d %511[^\r\n]\r\n", &versionMajor, &versionMinor, &statusCode, reason);

        lengthGiven_ = false;
        readHeaders();
        // HTTP/1.0 keeps a connection only when it says so; without a length
        // its body runs until the server closes.
        const bool closes = connectionClose || (versionMajor == 1 && versionMinor == 0 && !keepAlive);
        if (chunked)
            bodyRemaining = -1;
        else if (lengthGiven_)
            bodyRemaining = contentLength;
        else if (closes)
            bodyRemaining = -1;
        else
            bodyRemaining = 0;
        reopen_ = closes;

        if (statusCode / 100 == 1 && statusCode >= 100)
            continue;
        handleStatus(reason);
        return statusCode;
    }
    showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Unknown error."));
    return -1;
}

void HttpConnection::handleStatus(const char *reason)
{
    const int detail = statusCode % 100;
    if (statusCode < 100 || statusCode > 599) {
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Unknown error."));
        return;
    }
    switch (statusCode / 100) {
    case 2:
        if (detail == 2 || detail == 4)
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1").arg(report::text(reason)));
        if (detail == 4)
            bodyRemaining = 0;
        break;
    case 3:
        if (detail == 4) {
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1").arg(report::text(reason)));
            bodyRemaining = 0;
        } else if (location) {
            showError((detail == 5 ? QCoreApplication::translate("HttpConnection", "HTTP Error: Retry with proxy at %1")
                                   : QCoreApplication::translate("HttpConnection", "HTTP Error: Retry at %1"))
                          .arg(report::text(*location)));
        }
        break;
    case 4:
        if (detail == 1) {
            if (wwwAuthenticate)
                showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Challenge is %1")
                              .arg(report::text(wwwAuthenticate->c_str())));
        } else if (detail == 7) {
            if (proxyAuthenticate)
                showError(QCoreApplication::translate("HttpConnection", "HTTP Error: Proxy challenge is %1")
                              .arg(report::text(proxyAuthenticate->c_str())));
        } else {
            showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1").arg(report::text(reason)));
        }
        break;
    default: // 5xx
        showError(QCoreApplication::translate("HttpConnection", "HTTP Error: %1").arg(report::text(reason)));
        break;
    }
}

// Content-Length: 37
// Transfer-Encoding: chunked
// Connection: close
int HttpConnection::readHeaders()
{
    int result = 0;
    char name[80] = {};
    char value[kLineSize] = {};
    for (int count = 0; count < kMaxHeaderLines; ++count) {
        char line[kLineSize];
        if (!readLine(line, sizeof line) || line[0] == '\0' || isLineEnd(line[0]))
            break;
        // Parts a line does not give keep the previous line's contents.
        std::sscanf(line, "%79[^:]: %511[^\r\n]\r\n", name, value);
        std::string text = value;
        trimAndUnquote(text);
        std::snprintf(value, sizeof value, "%s", text.c_str());

        if (!strcasecmp(name, "Connection")) {
            if (!strcasecmp(value, "close")) {
                result = 1;
                connectionClose = true;
            } else if (!strcasecmp(value, "keep-alive")) {
                keepAlive = true;
            }
        } else if (!strcasecmp(name, "Transfer-Encoding")) {
            if (!strcasecmp(value, "chunked")) {
                result = 1;
                chunked = true;
            }
        } else if (!strcasecmp(name, "Proxy-Authenticate")) {
            proxyAuthenticate = value;
        } else if (!strcasecmp(name, "WWW-Authenticate")) {
            wwwAuthenticate = value;
        } else if (!strcasecmp(name, "Location")) {
            location = value;
        } else if (!strcasecmp(name, "Retry-After")) {
            retryAfter = value;
        } else if (!strcasecmp(name, "Content-Length")) {
            result = 1;
            lengthGiven_ = true;
            // A length that is no count of bytes announces no body.
            errno = 0;
            char *end = nullptr;
            const long length = std::strtol(value, &end, 10);
            contentLength = end == value || length < 0 ? 0 : length > INT_MAX || errno ? INT_MAX : int(length);
        }
    }
    return result;
}

// 1a;name=value
// Reads a chunk-size line into bodyRemaining; at the last chunk (size 0) the
// trailer up to its empty line too. 1, or 0 when no size line came.
int HttpConnection::readChunkSize()
{
    char line[kLineSize];
    if (!readLine(line, sizeof line))
        return 0;
    unsigned size = 0;
    if (std::sscanf(line, "%x%*[^\r\n]\r\n", &size) < 1 || size > unsigned(INT_MAX))
        return 0;
    bodyRemaining = int(size);
    if (size == 0)
        readHeaders();
    return 1;
}

int HttpConnection::readBody(char *buffer, std::size_t size)
{
    if (bodyRemaining == -1 && chunked && !readChunkSize())
        return -1;
    if (bodyRemaining == 0)
        return 0;
    std::size_t ask = size;
    if (bodyRemaining > 0 && std::size_t(bodyRemaining) < size)
        ask = std::size_t(bodyRemaining);
    const int received = receive(buffer, ask);
    if (received > 0) {
        // An until-close body keeps counting below -1, without wrapping.
        bodyRemaining = bodyRemaining < 0 && bodyRemaining < INT_MIN + received ? INT_MIN : bodyRemaining - received;
        if (bodyRemaining == 0 && chunked) {
            char line[kLineSize];
            if (!readLine(line, sizeof line) || !readChunkSize())
                return -1;
        }
    }
    return received;
}

char *HttpConnection::readBodyLine(char *buffer, std::size_t size)
{
    if (size == 0)
        return buffer;
    return readLineBytes(buffer, size, [this](char *byte) { return readBody(byte, 1); });
}

// cddb query c016602 2 150 14295 358\n becomes
// /path?cmd=cddb+query+c016602+2+150+14295+358&hello=u+h+QUENDRIL+1.10&proto=4
int HttpConnection::sendCommand(const CddbConnection &conversation, const char *command, std::size_t length)
{
    char *url = requestUrl_.data();
    if (url[0] == '\0') {
        const std::string start = cleanPath(conversation.scriptPath) + "?cmd=";
        std::snprintf(url, kRequestUrlSize, "%s", start.c_str());
    }
    std::string text(command, length);
    if (text.empty() || text.back() != '\n') {
        appendEncoded(url, kRequestUrlSize, text.c_str());
        return int(length);
    }
    text.pop_back();
    appendEncoded(url, kRequestUrlSize, text.c_str());
    append(url, kRequestUrlSize, "&hello=");
    const std::string hello =
        conversation.helloUser + " " + conversation.helloHost + " " + version::kName + " " + version::kNumber;
    appendEncoded(url, kRequestUrlSize, hello.c_str());
    append(url, kRequestUrlSize, ("&proto=" + std::to_string(conversation.protocolLevel)).c_str());

    const int status = get(kKeepAlive, url);
    url[0] = '\0';
    return status == 200 ? int(length) : -1;
}

std::unique_ptr<CddbHttpTransport> openHttpTransport(const CddbConnection &owner, const char *serverUrl,
                                                     const char *proxyUrl)
{
    auto http = std::make_unique<HttpConnection>();
    http->followCancel(owner);
    http->stepTimeout = owner.stepTimeout;
    http->trace = owner.trace;
    http->open(serverUrl, proxyUrl);
    return http;
}
