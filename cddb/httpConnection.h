#pragma once

#include "cddb/cddbConnection.h"
#include "cddb/tcpConnection.h"
#include "net/httpClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// CDDB over HTTP: every protocol command travels as the query of a GET
// request to the server's CDDB script (through the program's HTTP client),
// and the reply lines come back as the response body. Kept connections are
// reused while the server or proxy keeps them, and one closed by the other
// side is asked again; redirects and authentication challenges are only
// reported ("HTTP Error: ..."), never followed or answered.
class HttpConnection final : public CddbHttpTransport {
public:
    // The most body bytes one reply may have: past the record bounds of the
    // readers (1 MiB records, 1,000 matches), so a reader meets its own bound
    // first.
    static constexpr std::int64_t kBodyLimit = 2 << 20;

    HttpConnection();

    // Reads the server URL ("http://host[:port]", port 80 by default) and
    // the proxy URL when one is given. "HTTP Error: Invalid URL: %s" /
    // "HTTP Error: Invalid Proxy URL: %s" without any request. 1 when both
    // can be used; nothing is sent before the first command.
    int open(const char *serverUrl, const char *proxyUrl);

    // Makes this transport end at once when owner is cancelled, with
    // owner's step timeout and trace.
    void follow(const TcpConnection &owner);

    std::string host; // the CDDB server's host (not the proxy's)
    int port = 0;     // the CDDB server's port
    int viaProxy = 0; // 1 when the requests go through a proxy
    int statusCode = 0;

    // The conversation's side (CddbHttpTransport).
    TcpConnection &tcp() override { return state_; }
    // The command-to-request step: a text without a final line feed is only
    // collected in the pending request; the one with it sends the whole command as
    // GET script?cmd=...&hello=user+host+QUENDRIL+1.11&proto=level. The
    // length on status 200, else -1.
    int sendCommand(const CddbConnection &conversation, const char *command, std::size_t length) override;
    // One line of the last reply's body, up to and including its line feed
    // (at most size - 1 bytes); an empty text at the body's end; nullptr
    // when the body was cut at the bound (said on the error line).
    char *readBodyLine(char *buffer, std::size_t size) override;

    // The request target assembled from the pieces of the command so far;
    // empty between requests.
    std::string_view pendingRequest() const { return requestUrl_.data(); }

private:
    static constexpr std::size_t kRequestUrlSize = 2048;

    // The error line's words for a status other than 200.
    void reportStatus(const net::Reply &reply) const;
    void reportFailure(const net::Reply &reply);

    TcpConnection state_; // the state the conversation reads; never connects
    net::HttpClient client_;
    QString proxyUrl_;
    QByteArray body_;
    qsizetype position_ = 0;
    bool cut_ = false; // the body passed kBodyLimit
    std::array<char, kRequestUrlSize> requestUrl_{};
};

// URL-encodes text into destination, which has room bytes: a blank becomes
// "+", the characters !"#$%&'(),:;<=>?{\}~+ and every control character
// become %XX, every other byte is copied. The count written, or 0 when the
// room ran out (the destination then ends where it ran out).
std::size_t urlEncode(const char *text, char *destination, std::size_t room);

// The body of a CDDB-over-HTTP reply as lines: each line up to and including
// its line feed, at most size - 1 bytes, ended with NUL; an empty text at
// the end. position is where the next line starts.
char *bodyLine(const QByteArray &body, qsizetype &position, char *buffer, std::size_t size);
