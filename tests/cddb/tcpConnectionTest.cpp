#include "cddb/tcpConnection.h"
#include "core/report.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A server on 127.0.0.1 that accepts one client and runs a script on it, on a
// thread of its own. Every wait is bounded, so a broken client cannot hang it.
class LoopbackServer final {
public:
    using Script = std::function<void(int client)>;

    explicit LoopbackServer(int backlog = 1, int receiveBuffer = 0)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(listener_, backlog) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }

    ~LoopbackServer()
    {
        release();
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }

    // Accepts one client within a few seconds and runs script on it; the
    // client socket is closed when the script returns.
    void serve(Script script)
    {
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd pending{listener_, POLLIN, 0};
            if (::poll(&pending, 1, 10000) != 1)
                return;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            script(client);
            ::close(client);
        });
    }

    // Lets a script that waits for the end of the test go on.
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // For scripts: waits until release(), or at most 20 s.
    void waitForRelease()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 20s, [this] { return released_; });
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

void sendAll(int socket, const std::string &text)
{
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t result = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            return;
        sent += std::size_t(result);
    }
}

// Everything the client sends until it closes, read within a bounded time.
std::string receiveAll(int socket)
{
    std::string text;
    char buffer[65536];
    pollfd ready{socket, POLLIN, 0};
    while (::poll(&ready, 1, 10000) == 1) {
        const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        text.append(buffer, std::size_t(received));
    }
    return text;
}

class TcpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
        // A client call that blocks far longer than any test needs is cancelled,
        // so a fault ends in a failure and not in a hung test.
        watchdog = std::thread([this] {
            std::unique_lock lock(watchdogMutex);
            if (!watchdogChanged.wait_for(lock, 30s, [this] { return testDone; })) {
                ADD_FAILURE() << "a client call blocked; cancelled by the watchdog";
                connection.cancel();
            }
        });
    }

    void TearDown() override
    {
        {
            std::lock_guard lock(watchdogMutex);
            testDone = true;
        }
        watchdogChanged.notify_all();
        watchdog.join();
        report::detachLines();
    }

    // The error line's texts without their numbers.
    QStringList errorTexts() const
    {
        QStringList texts = errors;
        texts.replaceInStrings(QRegularExpression(QStringLiteral("^\\d+\\. ")), QString());
        return texts;
    }

    // Cancels the connection from another thread after a moment, while the
    // test thread is blocked in a call on it.
    std::thread cancelSoon()
    {
        return std::thread([this] {
            std::this_thread::sleep_for(200ms);
            connection.cancel();
        });
    }

    TcpConnection connection;
    QStringList errors;

private:
    std::thread watchdog;
    std::mutex watchdogMutex;
    std::condition_variable watchdogChanged;
    bool testDone = false;
};

// What the server sends, in pieces with a pause between them so that they
// arrive as separate packets, and the pieces readLine must return for size.
struct LineCase {
    const char *name;
    std::vector<std::string> chunks;
    std::size_t size;
    std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    // A CDDB banner: the carriage return stays with its line feed.
    {"Banner",
     {"201 localhost CDDBP server v1.5PL3 ready at Sun Dec 20 05:43:06 2026\r\n"},
     512,
     {"201 localhost CDDBP server v1.5PL3 ready at Sun Dec 20 05:43:06 2026\r\n"}},
    {"SixCharactersCrLf", {"123456\r\n"}, 512, {"123456\r\n"}},
    // One line over three packets, split inside the CR LF; the next line is
    // not touched by the first read.
    {"SplitPackets",
     {"200 rock 0c016602", " Artist / Title\r", "\n210 next\n"},
     512,
     {"200 rock 0c016602 Artist / Title\r\n", "210 next\n"}},
    // A line longer than size - 1 comes in pieces; only the last has the LF.
    {"LongerThanBuffer", {"123456\n"}, 5, {"1234", "56\n"}},
    {"LineFeedLeftOver", {"1234\n"}, 5, {"1234", "\n"}},
    {"TwoLinesOnePacket", {"a\nb\n"}, 128, {"a\n", "b\n"}},
    // The peer closes after two characters without a line feed.
    {"PeerClosesMidLine", {"ab"}, 128, {"ab"}},
};

