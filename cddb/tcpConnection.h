#pragma once

#include "core/cancelToken.h"
#include "net/trace.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

// Socket error codes: 10000 plus the BSD error number. A cancelled call fails
// with kSocketInterrupted and is never reported.
inline constexpr int kSocketErrorBase = 10000;
inline constexpr int kSocketInterrupted = 10004; // EINTR
inline constexpr int kSocketTimedOut = 10060;    // ETIMEDOUT
inline constexpr int kSocketRefused = 10061;     // ECONNREFUSED
inline constexpr int kSocketSystemError = 10100; // an errno without a BSD counterpart

// Resolver error codes.
inline constexpr int kResolverHostNotFound = 1;   // "Host not found"
inline constexpr int kResolverServerFailure = 2;  // "Server failure"
inline constexpr int kResolverNonRecoverable = 3; // "Non-recoverable error"
inline constexpr int kResolverNoData = 4;         // "Valid name, no data record of requested type"

// The text of a resolver or socket error code, or nullptr for a code outside
// the program's tables.
const char *resolverErrorText(int code);
const char *socketErrorText(int code);

// The socket error code of a Linux errno value.
int socketErrorFromErrno(int error);
// The resolver error code of a getaddrinfo result; 0 for EAI_SYSTEM (the
// errno then tells) and for success.
int resolverErrorFromGai(int result);

class CancelSignal;

// How long one step (name lookup, connect, send, receive) may wait for the
// server before it fails.
inline constexpr std::chrono::milliseconds kDefaultStepTimeout{30000};

// One TCP connection of the worker: connect to a host and port, send, receive
// and read lines, every byte traced to standard output when trace is set.
// Every blocking step (name resolution, connect, send, receive) can be
// abandoned by cancel() from another thread: the pending call, and every
// later one on this connection, fails with socketError 10004 at once. A step
// (a connect, a whole send, a whole line read) that takes longer than
// stepTimeout, counted from its start whatever arrives meanwhile, fails
// with socketError 10060 and
// timedOut set, unreported here: the caller names the server that did not
// answer. Other failures are reported on the error line here ("Socket Error:
// %s", "TCP/IP Error: %s"; a failed connect names the server: "Socket Error:
// %s by host:port." for a refusal, "... when connecting to host:port."
// otherwise), never for 10004.
//
// The connection and the transports built on it are plain records: the
// four state fields are read by the callers directly.
class TcpConnection : public CancellableConnection {
public:
    TcpConnection();
    ~TcpConnection() override;
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    // Closes whatever socket is still held, resolves host (dotted-decimal
    // IPv4 is taken as it is) and connects to it. 1 when connected, else 0.
    int connect(const char *host, int port);

    // Closes the socket; 1 when there was one and it was closed.
    int close();

    // One receive call of up to size bytes: the count received (>= 1), 0 when
    // the peer closed the connection, -1 on error.
    int receive(char *buffer, std::size_t size);

    // Sends all of data: the count sent (less than length when the peer closed
    // the connection), or -1 when the last send failed.
    int send(const char *data, std::size_t length);

    // Reads one line a byte at a time, up to and including its line feed (a
    // carriage return before it stays too), at most size - 1 bytes, and ends
    // the text with NUL. nullptr when a receive failed; an empty or partial
    // line when the peer closed the connection. Never reads past the line.
    char *readLine(char *buffer, std::size_t size);

    // From any thread: abandons the blocking call in progress and every later
    // one. Stays in force for the life of the connection.
    void cancel() override;
    bool cancelled() const;
    // A descriptor that becomes readable once the connection is cancelled
    // (for waits that are not on this connection's socket); -1 for none.
    int cancelDescriptor() const;

    // Makes this connection wait on the cancel signal of owner, so that
    // cancelling owner also cancels this one (a transport created by a
    // connection the Cancel button knows). Call before handing the
    // connection to another thread.
    void followCancel(const TcpConnection &owner);

    int socket = -1;       // the socket of the last connect; -1 before the first
    int connected = 0;     // 1 from a successful connect until close, peer close or error
    int socketError = 0;   // last socket error code; 0 = none
    int resolverError = 0; // last resolver error code; 0 = none
    int timedOut = 0;      // 1 when the last failed step waited longer than stepTimeout

    std::chrono::milliseconds stepTimeout = kDefaultStepTimeout;
    bool trace = false; // copy every byte sent and received to standard output

    // Whether the peer has closed the connection while it was idle (a
    // look without waiting); false when it is still open.
    bool peerClosed() const;

private:
    // Waits until the socket is ready for events, the connection is
    // cancelled or the step timeout has passed: 0 when ready, else the
    // socket error code (kSocketTimedOut with timedOut set).
    int waitFor(short events);
    // Sets the deadline of the step starting now for the waits of its
    // lifetime; a step inside another keeps the outer one's.
    class Step;
    std::optional<std::chrono::steady_clock::time_point> stepDeadline_;
    int resolve(const char *host, unsigned &address);
    void reportSocketError() const;

    std::shared_ptr<CancelSignal> cancel_;
};
