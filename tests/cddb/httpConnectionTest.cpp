/*
 * Drives HttpConnection against a loopback server that plays back scripted responses, then checks
 * what the client returned, which requests the server saw and which error lines were reported.
 * Plain requests go through open, get and the body readers in that order; the command tests go
 * through sendCommand, which builds the URL from a CddbConnection's settings and issues the GET
 * itself. The fixture shares one server and one error list, and the order of the scripted
 * responses must match the order of the requests. A parameter table covers the forms a response
 * can take.
 */
#include "cddb/httpConnection.h"

#include "cddb/cddbConnection.h"
#include "core/report.h"
#include "support/cddbServers.h"
#include "support/loopbackServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Gives each test its own server and an empty error list. The server does nothing until a test
// starts it with a script.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors.append(withoutNumber(text)); });
    }
    // The attached function holds a pointer to this fixture, which gtest destroys after the test,
    // so it must not stay attached.
    void TearDown() override { report::detachLines(); }

    // Reads the body line by line up to its end.
    static QStringList bodyLines(HttpConnection &http)
    {
        QStringList lines;
        char line[512];
        // A failed read ends the loop before the buffer is looked at. An empty string marks the
        // end of the body: a blank line in the body would still hold its line feed. The limit of
        // 100 lines keeps a body that never ends from hanging the test.
        for (int i = 0; i < 100 && http.readBodyLine(line, sizeof line) && line[0]; ++i)
            lines.append(QString::fromLatin1(line));
        return lines;
    }

    QStringList errors;
    LoopbackServer server;
};

TEST_F(HttpTest, RequestStraightToTheServer)
{
    // The lengths must be exact, or the second response would be read from the wrong place: "210
    // OK" and "second line" with their line ends are 8 + 13 = 21 bytes.
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 21\r\n\r\n210 OK\r\nsecond line\r\n",
                                    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nnext\n"}));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    EXPECT_EQ(http.viaProxy, 0);
    EXPECT_EQ(http.host, "127.0.0.1");
    EXPECT_EQ(http.port, server.port());

    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/~cddb/cddb.cgi?cmd=sites"), 200);
    EXPECT_EQ(http.versionMajor, 1);
    EXPECT_EQ(http.versionMinor, 1);
    EXPECT_EQ(http.contentLength, 21);
    // The line ends stay on the lines, as a caller of readBodyLine gets them.
    EXPECT_EQ(bodyLines(http), QStringList({"210 OK\r\n", "second line\r\n"}));

    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    // Compares the whole head, so a changed header, order or spelling fails here. Straight to a
    // server the request line holds only the path, not the absolute URL.
    EXPECT_EQ(heads[0], "GET /~cddb/cddb.cgi?cmd=sites HTTP/1.1\r\n"
                        "Connection: Keep-Alive\r\n"
                        "Host: 127.0.0.1:" +
                            QString::number(server.port()) +
                            "\r\n"
                            "User-Agent: QUENDRIL/1.11\r\n\r\n");

    // The same connection carries the next request.
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/again"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"next\n"}));
    EXPECT_EQ(server.requestLine(1), "GET /again HTTP/1.1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HttpTest, RequestThroughProxyUsesTheAbsoluteUrl)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nok\r\n"}));
    HttpConnection http;
    // The CDDB server's name is never looked up: only the proxy is contacted.
    ASSERT_EQ(http.open("http://cddb.invalid:8080", server.url()), 1);
    // The host and port of the CDDB server are kept for the target and the Host header, while the
    // socket goes to the proxy.
    EXPECT_EQ(http.viaProxy, 1);
    EXPECT_EQ(http.buildTarget("/cgi"), "http://cddb.invalid:8080/cgi");
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/cgi?cmd=sites"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"ok\r\n"}));

    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(server.requestLine(0), "GET http://cddb.invalid:8080/cgi?cmd=sites HTTP/1.1");
    // Host names the CDDB server and its port (not 80), also through a proxy.
    EXPECT_TRUE(heads[0].contains("\r\nHost: cddb.invalid:8080\r\n")) << heads[0].toStdString();

    // Without a port in the server URL the absolute URL says 80.
    HttpConnection second;
    second.open("http://cddb.invalid", server.url());
    EXPECT_EQ(second.port, 80);
    EXPECT_EQ(second.buildTarget("/x"), "http://cddb.invalid:80/x");
}