class LineReadingTest : public TcpConnectionTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineReadingTest, LinesAsTheyCame)
{
    const LineCase &test = GetParam();
    LoopbackServer server;
    server.serve([&test](int client) {
        for (const std::string &chunk : test.chunks) {
            sendAll(client, chunk);
            std::this_thread::sleep_for(20ms);
        }
    });
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
    EXPECT_EQ(connection.connected, 1);

    std::vector<std::string> lines;
    std::vector<char> buffer(test.size, 'x');
    for (int reads = 0; reads < 20; ++reads) {
        const char *line = connection.readLine(buffer.data(), buffer.size());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line, buffer.data());
        if (*line == '\0')
            break;
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, test.lines);

    // The peer has gone: not an error, an empty line every time.
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.socketError, 0);
    ASSERT_NE(connection.readLine(buffer.data(), buffer.size()), nullptr);
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, LineReadingTest, ::testing::ValuesIn(kLineCases),
                         [](const auto &row) { return std::string(row.param.name); });

// A byte sent after the reply's end stays unread until it is asked for.
TEST_F(TcpConnectionTest, ReadLineNeverTakesTheNextReply)
{
    LoopbackServer server;
    server.serve([](int client) { sendAll(client, "200 OK\nX"); });
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
    char line[128];
    ASSERT_NE(connection.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "200 OK\n");
    char next = 0;
    EXPECT_EQ(connection.receive(&next, 1), 1);
    EXPECT_EQ(next, 'X');
}

TEST_F(TcpConnectionTest, TraceOnStandardOutputOnlyWhenAsked)
{
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "traced" : "not traced");
        std::string received;
        {
            LoopbackServer server;
            server.serve([&received](int client) {
                sendAll(client, "201 ready\r\n");
                received = receiveAll(client);
            });
            TcpConnection traced;
            traced.trace = trace;
            testing::internal::CaptureStdout();
            ASSERT_EQ(traced.connect("127.0.0.1", server.port()), 1);
            char line[128];
            ASSERT_NE(traced.readLine(line, sizeof line), nullptr);
            const std::string hello = "cddb hello user host QUENDRIL 1.11\n";
            EXPECT_EQ(traced.send(hello.data(), hello.size()), int(hello.size()));
            traced.close();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), trace ? "201 ready\r\n" + hello : std::string());
        }
        EXPECT_EQ(received, "cddb hello user host QUENDRIL 1.11\n");
    }
}

