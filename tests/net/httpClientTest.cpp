#include "net/httpClient.h"

#include "core/cancelToken.h"
#include "support/loopbackServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using Outcome = net::Reply::Outcome;

namespace {

net::Request requestFor(const LoopbackServer &server, const char *path)
{
    net::Request request;
    request.url = QUrl(QString::fromLatin1(server.url(path)));
    request.timeout = 20s; // a test that hangs fails instead of waiting
    return request;
}

QString raw(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

TEST(UserAgent, NameVersionAndTheContactWhenGiven)
{
    EXPECT_EQ(net::userAgent(), QByteArray("QUENDRIL/1.11"));
    EXPECT_EQ(net::userAgent(QStringLiteral("me@example.org")), QByteArray("QUENDRIL/1.11 ( me@example.org )"));
    EXPECT_EQ(net::userAgent(QStringLiteral("  ")), QByteArray("QUENDRIL/1.11"));
    // One header line: nothing of the address may start another.
    EXPECT_EQ(net::userAgent(QStringLiteral("me@example.org\r\nX-Evil: 1"), QStringLiteral("2.0")),
              QByteArray("QUENDRIL/2.0 ( me@example.orgX-Evil: 1 )"));
}

TEST(ProxyOf, OnlyAnHttpUrlOfAHost)
{
    struct Row {
        const char *url;
        bool valid;
        const char *host;
        int port;
    };
    const Row rows[] = {
        {"http://proxy.example:3128", true, "proxy.example", 3128},
        {"http://proxy.example", true, "proxy.example", 80},
        {"http://proxy.example/", true, "proxy.example", 80},
        {"  http://10.0.0.1:8080  ", true, "10.0.0.1", 8080},
        {"proxy.example:3128", false, "", 0},
        {"https://proxy.example", false, "", 0},
        {"socks5://proxy.example:1080", false, "", 0},
        {"http://", false, "", 0},
        {"http://proxy.example/some/path", false, "", 0},
        {"http://proxy.example:99999", false, "", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        const std::optional<QNetworkProxy> proxy = net::proxyOf(QString::fromLatin1(row.url));
        ASSERT_EQ(proxy.has_value(), row.valid);
        if (proxy) {
            EXPECT_EQ(proxy->type(), QNetworkProxy::HttpProxy);
            EXPECT_EQ(proxy->hostName(), QString::fromLatin1(row.host));
            EXPECT_EQ(proxy->port(), row.port);
        }
    }
    const std::optional<QNetworkProxy> withUser = net::proxyOf(QStringLiteral("http://user:secret@p.example:3128"));
    ASSERT_TRUE(withUser.has_value());
    EXPECT_EQ(withUser->user(), QStringLiteral("user"));
    EXPECT_EQ(withUser->password(), QStringLiteral("secret"));
}

TEST(SizeText, WholeUnits)
{
    EXPECT_EQ(net::sizeText(4 << 20), QStringLiteral("4 MiB"));
    EXPECT_EQ(net::sizeText(64 << 10), QStringLiteral("64 KiB"));
    EXPECT_EQ(net::sizeText(300), QStringLiteral("300 bytes"));
}

// Binary answers as the image and checksum downloads get them: a redirect
// to where the bytes are, followed, and every byte as sent.
TEST(HttpClient, FollowsRedirectsToTheBytes)
{
    const QByteArray bytes("\x00\x01\xff\xfe binary\r\n\x00", 14);
    LoopbackServer server;
    ASSERT_TRUE(server.startPaths(
        {{"/release/front",
          raw("HTTP/1.1 307 Temporary Redirect\r\nLocation: /image.jpg\r\nContent-Length: 0\r\n\r\n")},
         {"/image.jpg", raw("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 14\r\n\r\n" + bytes)}}));
    net::HttpClient client;
    net::Request request = requestFor(server, "/release/front");
    request.redirects = 5;
    request.headers = {{"Accept", "image/*"}};
    const net::Reply reply = client.get(request);
    ASSERT_EQ(reply.outcome, Outcome::Answered) << reply.error.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, bytes);
    EXPECT_EQ(reply.header("content-type"), QByteArray("image/jpeg"));
    EXPECT_EQ(reply.url.path(), QStringLiteral("/image.jpg"));
    const QStringList heads = server.requests();
    ASSERT_GE(heads.size(), 2);
    // Qt may ask for the first address once more before it follows the
    // redirect; the image is asked for in any case.
    bool image = false;
    for (int i = 0; i < heads.size(); ++i)
        image = image || server.requestLine(i) == "GET /image.jpg HTTP/1.1";
    EXPECT_TRUE(image) << heads.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(heads[0].contains("\r\nUser-Agent: QUENDRIL/1.11\r\n")) << heads[0].toStdString();
    EXPECT_TRUE(heads[0].contains("\r\nAccept: image/*\r\n")) << heads[0].toStdString();
}

TEST(HttpClient, RedirectsAreBoundedOrNotFollowed)
{
    const QString redirect = raw("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    LoopbackServer server;
    ASSERT_TRUE(server.startPaths({{"/first", redirect}, {"/again", redirect}}));
    net::HttpClient client;
    net::Request request = requestFor(server, "/first");
    const net::Reply manual = client.get(request);
    ASSERT_EQ(manual.outcome, Outcome::Answered);
    EXPECT_EQ(manual.status, 302);
    EXPECT_EQ(manual.header("Location"), QByteArray("/again"));
    EXPECT_EQ(server.requests().filter("GET /again").size(), 0);

    request.redirects = 3;
    const net::Reply looping = client.get(request);
    EXPECT_EQ(looping.outcome, Outcome::Failed);
    // Three redirects followed, the fourth refused (a request asked again on
    // a new connection may come twice).
    const qsizetype followed = server.requests().filter("GET /again").size();
    EXPECT_GE(followed, 3);
    EXPECT_LE(followed, 6);
}

TEST(HttpClient, ALargerBodyIsAnErrorNamingTheServer)
{
    LoopbackServer server;
    const QByteArray body(300000, 'x');
    ASSERT_TRUE(server.startScript({raw("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body),
                                    raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n30000\r\n" +
                                        body.left(0x30000) + "\r\n30000\r\n" + body.left(0x30000) + "\r\n0\r\n\r\n")}));
    net::HttpClient client;
    net::Request request = requestFor(server, "/");
    request.limit = 256 << 10;
    for (const char *how : {"with a length", "chunked"}) {
        SCOPED_TRACE(how);
        const net::Reply reply = client.get(request);
        EXPECT_EQ(reply.outcome, Outcome::TooLarge);
        EXPECT_EQ(reply.body.size(), 256 << 10);
        EXPECT_EQ(reply.error, QStringLiteral("The answer of 127.0.0.1 is larger than 256 KiB."));
    }
}

TEST(HttpClient, TheTimeoutCountsFromTheStart)
{
    LoopbackServer server;
    ASSERT_TRUE(server.startScript({raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}, 5));
    net::HttpClient client;
    net::Request request = requestFor(server, "/");
    request.timeout = 400ms;
    const auto start = std::chrono::steady_clock::now();
    const net::Reply reply = client.get(request);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.outcome, Outcome::TimedOut);
    EXPECT_EQ(reply.error, QStringLiteral("No answer from 127.0.0.1 within 1 s"));
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 2s);
}

// As the lookup thread does it: the client published in the job's cancel
// slot, Cancel pressed on the main thread.
TEST(HttpClient, ACancelFromTheMainThreadEndsTheRequestAtOnce)
{
    LoopbackServer server;
    ASSERT_TRUE(server.startScript({raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}, 30));
    CancelToken token;
    std::atomic<bool> done{false};
    std::atomic<int> outcome{-1};
    std::thread worker([&] {
        net::HttpClient client;
        token.publish(&client);
        outcome = int(client.get(requestFor(server, "/")).outcome);
        // Later requests of this client end at once too.
        const bool again = client.get(requestFor(server, "/")).outcome == Outcome::Cancelled;
        token.clear();
        if (!again)
            outcome = -2;
        done = true;
    });
    const bool asked = QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000);
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_TRUE(token.cancel());
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    const auto took = std::chrono::steady_clock::now() - cancelled;
    worker.join();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 1s);
    EXPECT_EQ(outcome, int(Outcome::Cancelled));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpClient, TheTraceCopiesRequestAndReply)
{
    LoopbackServer server;
    ASSERT_TRUE(server.startScript({raw("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nX-Thing: 1\r\n\r\n210 OK\n")}));
    net::HttpClient client;
    net::Request request = requestFor(server, "/path?q=1");
    request.trace = true;
    testing::internal::CaptureStdout();
    const net::Reply reply = client.get(request);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(out.find("GET /path?q=1 HTTP/1.1\r\nHost: 127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("User-Agent: QUENDRIL/1.11\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("HTTP 200 OK\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("X-Thing: 1\r\n\r\n210 OK\n"), std::string::npos) << out;

    // Without the trace nothing is written.
    testing::internal::CaptureStdout();
    request.trace = false;
    LoopbackServer quiet;
    ASSERT_TRUE(quiet.startScript({raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}));
    request.url = QUrl(QString::fromLatin1(quiet.url("/")));
    client.get(request);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(HttpClient, AnInvalidProxyAsksNothing)
{
    net::HttpClient client;
    net::Request request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    request.proxyUrl = QStringLiteral("proxy:3128");
    const net::Reply reply = client.get(request);
    EXPECT_EQ(reply.outcome, Outcome::Failed);
    EXPECT_EQ(reply.error, QStringLiteral("Invalid Proxy URL: proxy:3128"));
}

} // namespace
