/*
 * Runs a TCP conversation over IPv4 on a non-blocking socket, so that a cancel from another thread
 * or a deadline can end its waits. connect resolves the name, starts the connection and waits for
 * its result; receive and send call waitFor before each transfer and go round again when the
 * socket would block. waitFor polls the socket beside the shared CancelSignal and returns a code,
 * which the callers keep in socketError next to connected and timedOut. A Step fixes one deadline
 * for nested calls, so the single-byte receives of readLine count as one step. System and resolver
 * errors are translated into one set of codes before a message is looked up.
 */
#include "cddb/tcpConnection.h"

#include "cddb/lineReader.h"
#include "core/report.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// The cancel signal of a connection: an eventfd that becomes readable, and
// stays so, once the connection is cancelled. Every blocking step polls it
// beside the socket.
class CancelSignal final {
public:
    // If eventfd fails, fd_ is negative: poll skips such an entry, and a cancel is then noticed
    // through raised_ at the next check instead of waking the wait.
    CancelSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~CancelSignal()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CancelSignal(const CancelSignal &) = delete;
    CancelSignal &operator=(const CancelSignal &) = delete;

    void raise()
    {
        // The flag goes first: a waiter woken by the descriptor may look at raised() next and must
        // find it true.
        raised_.store(true);
        if (fd_ >= 0) {
            const std::uint64_t one = 1;
            // The result can be ignored: a non-blocking write fails with EAGAIN only when the
            // counter is full, and then the descriptor is readable already. Nothing in this class
            // reads the counter back, which is why it stays readable.
            [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
        }
    }
    bool raised() const { return raised_.load(); }
    int fd() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> raised_{false};
};

namespace {

// text is the untranslated source string, marked for the translation tools; describe translates it
// when a message is built.
struct ErrorText {
    int code;
    const char *text;
};

constexpr ErrorText kResolverTexts[] = {
    {kResolverHostNotFound, QT_TRANSLATE_NOOP("TcpConnection", "Host not found")},
    {kResolverServerFailure, QT_TRANSLATE_NOOP("TcpConnection", "Server failure")},
    {kResolverNonRecoverable, QT_TRANSLATE_NOOP("TcpConnection", "Non-recoverable error")},
    {kResolverNoData, QT_TRANSLATE_NOOP("TcpConnection", "Valid name, no data record of requested type")},
};

// The codes are those socketErrorFromErrno builds, numbered after the BSD errors and not after
// Linux: a reset connection is 104 in Linux's errno but 54 in BSD, hence 10054 here.
constexpr ErrorText kSocketTexts[] = {
    {10001, QT_TRANSLATE_NOOP("TcpConnection", "Not owner")},
    {10003, QT_TRANSLATE_NOOP("TcpConnection", "No such process")},
    {10004, QT_TRANSLATE_NOOP("TcpConnection", "Interrupted system call")},
    {10006, QT_TRANSLATE_NOOP("TcpConnection", "No such device or address")},
    {10009, QT_TRANSLATE_NOOP("TcpConnection", "Bad file number")},
    {10013, QT_TRANSLATE_NOOP("TcpConnection", "Permission denied")},
    {10014, QT_TRANSLATE_NOOP("TcpConnection", "Bad address")},
    {10022, QT_TRANSLATE_NOOP("TcpConnection", "Invalid argument")},
    {10024, QT_TRANSLATE_NOOP("TcpConnection", "Too many open files")},
    {10032, QT_TRANSLATE_NOOP("TcpConnection", "Broken pipe")},
    {10035, QT_TRANSLATE_NOOP("TcpConnection", "Operation would block")},
    {10036, QT_TRANSLATE_NOOP("TcpConnection", "Operation now in progress")},
    {10037, QT_TRANSLATE_NOOP("TcpConnection", "Operation already in progress")},
    {10038, QT_TRANSLATE_NOOP("TcpConnection", "Socket operation on non-socket")},
    {10039, QT_TRANSLATE_NOOP("TcpConnection", "Destination address required")},
    {10040, QT_TRANSLATE_NOOP("TcpConnection", "Message too long")},
    {10041, QT_TRANSLATE_NOOP("TcpConnection", "Protocol wrong type for socket")},
    {10042, QT_TRANSLATE_NOOP("TcpConnection", "Protocol not available")},
    {10043, QT_TRANSLATE_NOOP("TcpConnection", "Protocol not supported")},
    {10044, QT_TRANSLATE_NOOP("TcpConnection", "Socket type not supported")},
    {10045, QT_TRANSLATE_NOOP("TcpConnection", "Operation not supported on socket")},
    {10046, QT_TRANSLATE_NOOP("TcpConnection", "Protocol family not supported")},
    {10047, QT_TRANSLATE_NOOP("TcpConnection", "Address family not supported by protocol family")},
    {10048, QT_TRANSLATE_NOOP("TcpConnection", "Address already in use")},
    {10049, QT_TRANSLATE_NOOP("TcpConnection", "Can't assign requested address")},
    {10050, QT_TRANSLATE_NOOP("TcpConnection", "Network is down")},
    {10051, QT_TRANSLATE_NOOP("TcpConnection", "Network is unreachable")},
    {10052, QT_TRANSLATE_NOOP("TcpConnection", "Network dropped connection on reset")},
    {10053, QT_TRANSLATE_NOOP("TcpConnection", "Software caused connection abort")},
    {10054, QT_TRANSLATE_NOOP("TcpConnection", "Connection reset by peer")},
    {10055, QT_TRANSLATE_NOOP("TcpConnection", "No buffer space available")},
    {10056, QT_TRANSLATE_NOOP("TcpConnection", "Socket is already connected")},
    {10057, QT_TRANSLATE_NOOP("TcpConnection", "Socket is not connected")},
    {10058, QT_TRANSLATE_NOOP("TcpConnection", "Can't send after socket shutdown")},
    {10059, QT_TRANSLATE_NOOP("TcpConnection", "Too many references: can't splice")},
    {10060, QT_TRANSLATE_NOOP("TcpConnection", "Connection timed out")},
    {10061, QT_TRANSLATE_NOOP("TcpConnection", "Connection refused")},
    {10062, QT_TRANSLATE_NOOP("TcpConnection", "Too many levels of symbolic links")},
    {10063, QT_TRANSLATE_NOOP("TcpConnection", "File name too long")},
    {10064, QT_TRANSLATE_NOOP("TcpConnection", "Host is down")},
    {10065, QT_TRANSLATE_NOOP("TcpConnection", "No route to host")},
    {10066, QT_TRANSLATE_NOOP("TcpConnection", "Directory not empty")},
    {kSocketSystemError, QT_TRANSLATE_NOOP("TcpConnection", "System error")},
};

template <std::size_t N> const char *lookUp(const ErrorText (&table)[N], int code)
{
    for (const ErrorText &entry : table)
        if (entry.code == code)
            return entry.text;
    // nullptr is a normal answer that describe turns into "Unknown error" with the code; other
    // callers have to test for it.
    return nullptr;
}

// The text of a code for the error line; a code outside the tables still
// says which one it was.
QString describe(const char *text, int code)
{
    return text ? QCoreApplication::translate("TcpConnection", text)
                : QCoreApplication::translate("TcpConnection", "Unknown error %1").arg(code);
}

int pollTimeout(std::chrono::milliseconds timeout)
{
    // poll takes -1 as no limit. A wait longer than an int can hold is cut to INT_MAX; the loops
    // that call this compare with their own deadline, so the cut only costs another round.
    return timeout.count() < 0 ? -1 : timeout.count() > INT_MAX ? INT_MAX : int(timeout.count());
}

// A name lookup on a thread of its own, so that a cancel can abandon it: the
// waiting side polls done beside the cancel signal and leaves the rest to
// the lookup thread when it gives up.
struct NameLookup {
    // Copies the name, because the lookup thread may still be using it after the caller of resolve
    // has gone on.
    explicit NameLookup(const char *name) : host(name), done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~NameLookup()
    {
        if (done >= 0)
            ::close(done);
    }
    NameLookup(const NameLookup &) = delete;
    NameLookup &operator=(const NameLookup &) = delete;

