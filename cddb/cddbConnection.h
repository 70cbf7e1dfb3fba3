#pragma once

#include "cddb/discInfo.h"
#include "cddb/tcpConnection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct DiscToc;
struct CddbConnection;

// What a conversation needs of the HTTP transport, which sends each command
// as a CGI request through the program's HTTP client and gives back the
// lines of the response body. The HTTP connection implements it; its state
// (connected, the error codes, timedOut) is copied into the conversation
// after every call, so callers only ever look at the CddbConnection.
class CddbHttpTransport {
public:
    virtual ~CddbHttpTransport() = default;

    // The transport's state record (connected, socketError, resolverError,
    // timedOut); it holds no socket.
    virtual TcpConnection &tcp() = 0;

    // Collects command text; a text ending with a line feed sends the request
    // (with the conversation's protocolLevel, helloUser, helloHost and
    // scriptPath). The length on success, 0 or -1 on failure.
    virtual int sendCommand(const CddbConnection &conversation, const char *command, std::size_t length) = 0;

    // The next line of the response body, as readLine gives it: nullptr when
    // a receive failed.
    virtual char *readBodyLine(char *buffer, std::size_t size) = 0;
};

// Opens the HTTP transport to serverUrl ("http://host[:port]"), through
// proxyUrl when it is not empty; it follows owner's cancel, step timeout
// and trace. Defined by the HTTP transport; made and used on the lookup
// thread. The result is none only when nothing could be made; a transport
// whose URLs cannot be used is returned with connected 0.
std::unique_ptr<CddbHttpTransport> openHttpTransport(const CddbConnection &owner, const char *serverUrl,
                                                     const char *proxyUrl);

// One conversation with a CDDB server, directly over its own socket (connect
// of TcpConnection) or through HTTP (openHttp). LookupThread thread only; Cancel
// reaches it through cancel() from the main thread, after which the call in
// progress fails and socketError reads 10004.
//
// Results: 1 success, 0 failure unless stated. Failures are reported here
// ("CDDB Error: %s", "CDDB Warning: %s", "CDDB Error: Unknown reply") or by
// the transport; a transport failure adds no message of its own.
//
// Order: connect or openHttp -> readBanner -> hello -> query [-> readMatchLine
// ...] -> readDisc; or ... hello -> requestSites -> readSiteLine ...
struct CddbConnection final : TcpConnection {
    CddbConnection();
    ~CddbConnection() override;

    // Connects directly to a CDDB server, dropping an HTTP transport the
    // previous server used.
    int connect(const char *host, int port);

    // Raw transport of one command (ending with "\n") and one reply line.
    // Reply lines are the server's bytes (ISO-8859-1 below protocol level 6,
    // UTF-8 at 6); the operations below store and show them in UTF-8.
    int sendCommand(const char *command, std::size_t length);
    char *readReplyLine(char *buffer, std::size_t size);
    // The next line of a multi-line reply; nullptr at its end ("." line, or
    // the connection gone), and when no list is being read.
    char *readDataLine(char *buffer, std::size_t size);

    // The fallback judgement of every reply: 1 (1xx, 2xx), 2 (3xx), 0 with a
    // message otherwise.
    int classifyReply(const char *line);

    int readBanner();
    // Directly: "proto 6", then one level lower while the server refuses
    // one, never below 1. Over HTTP the level (6 to start with) goes with
    // every request, and a refused one is lowered there.
    int negotiateProtocol();
    int hello(const char *user, const char *host);
    // 1 exact match (match filled), 2 a list of matches follows (readMatchLine),
    // -1 no match, 0 failure.
    int query(const DiscToc &toc, CddbMatch &match);
    // 1 when a match line was read into match (reset first), 0 at the list's end.
    int readMatchLine(CddbMatch &match);
    // Reads the record of the disc into disc. 1 also when the server has no
    // such entry (disc is then empty).
    int readDisc(const char *category, std::uint32_t discId);
    // 2 when the site list follows (readSiteLine), 1 for another positive
    // reply, 0 otherwise.
    int requestSites();
    // The next site as a server list entry: 1 "host:port" (CDDB protocol),
    // 2 "http://host:port/path" (HTTP), 0 at the end of the list. Sites of
    // other protocols and ones with a bad host or port are passed over.
    int readSiteLine(std::string &entry);
    void clearDiscInfo();

    // Replaces the transport by HTTP to serverUrl (through proxyUrl when not
    // empty) with the server's CDDB script at scriptPath. 1 when the URLs can
    // be used; the first command makes the first request.
    int openHttp(const char *serverUrl, const char *proxyUrl, const char *scriptPath);
    // Closes the socket of the transport in use (and drops the HTTP one).
    void closeTransport();

    DiscInfo disc;                           // the record of the last successful readDisc
    int inMultiLine = 0;                     // 1 while the lines of a multi-line reply are still to be read
    int lineTooLong = 0;                     // 1 when the server sent a line longer than a whole record may be
    int protocolLevel = 0;                   // 0 until negotiateProtocol, then 6 or lower
    std::unique_ptr<CddbHttpTransport> http; // none for a direct connection
    std::string scriptPath;                  // through HTTP: the server's CDDB script, "/~cddb/cddb.cgi"
    std::string helloUser;                   // through HTTP: sent with each request
    std::string helloHost;

private:
    void copyHttpState();
    // One whole reply line: the rest of a line longer than the buffer is
    // read and dropped, so it is never taken for the next line.
    char *readWholeLine(char *buffer, std::size_t size);
    // Sends command and reads the first line of its reply; nullptr when
    // either failed.
    char *exchange(const std::string &command, char *line, std::size_t size);
    enum class DataLine { Line, End, TooLong };
    // The next line of a multi-line reply in whole, however many pieces of
    // the reply buffer it takes; TooLong past room bytes.
    DataLine readLongDataLine(std::string &line, std::size_t room);

    bool listEnded_ = false; // the last multi-line reply ended with its "." line
};
