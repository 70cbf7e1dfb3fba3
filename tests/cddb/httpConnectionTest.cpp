/*
 * Drives CDDB commands over HTTP against a loopback server that plays scripted answers, and checks
 * the requests it received, the reply lines read back and the error lines reported. A typical test
 * starts a script, opens the conversation, sends a command and then reads the body. Opening only
 * takes in the addresses, so a refused connection, an unknown host or a timeout shows up in the
 * send. The error sink writes into the fixture, so it is attached before the exchange and detached
 * before the fixture goes. URL escaping and the splitting of a body into lines are also tested by
 * themselves, without a server.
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
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A CDDB conversation over HTTP to a scripted loopback server.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ordinary report lines are dropped. Error lines are kept in order, so a test can compare
        // the whole list and also notice an error it did not expect.
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors.append(withoutNumber(text)); });
        // These three values come back at the end of the request lines:
        // hello=u+h+QUENDRIL+1.11&proto=4.
        conversation.helloUser = "u";
        conversation.helloHost = "h";
        conversation.protocolLevel = 4;
    }
    // The error sink holds a pointer to this fixture and must not outlive it.
    void TearDown() override { report::detachLines(); }

    // Returns 1 when the addresses are accepted and 0 when one is invalid. An empty proxy means
    // straight to the server; a null one is not passed here, as constData() of an empty array
    // still points to an empty string.
    int open(const QByteArray &serverUrl, const QByteArray &proxy = {})
    {
        return conversation.openHttp(serverUrl.constData(), proxy.constData(), "/~cddb/cddb.cgi");
    }
    // Returns the length of the command on success, 6 for "sites\n", and -1 on failure. The line
    // feed belongs to the command: without it the text is only collected and no request goes out.
    int send(const char *command) { return conversation.sendCommand(command, std::strlen(command)); }

    // Reads the body line by line up to its end.
    QStringList bodyLines()
    {
        QStringList lines;
        char line[512];
        // Ends on a null return as well as on an empty line. The null check comes first, so the
        // buffer is not looked at after a failed read. The bound of 100 keeps a reader that never
        // reaches its end from hanging the test.
        for (int i = 0; i < 100 && conversation.readReplyLine(line, sizeof line) && line[0]; ++i)
            lines.append(QString::fromLatin1(line));
        return lines;
    }

    QStringList errors;
    LoopbackServer server;
    // Declared after the server and so destroyed before it: the client side is gone while the
    // server still exists.
    CddbConnection conversation;
};

TEST_F(HttpTest, RequestStraightToTheServerOnOneKeptConnection)
{
    // The lengths have to match the bodies exactly: "210 OK\r\n" is 8 bytes and "second line\r\n"
    // 13, together 21. A wrong count would shift where the next response starts on the shared
    // connection.
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 21\r\n\r\n210 OK\r\nsecond line\r\n",
                                    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nnext\n"}));
    ASSERT_EQ(open(server.url()), 1);
    EXPECT_EQ(send("sites\n"), 6);
    EXPECT_EQ(bodyLines(), QStringList({"210 OK\r\n", "second line\r\n"}));

    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    // The line feed that ends the command is not part of the query.
    EXPECT_EQ(server.requestLine(0), "GET /~cddb/cddb.cgi?cmd=sites&hello=u+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
    EXPECT_TRUE(heads[0].contains("\r\nHost: 127.0.0.1:" + QString::number(server.port()) + "\r\n"))
        << heads[0].toStdString();
    EXPECT_TRUE(heads[0].contains("\r\nUser-Agent: QUENDRIL/1.11\r\n")) << heads[0].toStdString();

    // The same connection carries the next request.
    EXPECT_EQ(send("cddb read rock 1\n"), 17);
    EXPECT_EQ(bodyLines(), QStringList({"next\n"}));
    // One number per request, telling which connection carried it: both came over the first.
    EXPECT_EQ(server.connections(), QList<int>({1, 1}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HttpTest, RequestThroughProxyUsesTheAbsoluteUrl)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nok\r\n"}));
    // The CDDB server's name is never looked up: only the proxy is contacted.
    ASSERT_EQ(open("http://cddb.invalid:8080", server.url()), 1);
    // Names under .invalid do not resolve, so success here shows that the server's name was left
    // to the proxy.
    EXPECT_EQ(send("sites\n"), 6);
    EXPECT_EQ(bodyLines(), QStringList({"ok\r\n"}));
    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(server.requestLine(0),
              "GET http://cddb.invalid:8080/~cddb/cddb.cgi?cmd=sites&hello=u+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
    // Host names the CDDB server and its port (not 80), also through a proxy.
    EXPECT_TRUE(heads[0].contains("\r\nHost: cddb.invalid:8080\r\n")) << heads[0].toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A refused connection names who refused it: the server, or the proxy.
TEST_F(HttpTest, ARefusedConnectionNamesTheServerOrTheProxy)
{
    const QString refused = cddbtest::refusingEntry();
    // Opening succeeds although nothing listens there; the refusal comes with the send.
    ASSERT_EQ(open(("http://" + refused).toUtf8()), 1);
    EXPECT_EQ(send("sites\n"), -1);
    EXPECT_EQ(conversation.socketError, kSocketRefused);
    ASSERT_EQ(open("http://cddb.invalid:8080", ("http://" + refused).toUtf8()), 1);
    EXPECT_EQ(send("sites\n"), -1);
    // The same address plays the server first and the proxy second, so both error lines are equal.
    // In the second round the line must not name cddb.invalid, which was never contacted.
    const QString text = "Socket Error: Connection refused by " + refused + ".";
    EXPECT_EQ(errors, QStringList({text, text})) << errors.join('|').toStdString();
}

TEST_F(HttpTest, AHostThatIsNotFoundIsNamed)
{
    ASSERT_EQ(open("http://cddb.invalid:8080"), 1);
    EXPECT_EQ(send("sites\n"), -1);
    // The lookup concerns the host alone, so the line leaves out port 8080.
    EXPECT_EQ(errors, QStringList({"TCP/IP Error: Host not found for cddb.invalid."}));
}

// The server goes away after a response without a word: the next request
// goes on a new connection.
TEST_F(HttpTest, ANewConnectionWhenTheServerHasClosedTheLast)
{
    const QString ok = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n";
    QJsonArray responses;
    // The response has no Connection: close header, so the client cannot tell from it that the
    // connection is about to end.
    responses.append(QJsonObject{{"raw", ok}, {"close", true}});
    responses.append(QJsonObject{{"raw", ok}, {"close", false}});
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "script"}, {"responses", responses}}));
    ASSERT_EQ(open(server.url()), 1);
    EXPECT_EQ(send("sites\n"), 6);
    EXPECT_EQ(bodyLines(), QStringList({"210 OK\r\n"}));
    EXPECT_EQ(send("sites\n"), 6);
    EXPECT_EQ(bodyLines(), QStringList({"210 OK\r\n"}));
    // The second request arrived over connection 2, and the caller saw no error.
    EXPECT_EQ(server.connections(), QList<int>({1, 2}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A kept connection the server closes as the request arrives has answered
// nothing: the request goes once more on a new connection. A new
// connection closed without an answer is an error.
TEST_F(HttpTest, AKeptConnectionClosedWithoutAnAnswerIsAskedAgain)
{
    const QString ok = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n";
    QJsonArray responses;
    responses.append(QJsonObject{{"raw", ok}});
    // Takes the second request and closes without answering. The third entry is there for the
    // repeat.
    responses.append(QJsonObject{{"drop", true}});
    responses.append(QJsonObject{{"raw", ok}});
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "script"}, {"responses", responses}}));
    ASSERT_EQ(open(server.url()), 1);
    EXPECT_EQ(send("sites\n"), 6);
    EXPECT_EQ(bodyLines(), QStringList({"210 OK\r\n"}));
    EXPECT_EQ(send("cddb read rock 1\n"), 17);
    EXPECT_EQ(bodyLines(), QStringList({"210 OK\r\n"}));
    // Request 0 was "sites"; 1 is the dropped one and 2 its repeat, which must be the same line.
    EXPECT_EQ(server.requestLine(1), server.requestLine(2));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HttpTest, AServerThatClosesWithoutAnswerIsAnError)
{
    QJsonArray responses;
    // More drops than one request needs, so a repeated attempt would meet another drop and not the
    // end of the script.
    for (int i = 0; i < 4; ++i)
        responses.append(QJsonObject{{"drop", true}});
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "script"}, {"responses", responses}}));
    ASSERT_EQ(open(server.url()), 1);
    EXPECT_EQ(send("sites\n"), -1);
    EXPECT_EQ(errors, QStringList({QStringLiteral("HTTP Error: Unknown error from 127.0.0.1:%1.")
                                       .arg(QUrl(QString::fromUtf8(server.url())).port())}));
}

// How responses are read: the body by its length, its chunks or the end of
// the connection, and what the error line shows.
struct ResponseCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *raw;
    bool ok; // the command succeeds (status 200)
    // The lines with their line ends, as the reader returns them. Not used when ok is false.
    QStringList body;
    // The exact error lines in order, with {server} where the host and port belong. An empty list
    // means that the command reports nothing, even if it fails.
    QStringList errors;
    bool followUp; // a next request is answered afterwards
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the parameter interface alone, because HttpTest already brings ::testing::Test and
// TestWithParam would add it a second time.
class HttpResponseTest : public HttpTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(HttpResponseTest, ReadsStatusHeadersAndBody)
{
    const ResponseCase &c = GetParam();
    QStringList responses{QString::fromLatin1(c.raw)};
    if (c.followUp)
        responses.append("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nok\n");
    ASSERT_TRUE(server.startScript(responses));
    ASSERT_EQ(open(server.url()), 1);

    EXPECT_EQ(send("sites\n"), c.ok ? 6 : -1);
    // A failed command leaves nothing to read, even if the response had a body: the "gone\n" of
    // the 404 is not handed out.
    EXPECT_EQ(bodyLines(), c.ok ? c.body : QStringList());
    // Each error names the server, as {server} stands for it.
    const QUrl url(QString::fromUtf8(server.url()));
    // A copy, since the case is const and the port is known only once the server runs.
    QStringList expected = c.errors;
    expected.replaceInStrings(QStringLiteral("{server}"), QStringLiteral("%1:%2").arg(url.host()).arg(url.port()));
    EXPECT_EQ(errors, expected);
    // Shows that the first response was consumed to its exact end. Bytes left over on a kept
    // connection would turn up in front of this answer.
    if (c.followUp) {
        EXPECT_EQ(send("sites\n"), 6);
        EXPECT_EQ(bodyLines(), QStringList({"ok\n"}));
    }
}

// Chunk sizes are hexadecimal and count the data alone: 7 covers "210 OK\n" and A, which is 10,
// covers "rock x y\r\n". The extension, the chunk line breaks and the trailer must not reach the
// body. Status 204 fails like the others, as only 200 counts as success. A 302 without Location
// and a 401 without WWW-Authenticate fail without an error line, because the line would show just
// that header.
INSTANTIATE_TEST_SUITE_P(
    Responses, HttpResponseTest,
    ::testing::Values(
        ResponseCase{
            "ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n", true, {"210 OK\r\n"}, {}, true},
        ResponseCase{"ContinueThenOk",
                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nyes\n",
                     true,
                     {"yes\n"},
                     {},
                     true},
        ResponseCase{"Chunked",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "7;ext=1\r\n210 OK\n\r\nA\r\nrock x y\r\n\r\n0\r\nX-Trailer: t\r\n\r\n",
                     true,
                     {"210 OK\n", "rock x y\r\n"},
                     {},
                     true},
        ResponseCase{
            "EmptyChunkedBody", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n0\r\n\r\n", true, {}, {}, true},
        ResponseCase{"UntilClose",
                     "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n210 OK\r\n.\r\n",
                     true,
                     {"210 OK\r\n", ".\r\n"},
                     {},
                     true},
        ResponseCase{"NoContent",
                     "HTTP/1.1 204 No Content\r\n\r\n",
                     false,
                     {},
                     {"HTTP Error: No Content ({server})"},
                     true},
        ResponseCase{"RedirectWithLocation",
                     "HTTP/1.1 302 Found\r\nLocation: http://elsewhere.invalid/cgi\r\nContent-Length: 0\r\n\r\n",
                     false,
                     {},
                     {"HTTP Error: Retry at http://elsewhere.invalid/cgi ({server})"},
                     true},
        ResponseCase{"RedirectWithoutLocation", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", false, {}, {}, true},
        ResponseCase{"NotFound",
                     "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\ngone\n",
                     false,
                     {},
                     {"HTTP Error: Not Found ({server})"},
                     true},
        ResponseCase{"ChallengeWithoutHeader", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", false, {}, {}, true},
        ResponseCase{"Challenge",
                     "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=cddb\r\nContent-Length: 0\r\n\r\n",
                     false,
                     {},
                     {"HTTP Error: Challenge is Basic realm=cddb ({server})"},
                     true},
        ResponseCase{"ServerError",
                     "HTTP/1.1 503 Busy\r\nRetry-After: 120\r\nContent-Length: 0\r\n\r\n",
                     false,
                     {},
                     {"HTTP Error: Busy ({server})"},
                     true},
        // HTTP/1.0 without keep-alive: the next request goes on a new
        // connection, and a body without length runs to the end of this one.
        ResponseCase{"Http10ClosesAfterTheResponse",
                     "HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n",
                     true,
                     {"210 OK\r\n"},
                     {},
                     true},
        ResponseCase{
            "Http10BodyUntilClose", "HTTP/1.0 200 OK\r\n\r\n210 OK\r\n.\r\n", true, {"210 OK\r\n", ".\r\n"}, {}, true},
        ResponseCase{"NoStatusLine", "garbage\r\n\r\n", false, {}, {"HTTP Error: Unknown error from {server}."}, false}),
    [](const ::testing::TestParamInfo<ResponseCase> &row) { return std::string(row.param.name); });

TEST_F(HttpTest, InvalidUrlsMakeNoRequest)
{
    struct Case {
        const char *server;
        const char *proxy;
        const char *error;
    };
    // In order: no scheme, no host, a port above 65535, a line break inside the host, and a proxy
    // without a scheme. The last has a valid server, so the error must name the proxy.
    const Case cases[] = {
        {"cddb.invalid/cgi", "", "HTTP Error: Invalid URL: cddb.invalid/cgi"},
        {"http:///cgi", "", "HTTP Error: Invalid URL: http:///cgi"},
        {"http://cddb.invalid:99999", "", "HTTP Error: Invalid URL: http://cddb.invalid:99999"},
        {"http://a\r\nX: y", "", "HTTP Error: Invalid URL: http://a\r\nX: y"},
        {"http://cddb.invalid", "proxy.invalid:3128", "HTTP Error: Invalid Proxy URL: proxy.invalid:3128"},
    };
    for (const Case &c : cases) {
        errors.clear();
        EXPECT_EQ(conversation.openHttp(c.server, c.proxy, "/cgi"), 0) << c.server;
        EXPECT_EQ(conversation.connected, 0);
        // Sending after a refused open fails without adding a second error line.
        EXPECT_EQ(send("sites\n"), -1);
        EXPECT_EQ(errors, QStringList({c.error}));
    }
}

TEST(UrlEncode, EscapesWhatAQueryCannotHold)
{
    struct Case {
        const char *text;
        // Size of the buffer including the terminating null, so a room of 4 holds three
        // characters.
        std::size_t room;
        const char *written;
        std::size_t result;
    };
    // A space becomes + and a real + becomes %2B, so the two stay apart. Bytes above 127 pass
    // unchanged. In "ab&c" with room 4, %26 no longer fits after "ab": the escape is left out
    // whole and the result is 0, as it is for "abcd", which is cut to "abc".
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
        // Filled with a visible character, so that a missing terminating null makes the string
        // comparison fail.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(urlEncode(c.text, buffer, c.room), c.result) << c.text;
        EXPECT_STREQ(buffer, c.written) << c.text;
    }
    EXPECT_EQ(urlEncode("x", nullptr, 10), 0u);
}

TEST(BodyLine, LinesUpToTheirLineFeedOrTheBuffer)
{
    const QByteArray body("210 OK\r\nlonger line\nend");
    qsizetype position = 0;
    // Room for 7 characters and the null. "210 OK\r\n" has 8, so its line feed arrives as a line
    // of its own; "longer line\n" splits after "longer ". The last line, "end", has no line feed
    // and ends with the body.
    char line[8];
    QStringList lines;
    for (int i = 0; i < 10 && bodyLine(body, position, line, sizeof line)[0]; ++i)
        lines << QString::fromLatin1(line);
    EXPECT_EQ(lines, QStringList({"210 OK\r", "\n", "longer ", "line\n", "end"}));
}

TEST_F(HttpTest, CommandBecomesTheQueryOfOneGet)
{
    ASSERT_TRUE(server.startScript(
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}));
    // Used directly here. The conversation is not opened and only supplies the hello and protocol
    // values.
    HttpConnection http;
    ASSERT_EQ(http.open(server.url(), nullptr), 1);
    // Pieces without a line feed are only collected.
    const char first[] = "cddb query c016602 2 ";
    // The whole piece counts as accepted although nothing has been sent yet.
    EXPECT_EQ(http.sendCommand(conversation, first, sizeof first - 1), int(sizeof first - 1));
    EXPECT_TRUE(server.requests().isEmpty());
    // The trailing space is kept as +, so the next piece joins on as a separate word.
    EXPECT_EQ(http.pendingRequest(), "?cmd=cddb+query+c016602+2+");
    const char rest[] = "150 14295 358\n";
    // The line feed in this piece sets off the request with everything collected so far.
    EXPECT_EQ(http.sendCommand(conversation, rest, sizeof rest - 1), int(sizeof rest - 1));
    EXPECT_EQ(server.requestLine(0), "GET /?cmd=cddb+query+c016602+2+150+14295+358"
                                     "&hello=u+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
    EXPECT_EQ(http.pendingRequest(), "");

    // Any status but 200 fails the command; the URL is emptied all the same.
    EXPECT_EQ(http.sendCommand(conversation, "sites\n", 6), -1);
    EXPECT_EQ(http.pendingRequest(), "");
    EXPECT_EQ(errors, QStringList({QStringLiteral("HTTP Error: Oops (127.0.0.1:%1)")
                                       .arg(QUrl(QString::fromUtf8(server.url())).port())}));
}

TEST_F(HttpTest, UserTextsCannotAddRequestLines)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}));
    conversation.helloUser = "u\r\nX-Injected: 1";
    // The path is escaped by other rules than the query: its space becomes %20 and its colon
    // stays, while the hello text gets + and %3A. In both, a line break becomes %0D%0A and cannot
    // start a new header line.
    ASSERT_EQ(conversation.openHttp(server.url().constData(), "", "/cgi bin/cddb.cgi\r\nX-Other: 2"), 1);
    EXPECT_EQ(send("sites\n"), 6);
    const QStringList heads = server.requests();
    ASSERT_EQ(heads.size(), 1);
    EXPECT_FALSE(heads[0].contains("\r\nX-Injected")) << heads[0].toStdString();
    EXPECT_FALSE(heads[0].contains("\r\nX-Other")) << heads[0].toStdString();
    EXPECT_EQ(server.requestLine(0), "GET /cgi%20bin/cddb.cgi%0D%0AX-Other:%202?cmd=sites"
                                     "&hello=u%0D%0AX-Injected%3A+1+h+QUENDRIL+1.11&proto=4 HTTP/1.1");
}

// A body past the bound is never taken whole: the reader gets the first
// part, then an error naming the server.
TEST_F(HttpTest, ABodyPastTheBoundIsAnErrorNamingTheServer)
{
    const QByteArray line(1023, 'x');
    QByteArray raw = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(3 << 20) + "\r\n\r\n";
    // 3072 characters repeated 1024 times give the 3145728 bytes announced. There is no line feed
    // among them, so each read is cut by the buffer and not by a line end.
    ASSERT_TRUE(server.startScript({QString::fromLatin1(raw) + QString(3 << 10, QChar(u'x')).repeated(1 << 10)}));
    ASSERT_EQ(open(server.url()), 1);
    // The status is 200, so the command itself succeeds; the bound is met while the body is being
    // read.
    EXPECT_EQ(send("sites\n"), 6);
    char piece[4096];
    std::int64_t taken = 0;
    while (const char *got = conversation.readReplyLine(piece, sizeof piece)) {
        // An empty line would mean a regular end of the body, and a reader would take the cut
        // answer for a complete one. The loop must end on null instead.
        ASSERT_NE(got[0], '\0') << taken << errors.join('|').toStdString();
        taken += std::int64_t(std::strlen(got));
    }
    EXPECT_EQ(taken, HttpConnection::kBodyLimit);
    EXPECT_EQ(errors, QStringList({"HTTP Error: The answer of 127.0.0.1 is larger than 2 MiB."}));
}

// The step's time counts from the request's start, and its end is told to
// the server loop, which names the server.
TEST_F(HttpTest, TheStepTimeoutCountsFromTheStart)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n"}, 5));
    conversation.stepTimeout = std::chrono::milliseconds(500);
    ASSERT_EQ(open(server.url()), 1);
    // Taken after the open, so that only the request is measured.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send("sites\n"), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(conversation.timedOut, 1);
    EXPECT_GE(took, std::chrono::milliseconds(500));
    // Leaves 2000 ms above the timeout for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HttpTest, TheTraceShowsTheExchange)
{
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n210 OK\r\n"}));
    conversation.trace = true;
    ASSERT_EQ(open(server.url()), 1);
    // Capturing starts after the open, so the output holds the exchange alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(send("sites\n"), 6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GET /~cddb/cddb.cgi?cmd=sites&hello=u+h+QUENDRIL+1.11&proto=4 HTTP/1.1\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("HTTP 200 OK\r\n"), std::string::npos) << out;
    // The body follows the blank line that ends the header, and it is in the trace although no
    // reply line has been read yet.
    EXPECT_NE(out.find("\r\n\r\n210 OK\r\n"), std::string::npos) << out;
}

TEST_F(HttpTest, CancelFromAnotherThreadEndsTheRequestAtOnce)
{
    // The server takes its time; Cancel from the main thread ends the wait.
    ASSERT_TRUE(server.startScript({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, 30));
    // Written by the worker and read by the main thread, hence atomic.
    std::atomic<int> result{0};
    std::atomic<int> error{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The transport is made and used on the thread of the lookup.
        if (open(server.url()) == 1) {
            result = send("sites\n");
            // Read before the transport is closed, so it is the error the send left behind.
            error = conversation.socketError;
        }
        conversation.closeTransport();
        // Set last: once it is seen, the transport has been closed too.
        done = true;
    });
    // Waits until the request has reached the server, so that the cancel meets a send that is
    // waiting for its answer.
    const bool asked = QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000);
    const auto cancelled = std::chrono::steady_clock::now();
    conversation.cancel();
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    const auto took = std::chrono::steady_clock::now() - cancelled;
    // Must come before the assertions: a failing ASSERT returns from the test, and destroying a
    // thread that was not joined ends the program.
    worker.join();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(ended);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(result, -1);
    // A cancel is told apart by its socket error and, unlike a refused connection, reports no
    // error line.
    EXPECT_EQ(error, kSocketInterrupted);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