    void run()
    {
        addrinfo hints{};
        // The result is stored as an IPv4 address, so other families are not asked for; naming the
        // socket type avoids the same address once per type.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *answer = nullptr;
        result = ::getaddrinfo(host.c_str(), nullptr, &hints, &answer);
        // Saved at once, since the calls below may change errno, and here because errno belongs to
        // the thread: the waiting side could not read this one.
        error = errno;
        if (result == 0) {
            // Only the first address of the answer is used. An answer without an IPv4 address is
            // turned into EAI_NODATA, so a result of 0 means that address is set.
            if (answer && answer->ai_family == AF_INET)
                address = reinterpret_cast<const sockaddr_in *>(answer->ai_addr)->sin_addr.s_addr;
            else
                result = EAI_NODATA;
            ::freeaddrinfo(answer);
        }
        // Must follow the writes to result, error and address: the waiting side reads them without
        // a lock once it sees finished. The wake-up comes after it, or the waiter could wake, find
        // finished still false and poll a descriptor that is already readable over and over.
        finished.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(done, &one, sizeof one);
    }

    std::string host;
    int done;
    int result = 0;
    int error = 0;
    in_addr_t address = 0; // network order
    std::atomic<bool> finished{false};
};

} // namespace

const char *resolverErrorText(int code)
{
    return lookUp(kResolverTexts, code);
}

const char *socketErrorText(int code)
{
    return lookUp(kSocketTexts, code);
}

int socketErrorFromErrno(int error)
{
    if (error == 0)
        return 0;
    // Up to ERANGE Linux numbers its errors as BSD does, except EAGAIN.
    if (error == EAGAIN)
        return kSocketErrorBase + 35;
    // EAGAIN is 11 on Linux and would pass this test, which is why it is handled above; BSD uses
    // 11 for EDEADLK. EPIPE, 32 in both, passes straight through to "Broken pipe".
    if (error > 0 && error <= ERANGE)
        return kSocketErrorBase + error;
    struct Pair {
        int native, bsd;
    };
    // Pairs for the errors Linux numbers differently, above ERANGE. Some of the results, such as
    // 68 for EUSERS, have no entry in kSocketTexts and are shown by number.
    static constexpr Pair kBsdNumbers[] = {
        {EDEADLK, 11},      {EINPROGRESS, 36},  {EALREADY, 37},     {ENOTSOCK, 38},        {EDESTADDRREQ, 39},
        {EMSGSIZE, 40},     {EPROTOTYPE, 41},   {ENOPROTOOPT, 42},  {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44},
        {EOPNOTSUPP, 45},   {EPFNOSUPPORT, 46}, {EAFNOSUPPORT, 47}, {EADDRINUSE, 48},      {EADDRNOTAVAIL, 49},
        {ENETDOWN, 50},     {ENETUNREACH, 51},  {ENETRESET, 52},    {ECONNABORTED, 53},    {ECONNRESET, 54},
        {ENOBUFS, 55},      {EISCONN, 56},      {ENOTCONN, 57},     {ESHUTDOWN, 58},       {ETOOMANYREFS, 59},
        {ETIMEDOUT, 60},    {ECONNREFUSED, 61}, {ELOOP, 62},        {ENAMETOOLONG, 63},    {EHOSTDOWN, 64},
        {EHOSTUNREACH, 65}, {ENOTEMPTY, 66},    {EUSERS, 68},       {EDQUOT, 69},          {ESTALE, 70},
        {EREMOTE, 71},      {ENOLCK, 77},       {ENOSYS, 78},       {EOVERFLOW, 84},       {ECANCELED, 85},
        {EILSEQ, 86},       {EBADMSG, 89},      {EMULTIHOP, 90},    {ENOLINK, 91},         {EPROTO, 92},
    };
    for (const Pair &pair : kBsdNumbers)
        if (pair.native == error)
            return kSocketErrorBase + pair.bsd;
    // Reached by negative numbers too, as well as by errors without a BSD counterpart in the
    // table.
    return kSocketSystemError;
}

int resolverErrorFromGai(int result)
{
    switch (result) {
    case 0:
    // EAI_SYSTEM means that errno holds the cause. It gives 0 here so that resolve can put the
    // cause in socketError, and connect then prints a socket message instead of a resolver one.
    case EAI_SYSTEM:
        return 0;
    case EAI_NONAME:
        return kResolverHostNotFound;
    case EAI_AGAIN:
        return kResolverServerFailure;
    case EAI_FAIL:
        return kResolverNonRecoverable;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return kResolverNoData;
    default:
        // Bad flags, no memory and the like: nothing a retry would mend.
        return kResolverNonRecoverable;
    }
}

// The signal is held by shared pointer so that followCancel can give several connections the same
// one; it lives as long as the last of them.
TcpConnection::TcpConnection() : cancel_(std::make_shared<CancelSignal>())
{
}

TcpConnection::~TcpConnection()
{
    close();
}

// Holds the deadline of one step for as long as the object lives. With a timeout of 30 s, a
// readLine that gets its first byte after 20 s has 10 s left for the rest, because the receive
// calls inside it find the deadline set and keep it.
class TcpConnection::Step {
public:
    explicit Step(TcpConnection &connection) : connection_(connection), outer_(connection.stepDeadline_.has_value())
    {
        if (!outer_)
            connection_.stepDeadline_ = std::chrono::steady_clock::now() + connection_.stepTimeout;
    }
    ~Step()
    {
        // Only the Step that set the deadline clears it; if an inner one did, the next receive
        // within the same readLine would start a full timeout again.
        if (!outer_)
            connection_.stepDeadline_.reset();
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    TcpConnection &connection_;
    const bool outer_;
};

int TcpConnection::connect(const char *host, int port)
{
    // Makes the object reusable for the next server. The cancel signal is not reset, so a
    // cancelled connection stays cancelled through a new connect.
    close();
    socketError = 0;
    resolverError = 0;
    timedOut = 0;

    // Non-blocking from the start: otherwise ::connect could wait inside the kernel, where neither
    // the cancel signal nor the deadline reaches it.
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        socket = -1;
        socketError = socketErrorFromErrno(errno);
        reportSocketError();
        return connected;
    }