// A refused connection names who refused it: the server, or the proxy.
TEST_F(HttpTest, ARefusedConnectionNamesTheServerOrTheProxy)
{
    // Holds host and port without a scheme, the form in which the error line names the peer; the
    // path of the URL does not appear there.
    const QString refused = cddbtest::refusingEntry();
    HttpConnection straight;
    EXPECT_EQ(straight.open(("http://" + refused + "/~cddb/cddb.cgi").toUtf8().constData(), nullptr), 0);
    HttpConnection proxied;
    EXPECT_EQ(proxied.open("http://cddb.invalid:8080", ("http://" + refused).toUtf8().constData()), 0);
    const QString text = "Socket Error: Connection refused by " + refused + ".";
    EXPECT_EQ(errors, QStringList({text, text}));
}

// The server goes away after a response without a word, or the last body
// was not read to its end: the next request goes on a new connection.
TEST_F(HttpTest, ANewConnectionWhenTheLastCannotCarryTheRequest)
{
    const QString ok = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n";
    QJsonArray responses;
    responses.append(QJsonObject{{"raw", ok}, {"close", true}});
    responses.append(QJsonObject{{"raw", ok}, {"close", false}});
    responses.append(QJsonObject{{"raw", ok}, {"close", false}});
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "script"}, {"responses", responses}}));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/first"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"210 OK\r\n"}));
    // The close has to reach the client first. Without this wait the second request could still go
    // out on the old connection, and the test would exercise the repeat after a lost answer
    // instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.peerClosed(); }, 10000));
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/second"), 200);
    char part[4];
    // Of the 8 bytes "210 OK\r\n" this takes "210 ". If the connection were used again, the
    // remaining "OK\r\n" would be read as the start of the next status line.
    EXPECT_EQ(http.readBody(part, sizeof part), 4); // half the body is left
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/third"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"210 OK\r\n"}));
    EXPECT_EQ(server.requestLine(2), "GET /third HTTP/1.1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A kept connection the server closes as the request arrives has answered
// nothing: the request goes once more on a new connection. A new
// connection closed without an answer is an error.
TEST_F(HttpTest, AKeptConnectionClosedWithoutAnAnswerIsAskedAgainOnce)
{
    const QString ok = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n";
    QJsonArray responses;
    responses.append(QJsonObject{{"raw", ok}});
    // Consumed by the first try of /second; the response after it answers the repeat. The last
    // drop is left for /fourth.
    responses.append(QJsonObject{{"drop", true}});
    responses.append(QJsonObject{{"raw", ok}});
    responses.append(QJsonObject{{"drop", true}});
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "script"}, {"responses", responses}}));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/first"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"210 OK\r\n"}));
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/second"), 200);
    EXPECT_EQ(bodyLines(http), QStringList({"210 OK\r\n"}));
    EXPECT_EQ(server.requestLine(1), "GET /second HTTP/1.1");
    // Requests 1 and 2 are the same line: the caller made one call and saw one answer, while the
    // server was asked twice.
    EXPECT_EQ(server.requestLine(2), "GET /second HTTP/1.1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    HttpConnection fresh;
    ASSERT_EQ(fresh.open(server.url(), nullptr), 1);
    // This connection has carried no earlier response, so the drop is reported at once as -1 and
    // not tried again.
    EXPECT_EQ(fresh.get(HttpConnection::kKeepAlive, "/fourth"), -1);
    EXPECT_EQ(errors, QStringList({"HTTP Error: Unknown error."}));
}

// How responses are read: status line, headers, the body by its length, its
// chunks or the end of the connection, and what the error line shows.
struct ResponseCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *raw;
    // What get returns: the code of the final response, 0 when the answer has no status line, or
    // -1 when the connection ended without an answer.
    int status;
    // The lines with their line ends; a last piece cut off by the length has none.
    QStringList body;
    QStringList errors;
    bool followUp; // the connection is positioned at the next response afterwards
};

// gtest finds this by the argument's type and prints the case name in failures, instead of the
// bytes of the struct.
void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.name;
}

