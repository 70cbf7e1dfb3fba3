#pragma once

#include "cddb/cddbConnection.h"
#include "cddb/tcpConnection.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// CDDB over HTTP/1.1: every protocol command travels as the query of a GET
// request to the server's CDDB script, and the reply lines come back as the
// response body. One connection per server, kept alive for its commands as
// long as the server (or the proxy) keeps it: when it has closed it, said
// "Connection: close" or answered HTTP/1.0 without keep-alive, the next
// request opens a new one. Redirects and authentication challenges are only
// reported ("HTTP Error: ..."), never followed or answered.
//
// The status line, the headers and the body are read one byte per receive,
// and the body reader never reads past the announced length or the current
// chunk, so the connection always stays at the start of the next response.
class HttpConnection final : public TcpConnection, public CddbHttpTransport {
public:
    // Connection modes of a request; the program always asks for 0.
    static constexpr int kKeepAlive = 0;
    static constexpr int kClose = 1;

    // Reads the server URL ("http://host[:port]/...", port 80 by default)
    // and connects to that server, or to the proxy URL's host when a proxy
    // is given. "HTTP Error: Invalid URL: %s" / "HTTP Error: Invalid Proxy
    // URL: %s" without any connection attempt. 1 when connected.
    int open(const char *serverUrl, const char *proxyUrl);

    // The request target for a path: the path itself, or through a proxy the
    // absolute URL "http://host:port/path" of the CDDB server.
    std::string buildTarget(const char *path) const;

    // Sends "method target HTTP/1.1", the Connection line of the mode and the
    // Host and User-Agent lines when given, then the empty line. Clears the
    // fields of the previous response first. 1 when everything was sent.
    int sendRequest(const char *method, const char *target, int mode, const char *hostValue, const char *userAgent);

    // GET of path (a target built by buildTarget) with Host = host (and
    // ":port" when the port is not 80) and the program's User-Agent, on a
    // new connection when the last one cannot carry it; reads the status
    // line and the headers, sets how the body is delimited and reports a
    // status other than 2xx. The status code, or -1 when the request could
    // not be sent or no line came back.
    int get(int mode, const char *path);

    // Reads header lines up to the empty line and keeps the ones the
    // transport knows. 1 when they told how the body is delimited.
    int readHeaders();

    // Reads up to size bytes of the body: the count read, 0 at its end, -1
    // on failure.
    int readBody(char *buffer, std::size_t size);

    // One line of the body, as TcpConnection::readLine reads one from the
    // socket; nullptr on failure.
    char *readBodyLine(char *buffer, std::size_t size) override;

    std::string host;      // the CDDB server's host (not the proxy's)
    int port = 0;          // the CDDB server's port
    int viaProxy = 0;      // 1 when the socket is connected to a proxy
    int bodyRemaining = 0; // bytes left in the body or chunk; -1 open; below -1 counting an until-close body
    int versionMajor = 0;
    int versionMinor = 0;
    int statusCode = 0; // 0 when the status line did not have the expected form
    bool connectionClose = false;
    bool keepAlive = false; // the response had "Connection: keep-alive"
    bool chunked = false;
    std::optional<std::string> proxyAuthenticate;
    std::optional<std::string> wwwAuthenticate;
    std::optional<std::string> location;
    std::optional<std::string> retryAfter;
    int contentLength = 0; // 0 when absent

    // The conversation's side (CddbHttpTransport).
    TcpConnection &tcp() override { return *this; }
    // The command-to-request step: a text without a final line feed is only
    // collected in the pending request; the one with it sends the whole command as
    // GET script?cmd=...&hello=user+host+QUENDRIL+1.10&proto=level. The
    // length on status 200, else -1.
    int sendCommand(const CddbConnection &conversation, const char *command, std::size_t length) override;

    // The request target assembled from the pieces of the command so far;
    // empty between requests.
    std::string_view pendingRequest() const { return requestUrl_.data(); }

private:
    static constexpr std::size_t kRequestUrlSize = 2048;

    int readChunkSize();
    void handleStatus(const char *reason);
    // The Host header's value: the host, with ":port" unless it is 80.
    std::string hostHeader() const;

    std::string peerHost_; // where the socket goes: the server, or the proxy
    int peerPort_ = 0;
    bool reopen_ = false;      // the last response ends the connection's use
    bool lengthGiven_ = false; // the response had a Content-Length
    bool answered_ = false;    // a response has come on this connection

    std::array<char, kRequestUrlSize> requestUrl_{};
};

// URL-encodes text into destination, which has room bytes: a blank becomes
// "+", the characters !"#$%&'(),:;<=>?{\}~+ and every control character
// become %XX, every other byte is copied. The count written, or 0 when the
// room ran out (the destination then ends where it ran out).
std::size_t urlEncode(const char *text, char *destination, std::size_t room);