    unsigned address = 0;
    // After a failure exactly one of the cases below applies. A cancel and an expired deadline
    // print nothing here; askServers words those two itself.
    if (!resolve(host ? host : "", address)) {
        // With several servers asked in turn, the message says which name.
        if (resolverError > 0)
            showError(
                QCoreApplication::translate("TcpConnection", "TCP/IP Error: %1 for %2.")
                    .arg(describe(resolverErrorText(resolverError), resolverError), report::text(host ? host : "")));
        else if (socketError > 0 && socketError != kSocketInterrupted && !timedOut)
            showError(QCoreApplication::translate("TcpConnection", "Socket Error: %1")
                          .arg(describe(socketErrorText(socketError), socketError)));
        else if (socketError <= 0)
            showError(QCoreApplication::translate("TcpConnection", "Unknown error"));
        // connected is still 0 from close() above. The socket stays open until the next close,
        // connect or the destructor.
        return connected;
    }

    sockaddr_in target{};
    target.sin_family = AF_INET;
    // The port needs the conversion to network order; resolve already delivers the address in it.
    target.sin_port = htons(std::uint16_t(port));
    target.sin_addr.s_addr = address;

    int error = 0;
    // A cancel may have come while the name was being resolved; this keeps the connection attempt
    // from starting at all.
    if (cancelled())
        error = kSocketInterrupted;
    else if (::connect(socket, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
        // EINPROGRESS is the usual answer of a non-blocking connect: the attempt goes on in the
        // background and the socket becomes writable when it ends.
        if (errno != EINPROGRESS)
            error = socketErrorFromErrno(errno);
        else if ((error = waitFor(POLLOUT)) == 0) {
            // Writable only means that the attempt has ended, well or badly. SO_ERROR holds the
            // outcome, with 0 for an established connection; without this query a refused
            // connection would count as connected.
            int pending = 0;
            socklen_t length = sizeof pending;
            if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
                pending = errno;
            if (pending != 0)
                error = socketErrorFromErrno(pending);
        }
    }
    if (error != 0) {
        connected = 0;
        socketError = error;
        // With several servers asked in turn, the message says which one.
        if (error != kSocketInterrupted && !timedOut) {
            const QString server = QStringLiteral("%1:%2").arg(report::text(host ? host : ""), QString::number(port));
            const QString reason = describe(socketErrorText(error), error);
            showError(error == kSocketRefused
                          ? QCoreApplication::translate("TcpConnection", "Socket Error: %1 by %2.").arg(reason, server)
                          : QCoreApplication::translate("TcpConnection", "Socket Error: %1 when connecting to %2.")
                                .arg(reason, server));
        }
        return connected;
    }
    connected = 1;
    return connected;
}

int TcpConnection::close()
{
    connected = 0;
    // 0 stands both for nothing to close and for a failed ::close; 1 means that a socket was
    // closed.
    if (socket < 0)
        return 0;
    const int result = ::close(socket);
    socket = -1; // never closed twice, even once the number is someone else's
    return result == 0 ? 1 : 0;
}

int TcpConnection::receive(char *buffer, std::size_t size)
{
    // Set before the loop, so that retries after a false wake-up share the deadline instead of
    // renewing it.
    const Step step(*this);
    socketError = 0;
    timedOut = 0;
    ssize_t received = -1;
    int error = 0;
    for (;;) {
        // size must be above 0: a recv of no bytes returns 0, which below would be taken for the
        // end of the stream.
        if ((error = waitFor(POLLIN)) != 0)
            break;
        received = ::recv(socket, buffer, size, 0);
        if (received >= 0)
            break;
        // Readiness can be gone by the time recv runs, and a signal can interrupt it; in both
        // cases the loop waits again. Other errors end the connection.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = socketErrorFromErrno(errno);
            break;
        }
    }
    if (error != 0) {
        connected = 0;
        socketError = error;
        reportSocketError();
        return -1;
    }
    // 0 bytes is the orderly end sent by the peer, not an error: socketError stays 0, no message
    // appears, and readLine takes it as the end of its text.
    if (received == 0)
        connected = 0;
    if (trace)
        writeTrace(buffer, std::size_t(received));
    return int(received);
}

int TcpConnection::send(const char *data, std::size_t length)
{
    // One deadline covers the whole text, however many pieces it goes out in.
    const Step step(*this);
    socketError = 0;
    timedOut = 0;
    std::size_t sent = 0;
    bool failed = false;
    while (sent < length) {
        int error = waitFor(POLLOUT);
        if (error == 0) {
            // The kernel may take only part: of 100 bytes it accepts 60, sent becomes 60, and the
            // next round offers the other 40 from data + 60. MSG_NOSIGNAL turns a write to a
            // closed peer into EPIPE; without it SIGPIPE would by default end the program.
            const ssize_t result = ::send(socket, data + sent, length - sent, MSG_NOSIGNAL);
            if (result > 0) {
                sent += std::size_t(result);
                continue;
            }
            if (result == 0) {
                connected = 0;
                break;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            error = socketErrorFromErrno(errno);
        }
        connected = 0;
        socketError = error;
        reportSocketError();
        failed = true;
        break;
    }
    // Traces what really went out, even when the call then returns -1 because a later piece
    // failed.
    if (trace)
        writeTrace(data, sent);
    return failed ? -1 : int(sent);
}

char *TcpConnection::readLine(char *buffer, std::size_t size)
{
    // readLineBytes writes a final NUL even when it reads nothing, so it needs room for at least
    // one byte.
    if (size == 0)
        return nullptr;
    // A server that sends a byte now and then never ends the step's wait.
    const Step step(*this);
    // Reading byte by byte takes nothing beyond the line feed, so no leftover has to be kept for
    // the next call, at the price of a poll and a recv per byte. A line cut by size continues with
    // the next call.
    return readLineBytes(buffer, size, [this](char *byte) { return receive(byte, 1); });
}

void TcpConnection::cancel()
{
    // Touches the signal alone, not the socket or the error fields, which belong to the thread
    // running the conversation; that thread notices the cancel in its own wait.
    cancel_->raise();
}

bool TcpConnection::cancelled() const
{
    return cancel_->raised();
}

int TcpConnection::cancelDescriptor() const
{
    // The descriptor remains the signal's own: a caller may poll it but must not close it, and it
    // is negative if eventfd failed.
    return cancel_->fd();
}

void TcpConnection::followCancel(const TcpConnection &owner)
{
    // Replaces this connection's own signal, so from here on a cancel of either one reaches both.
    // Call it while no step is waiting, as waitFor picks up the descriptor once at its start.
    cancel_ = owner.cancel_;
}

int TcpConnection::waitFor(short events)
{
    // Returns 0 when the socket is ready, else a socket code. Storing the code in socketError is
    // left to the caller; only timedOut is set here.
    if (socket < 0)
        return socketErrorFromErrno(EBADF);
    pollfd fds[2] = {{socket, events, 0}, {cancel_->fd(), POLLIN, 0}};
    // receive, send and readLine bring the deadline of their Step. connect has none, so its wait
    // gets a full stepTimeout of its own, on top of the time the name lookup took.
    const auto deadline = stepDeadline_.value_or(std::chrono::steady_clock::now() + stepTimeout);
    for (;;) {
        if (cancel_->raised())
            return kSocketInterrupted;
        // The cast cuts off fractions, so the 999 microseconds round up: 0.4 ms left becomes 1 ms.
        // With 0, poll would return at once and the loop would spin until the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now() + std::chrono::microseconds(999));
        const int ready = ::poll(fds, 2, pollTimeout(std::max(left, std::chrono::milliseconds(0))));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return socketErrorFromErrno(errno);
        }
        // Looked at before the socket, so a cancel wins when both are ready and a server that
        // keeps sending cannot hold it off.
        if (fds[1].revents != 0)
            return kSocketInterrupted;
        // An error or hang-up on the socket is left to the call that follows.
        if (fds[0].revents != 0)
            return 0;
        // poll returning 0 is not proof enough, as its timeout may have been cut to INT_MAX; the
        // clock decides.
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline) {
            timedOut = 1;
            return kSocketTimedOut;
        }
    }
}