class HttpResponseTest : public HttpTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(HttpResponseTest, ReadsStatusHeadersAndBody)
{
    const ResponseCase &c = GetParam();
    QStringList responses{QString::fromLatin1(c.raw)};
    // Queued behind the case's own response, so it is answered correctly only if the client has
    // consumed exactly that response or moved to a new connection.
    if (c.followUp)
        responses.append("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nok\n");
    ASSERT_TRUE(server.startScript(responses));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), ""), 1);

    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/cgi"), c.status);
    EXPECT_EQ(bodyLines(http), c.body);
    char rest[8];
    // Asking past the end must give 0 and neither wait nor hand out bytes that follow the body.
    // With a length of 4, "210 OK\r\n" gives "210 " and then nothing.
    EXPECT_EQ(http.readBody(rest, sizeof rest), 0) << "the body is over";
    // An error status adds one line, built from Location or the challenge header where the status
    // calls for it. A 302 or 401 without that header gives its status but no line.
    EXPECT_EQ(errors, c.errors);
    if (c.followUp) {
        EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/next"), 200);
        EXPECT_EQ(bodyLines(http), QStringList({"ok\n"}));
    }
}

// Chunk sizes are hexadecimal and outrank Content-Length: "7;ext=1" takes the 7 bytes of "210
// OK\n", its extension ignored, and "A" takes the 10 bytes of "rock x y\r\n"; the trailer is
// skipped. HTTP/1.1 with neither length nor chunks has an empty body, unless Connection: close
// lets it run to the end of the connection. A 204 has no body even if a length is given, and a 100
// is passed over for the response behind it. Quotes around a Location do not reach the error line.
INSTANTIATE_TEST_SUITE_P(
    Responses, HttpResponseTest,
    ::testing::Values(
        ResponseCase{
            "ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n", 200, {"210 OK\r\n"}, {}, true},
        ResponseCase{"ContentLengthStopsMidLine",
                     "HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\n210 OK\r\n",
                     200,
                     {"210 "},
                     {},
                     false},
        ResponseCase{"ContinueThenOk",
                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nyes\n",
                     200,
                     {"yes\n"},
                     {},
                     true},
        ResponseCase{"ChunkedWinsOverContentLength",
                     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "7;ext=1\r\n210 OK\n\r\nA\r\nrock x y\r\n\r\n0\r\nX-Trailer: t\r\n\r\n",
                     200,
                     {"210 OK\n", "rock x y\r\n"},
                     {},
                     true},
        ResponseCase{
            "EmptyChunkedBody", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n0\r\n\r\n", 200, {}, {}, true},
        ResponseCase{"NoBodyAnnounced", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", 200, {}, {}, true},
        ResponseCase{"UntilClose",
                     "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n210 OK\r\n.\r\n",
                     200,
                     {"210 OK\r\n", ".\r\n"},
                     {},
                     false},
        ResponseCase{"NoContent",
                     "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n",
                     204,
                     {},
                     {"HTTP Error: No Content"},
                     false},
        ResponseCase{"RedirectWithLocation",
                     "HTTP/1.1 302 Found\r\nLocation: http://elsewhere.invalid/cgi\r\nContent-Length: 0\r\n\r\n",
                     302,
                     {},
                     {"HTTP Error: Retry at http://elsewhere.invalid/cgi"},
                     true},
        ResponseCase{"RedirectWithoutLocation", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", 302, {}, {}, true},
        ResponseCase{"UseProxy",
                     "HTTP/1.1 305 Use Proxy\r\nLocation: \"http://p.invalid/\"\r\n\r\n",
                     305,
                     {},
                     {"HTTP Error: Retry with proxy at http://p.invalid/"},
                     true},
        ResponseCase{"NotFound",
                     "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\ngone\n",
                     404,
                     {"gone\n"},
                     {"HTTP Error: Not Found"},
                     true},
        ResponseCase{"ChallengeWithoutHeader", "HTTP/1.1 401 Unauthorized\r\n\r\n", 401, {}, {}, true},
        ResponseCase{"Challenge",
                     "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=cddb\r\n\r\n",
                     401,
                     {},
                     {"HTTP Error: Challenge is Basic realm=cddb"},
                     true},
        ResponseCase{"ProxyChallenge",
                     "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=p\r\n\r\n",
                     407,
                     {},
                     {"HTTP Error: Proxy challenge is Basic realm=p"},
                     true},
        ResponseCase{"ServerError",
                     "HTTP/1.1 503 Busy\r\nRetry-After: 120\r\nContent-Length: 0\r\n\r\n",
                     503,
                     {},
                     {"HTTP Error: Busy"},
                     true},
        // HTTP/1.0 without keep-alive: the next request goes on a new
        // connection, and a body without length runs to the end of this one.
        ResponseCase{"Http10ClosesAfterTheResponse",
                     "HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n",
                     200,
                     {"210 OK\r\n"},
                     {},
                     true},
        ResponseCase{
            "Http10BodyUntilClose", "HTTP/1.0 200 OK\r\n\r\n210 OK\r\n.\r\n", 200, {"210 OK\r\n", ".\r\n"}, {}, true},
        ResponseCase{"ConnectionCloseWithLength",
                     "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 8\r\n\r\n210 OK\r\n",
                     200,
                     {"210 OK\r\n"},
                     {},
                     true},
        ResponseCase{"NoStatusLine", "garbage\r\n\r\n", 0, {}, {"HTTP Error: Unknown error."}, true},
        ResponseCase{"ClosedWithoutAnswer", "", -1, {}, {"HTTP Error: Unknown error."}, false}),
    [](const ::testing::TestParamInfo<ResponseCase> &row) { return std::string(row.param.name); });

TEST_F(HttpTest, HeaderFieldsAreKept)
{
    // The two Location headers differ in case, so this also checks that names are matched without
    // regard to it.
    ASSERT_TRUE(server.startScript({"HTTP/1.1 503 Busy\r\nRetry-After: 120\r\nLocation: a\r\nLOCATION: b\r\n"
                                    "Content-Length: 0\r\n\r\n"}));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    EXPECT_EQ(http.get(HttpConnection::kKeepAlive, "/"), 503);
    EXPECT_EQ(http.retryAfter, "120");
    EXPECT_EQ(http.location, "b"); // a later header of the same name replaces the first
    // A header that was not sent stays without a value, which is how a missing challenge is told
    // from one that was received.
    EXPECT_FALSE(http.wwwAuthenticate.has_value());
}

TEST_F(HttpTest, InvalidUrlsMakeNoConnection)
{
    struct Case {
        const char *server;
        const char *proxy;
        const char *error;
    };
    // In turn: no scheme, no host, a port above 65535, a line break that would start a new header
    // line, and a proxy without a scheme. The error line quotes the URL as given and says whether
    // it was the server's or the proxy's.
    const Case cases[] = {
        {"cddb.invalid/cgi", nullptr, "HTTP Error: Invalid URL: cddb.invalid/cgi"},
        {"http:///cgi", nullptr, "HTTP Error: Invalid URL: http:///cgi"},
        {"http://cddb.invalid:99999", nullptr, "HTTP Error: Invalid URL: http://cddb.invalid:99999"},
        {"http://a\r\nX: y", nullptr, "HTTP Error: Invalid URL: http://a\r\nX: y"},
        {"http://cddb.invalid", "proxy.invalid:3128", "HTTP Error: Invalid Proxy URL: proxy.invalid:3128"},
    };
    for (const Case &c : cases) {
        errors.clear();
        HttpConnection http;
        EXPECT_EQ(http.open(c.server, c.proxy), 0) << c.server;
        EXPECT_EQ(http.socket, -1) << "no socket was made for " << c.server;
        EXPECT_EQ(errors, QStringList({c.error}));
    }
}

TEST(UrlEncode, EscapesWhatAQueryCannotHold)
{
    struct Case {
        const char *text;
        // Size of the buffer, counting the terminating zero.
        std::size_t room;
        const char *written;
        // Length written without the terminating zero, or 0 when the text did not fit.
        std::size_t result;
    };
    // An escape is written whole or not at all: with room for 4, "ab&c" stops at "ab", since "%26"
    // and the zero need four more bytes and two are left. "abcd" fills the room with "abc" and the
    // zero, yet still returns 0 because the "d" is lost. Bytes above 127 pass unchanged.
    const Case cases[] = {
        {"cddb query c016602 2", 64, "cddb+query+c016602+2", 20},
        {"a?b+c/d.e-f_g*h", 64, "a%3Fb%2Bc/d.e-f_g*h", 19},
        {"u@h !\"#$%&'(),:;<=>?{\\}~", 128, "u@h+%21%22%23%24%25%26%27%28%29%2C%3A%3B%3C%3D%3E%3F%7B%5C%7D%7E", 64},
        {"\xc3\xa9", 8, "\xc3\xa9", 2},
        {"a\r\nHost: x", 64, "a%0D%0AHost%3A+x", 16}, // a line break never reaches the request
        {"ab&c", 4, "ab", 0},
        {"abcd", 4, "abc", 0},
    };
    for (const Case &c : cases) {
        char buffer[256];
        // Filled with a visible letter, so a missing terminating zero shows up as trailing X
        // characters in the comparison.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(urlEncode(c.text, buffer, c.room), c.result) << c.text;
        EXPECT_STREQ(buffer, c.written) << c.text;
    }
    EXPECT_EQ(urlEncode("x", nullptr, 10), 0u);
}

// A CDDB conversation handing its commands to the transport.
class HttpCommandTest : public HttpTest {
protected:
    void SetUp() override
    {
        // Hides the base version, so it has to be called here, or no error lines would be
        // collected.
        HttpTest::SetUp();
        // These values reappear in each request: the path before "?cmd=", user and host in
        // "&hello=u+h+...", and the level in "&proto=4".
        conversation.scriptPath = "/~cddb/cddb.cgi";
        conversation.helloUser = "u";
        conversation.helloHost = "h";
        conversation.protocolLevel = 4;
    }

    CddbConnection conversation;
};

TEST_F(HttpCommandTest, CommandBecomesTheQueryOfOneGet)
{
    ASSERT_TRUE(server.startScript(
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}));
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    // Pieces without a line feed are only collected.
    const char first[] = "cddb query c016602 2 ";
    // The size leaves out the literal's terminating zero. The return value counts the command's
    // own characters, not the longer encoded text.
    EXPECT_EQ(http.sendCommand(conversation, first, sizeof first - 1), int(sizeof first - 1));
    EXPECT_TRUE(server.requests().isEmpty());
    // The trailing space is kept as "+", so the next piece joins on correctly: "2+" and "150"
    // become "2+150".
    EXPECT_EQ(http.pendingRequest(), "/~cddb/cddb.cgi?cmd=cddb+query+c016602+2+");
    const char rest[] = "150 14295 358\n";
    // The line feed ends the command and is not sent itself. It makes sendCommand append hello and
    // proto and issue the GET, which takes the first scripted response.
    EXPECT_EQ(http.sendCommand(conversation, rest, sizeof rest - 1), int(sizeof rest - 1));
    EXPECT_EQ(server.requestLine(0), "GET /~cddb/cddb.cgi?cmd=cddb+query+c016602+2+150+14295+358"
                                     "&hello=u+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
    EXPECT_EQ(http.pendingRequest(), "");

    // Any status but 200 fails the command; the URL is emptied all the same.
    EXPECT_EQ(http.sendCommand(conversation, "sites\n", 6), -1);
    EXPECT_EQ(http.pendingRequest(), "");
    EXPECT_EQ(errors, QStringList({"HTTP Error: Oops"}));
}

TEST_F(HttpCommandTest, UserTextsCannotAddRequestLines)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}));
    conversation.helloUser = "u\r\nX-Injected: 1";
    conversation.scriptPath = "/cgi bin/cddb.cgi\r\nX-Other: 2";
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    EXPECT_EQ(http.sendCommand(conversation, "sites\n", 6), 6);
    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    EXPECT_FALSE(heads[0].contains("\r\nX-Injected")) << heads[0].toStdString();
    EXPECT_FALSE(heads[0].contains("\r\nX-Other")) << heads[0].toStdString();
    // Path and query are escaped differently: a space becomes "%20" in the path but "+" in the
    // query, and a colon stays in the path but becomes "%3A" in the query. In both, the line break
    // becomes "%0D%0A", so the request line stays one line.
    EXPECT_EQ(server.requestLine(0), "GET /cgi%20bin/cddb.cgi%0D%0AX-Other:%202?cmd=sites"
                                     "&hello=u%0D%0AX-Injected%3A+1+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
}

TEST_F(HttpCommandTest, OpenedByTheConversationFollowsItsCancel)
{
    // The server takes its time; Cancel from the main thread ends the wait.
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, 30));
    // The conversation has no connection of its own here; it supplies the settings and the cancel
    // that the transport follows.
    std::unique_ptr<CddbHttpTransport> transport = openHttpTransport(conversation, server.url(), "");
    ASSERT_NE(transport, nullptr);
    ASSERT_EQ(transport->tcp().connected, 1);

    // Both are written by the worker while the main thread runs. The result is stored before done
    // is set, so whoever sees done also sees the result.
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = transport->sendCommand(conversation, "sites\n", 6);
        done = true;
    });
    // Cancelling only after the request has arrived makes sure the worker is past sending and
    // waits for the answer.
    const bool asked = QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000);
    conversation.cancel();
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    // Join before the assertions: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    worker.join();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(transport->tcp().socketError, kSocketInterrupted);
    // A cancelled command returns -1 like a failed one, but reports nothing; the socket error
    // tells the two apart.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