// Standard output a full pipe that nobody reads: the traced exchange still
// goes through.
TEST_F(TcpConnectionTest, TraceNeverBlocksTheExchange)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'f');
    while (::write(pipeEnds[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(pipeEnds[1], F_SETFL, 0);
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    const auto previousPipeSignal = std::signal(SIGPIPE, SIG_IGN);
    ::dup2(pipeEnds[1], STDOUT_FILENO);

    std::atomic<bool> done{false};
    std::string received;
    bool finished = false;
    {
        LoopbackServer server;
        server.serve([&received](int client) {
            sendAll(client, std::string(64 * 1024, 'r') + "\n");
            received = receiveAll(client);
        });
        std::thread exchange([&] {
            TcpConnection traced;
            traced.trace = true;
            if (traced.connect("127.0.0.1", server.port()) == 1) {
                std::vector<char> line(70 * 1024);
                traced.readLine(line.data(), line.size());
                const std::string reply(64 * 1024, 's');
                traced.send(reply.data(), reply.size());
                traced.close();
            }
            done = true;
        });
        finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
        // A writer stuck on the pipe is let go before the test ends.
        ::dup2(savedStdout, STDOUT_FILENO);
        ::close(savedStdout);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        exchange.join();
    }
    std::signal(SIGPIPE, previousPipeSignal);
    EXPECT_TRUE(finished) << "the trace blocked the exchange";
    EXPECT_EQ(received.size(), 64u * 1024u);
}

// More than the socket buffers hold: send goes on with the rest until the
// slow reader has taken all of it.
TEST_F(TcpConnectionTest, SendDeliversEverything)
{
    std::string data(4 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    std::string received;
    {
        LoopbackServer server(1, 4096);
        server.serve([&received](int client) { received = receiveAll(client); });
        ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(connection.send(data.data(), data.size()), int(data.size()));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(connection.close(), 1);
        EXPECT_EQ(connection.close(), 0); // nothing left to close
    }
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes arrived";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(TcpConnectionTest, ConnectionRefused)
{
    // A port that was just free and has no listener.
    int port = 0;
    {
        LoopbackServer closed;
        port = closed.port();
    }
    EXPECT_EQ(connection.connect("127.0.0.1", port), 0);
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.socketError, 10061);
    EXPECT_EQ(connection.resolverError, 0);
    EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("Socket Error: Connection refused by 127.0.0.1:%1.").arg(port)});
}

TEST_F(TcpConnectionTest, UnknownHostGivesTheResolverError)
{
    EXPECT_EQ(connection.connect("no-such-host.invalid", 8880), 0);
    EXPECT_EQ(connection.connected, 0);
    // Host not found, or a server failure where no name server answers.
    EXPECT_TRUE(connection.resolverError == 1 || connection.resolverError == 2) << connection.resolverError;
    const char *text = resolverErrorText(connection.resolverError);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(errorTexts(),
              QStringList{QStringLiteral("TCP/IP Error: %1 for no-such-host.invalid.").arg(QString::fromUtf8(text))});
}

// A host name is looked up; the next connect starts afresh and lets the old
// server see its client go.
TEST_F(TcpConnectionTest, ConnectByNameAndReconnect)
{
    std::string firstSaw = "nothing";
    {
        LoopbackServer first;
        first.serve([&firstSaw](int client) { firstSaw = receiveAll(client); });
        ASSERT_EQ(connection.connect("localhost", first.port()), 1);

        LoopbackServer second;
        second.serve([](int client) { sendAll(client, "hi\n"); });
        ASSERT_EQ(connection.connect("127.0.0.1", second.port()), 1);
        char line[128];
        ASSERT_NE(connection.readLine(line, sizeof line), nullptr);
        EXPECT_STREQ(line, "hi\n");
    }
    EXPECT_EQ(firstSaw, ""); // closed without a byte
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A reset connection is an error, reported with its name.
TEST_F(TcpConnectionTest, ResetByPeerIsReported)
{
    LoopbackServer server;
    server.serve([](int client) {
        sendAll(client, "20");
        const linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
    char line[128];
    EXPECT_EQ(connection.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "20");
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.socketError, 10054);
    EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("Socket Error: Connection reset by peer")});
}

// Cancel from another thread while the test thread blocks in a call on a
// server that accepts and never answers (or never reads): the call fails with
// 10004 at once, nothing is shown, and every later call fails the same way.
TEST_F(TcpConnectionTest, CancelDuringReceiveAndSend)
{
    LoopbackServer server(1, 4096);
    server.serve([&server](int) { server.waitForRelease(); });
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);

    std::thread canceller = cancelSoon();
    char line[512];
    EXPECT_EQ(connection.readLine(line, sizeof line), nullptr);
    canceller.join();
    EXPECT_STREQ(line, "");
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_EQ(connection.connected, 0);
    EXPECT_TRUE(connection.cancelled());

    const std::string data(1 << 16, 'q');
    testing::internal::CaptureStdout();
    EXPECT_EQ(connection.send(data.data(), data.size()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_EQ(connection.connect("127.0.0.1", server.port()), 0);
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_EQ(connection.connect("localhost", server.port()), 0); // by name too
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A line that never ends, a byte every 50 ms: each byte would restart a
// deadline kept per wait, so the step's limit is counted from the start of the
// line. The bounds are loose; what matters is that the drip does not extend it.
TEST_F(TcpConnectionTest, StepTimeoutCountsFromTheStartOfTheLine)
{
    LoopbackServer server;
    server.serve([&server](int client) {
        // Until the client has gone (a send to it fails), at most 10 s.
        for (int i = 0; i < 200 && ::send(client, "x", 1, MSG_NOSIGNAL) == 1; ++i)
            std::this_thread::sleep_for(50ms);
    });
    connection.stepTimeout = 600ms;
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
    std::vector<char> line(1 << 16);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.readLine(line.data(), line.size()), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    connection.close();
    EXPECT_EQ(connection.socketError, 10060);
    EXPECT_EQ(connection.timedOut, 1);
    EXPECT_GE(waited, 600ms);
    EXPECT_LT(waited, 3s) << "the drip kept the step going";
}

TEST_F(TcpConnectionTest, CancelDuringABlockedSend)
{
    LoopbackServer server(1, 4096);
    server.serve([&server](int) { server.waitForRelease(); });
    ASSERT_EQ(connection.connect("127.0.0.1", server.port()), 1);
    const int small = 4096;
    ::setsockopt(connection.socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    // Far more than both socket buffers hold while nobody reads.
    const std::string data(16 << 20, 'q');
    std::thread canceller = cancelSoon();
    testing::internal::CaptureStdout();
    const int sent = connection.send(data.data(), data.size());
    testing::internal::GetCapturedStdout();
    canceller.join();
    EXPECT_EQ(sent, -1);
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_EQ(connection.connected, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A listener whose accept queue is full drops the next client's handshake, so
// that connect waits; the cancel ends the wait.
TEST_F(TcpConnectionTest, CancelDuringConnect)
{
    LoopbackServer server(0); // never accepts
    // One client fills the queue of a listener with a backlog of 0.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    std::thread canceller = cancelSoon();
    EXPECT_EQ(connection.connect("127.0.0.1", server.port()), 0);
    canceller.join();
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.socketError, 10004);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ::close(filler);
}

// A transport that follows a connection's cancel is cancelled with it.
TEST_F(TcpConnectionTest, FollowerIsCancelledWithItsOwner)
{
    LoopbackServer server;
    server.serve([&server](int) { server.waitForRelease(); });
    TcpConnection transport;
    transport.followCancel(connection);
    ASSERT_EQ(transport.connect("127.0.0.1", server.port()), 1);

    std::thread canceller = cancelSoon();
    char line[128];
    EXPECT_EQ(transport.readLine(line, sizeof line), nullptr);
    canceller.join();
    EXPECT_EQ(transport.socketError, 10004);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST(SocketErrorCodes, TextsAndMappings)
{
    const std::pair<int, const char *> socketTexts[] = {
        {10061, "Connection refused"},
        {10004, "Interrupted system call"},
        {10060, "Connection timed out"},
        {10001, "Not owner"},
        {10066, "Directory not empty"},
        {10100, "System error"},
        {10002, nullptr},
        {10000, nullptr},
        {0, nullptr},
        {10067, nullptr},
    };
    for (const auto &[code, text] : socketTexts) {
        SCOPED_TRACE(code);
        if (text)
            EXPECT_STREQ(socketErrorText(code), text);
        else
            EXPECT_EQ(socketErrorText(code), nullptr);
    }

    const std::pair<int, const char *> resolverTexts[] = {
        {1, "Host not found"},
        {2, "Server failure"},
        {3, "Non-recoverable error"},
        {4, "Valid name, no data record of requested type"},
        {0, nullptr},
        {5, nullptr},
    };
    for (const auto &[code, text] : resolverTexts) {
        SCOPED_TRACE(code);
        if (text)
            EXPECT_STREQ(resolverErrorText(code), text);
        else
            EXPECT_EQ(resolverErrorText(code), nullptr);
    }

    // Linux numbers past ERANGE differ from the BSD ones.
    const std::pair<int, int> errnos[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
        {EINTR, 10004},        {EAGAIN, 10035},
        {EINPROGRESS, 10036},  {ECONNRESET, 10054},
        {EHOSTUNREACH, 10065}, {ENOTSOCK, 10038},
        {ENOTEMPTY, 10066},    {EPIPE, 10032},
        {EDEADLK, 10011},      {ENOKEY, 10100},
        {ENOMEDIUM, 10100},    {0, 0},
    };
    for (const auto &[error, code] : errnos)
        EXPECT_EQ(socketErrorFromErrno(error), code) << "errno " << error;

    const std::pair<int, int> resolverCodes[] = {
        {EAI_NONAME, 1}, {EAI_AGAIN, 2}, {EAI_FAIL, 3}, {EAI_NODATA, 4}, {EAI_ADDRFAMILY, 4}, {EAI_SYSTEM, 0}, {0, 0},
    };
    for (const auto &[result, code] : resolverCodes)
        EXPECT_EQ(resolverErrorFromGai(result), code) << "getaddrinfo " << result;
}

} // namespace