bool TcpConnection::peerClosed() const
{
    if (socket < 0 || !connected)
        return true;
    pollfd fd{socket, POLLIN, 0};
    // A timeout of 0 makes this a glance without waiting. No event means an idle connection that
    // still stands.
    if (::poll(&fd, 1, 0) != 1)
        return false;
    if (fd.revents & (POLLERR | POLLHUP))
        return true;
    char byte = 0;
    // Readable can mean waiting data or the end of the stream, and only a read tells them apart.
    // MSG_PEEK leaves the byte in place for the next receive; a result of 0 is the peer's close.
    const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Dotted-decimal text is the address itself; any other name is looked up.
// On failure sets resolverError and socketError and returns 0.
int TcpConnection::resolve(const char *host, unsigned &address)
{
    in_addr direct{};
    if (::inet_pton(AF_INET, host, &direct) == 1) {
        address = direct.s_addr;
        return 1;
    }
    if (cancelled()) {
        socketError = kSocketInterrupted;
        return 0;
    }

    // Shared by this call and the thread, whose lambda holds a copy of the pointer. When a cancel
    // or the deadline makes this side return early, the thread still has a valid object to write
    // into, and the last holder frees it.
    auto lookup = std::make_shared<NameLookup>(host);
    if (lookup->done < 0) {
        socketError = socketErrorFromErrno(errno);
        return 0;
    }
    try {
        std::thread([lookup] { lookup->run(); }).detach();
    } catch (const std::system_error &) {
        lookup->run(); // no thread to spare: look it up here, uncancellable
    }

    pollfd fds[2] = {{lookup->done, POLLIN, 0}, {cancel_->fd(), POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + stepTimeout;
    // The loop is governed by finished, not by the poll results, so a wake-up for another reason
    // just goes round. After a lookup made on this thread it is not entered at all.
    while (!lookup->finished.load()) {
        if (cancel_->raised()) {
            socketError = kSocketInterrupted;
            return 0;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            socketError = kSocketTimedOut;
            timedOut = 1;
            return 0;
        }
        // The extra millisecond makes up for the fraction the cast drops, so that poll does not
        // return shortly before the deadline with 0 left to wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        if (::poll(fds, 2, pollTimeout(left)) < 0 && errno != EINTR) {
            socketError = socketErrorFromErrno(errno);
            return 0;
        }
    }
    if (lookup->result != 0) {
        resolverError = resolverErrorFromGai(lookup->result);
        // Exactly one of the two codes carries the cause, and connect chooses its message by that:
        // EAI_SYSTEM leaves resolverError at 0 and puts the thread's saved errno here.
        socketError = lookup->result == EAI_SYSTEM ? socketErrorFromErrno(lookup->error) : 0;
        return 0;
    }
    address = lookup->address;
    return 1;
}

void TcpConnection::reportSocketError() const
{
    // Tests timedOut and not the code, because a time-out the kernel reports itself (ETIMEDOUT)
    // leaves timedOut at 0 and is still shown. A cancel and an expired step are left to
    // askServers.
    if (socketError == kSocketInterrupted || timedOut)
        return;
    showError(QCoreApplication::translate("TcpConnection", "Socket Error: %1")
                  .arg(describe(socketErrorText(socketError), socketError)));
}
