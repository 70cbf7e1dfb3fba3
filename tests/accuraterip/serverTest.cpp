// The loopback AccurateRip server and the reader together: the answers the
// database gives, fetched over HTTP as the program will (one GET of the
// request path), read and judged.
#include "accuraterip/dbarAnswer.h"
#include "accuraterip/verdict.h"

#include "referenceTools.h"
#include "support/accurateRipServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Both the path requested and the bytes served are made from these ids, and the reader gets them
// again to check the answer against.
const accuraterip::DiscIds kIds{2, 0x000061a8, 0x00011171, 0x19010a03};

// Keeps status and error apart because a request can end without any HTTP response. The status is
// then 0 and only the error tells what happened.
struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// Blocks the test while Qt's event loop runs the request. The manager is declared before the
// reply, so the reply is destroyed first.
Fetched fetch(const QString &url, int timeoutMs = 5000)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("quendril-test"));
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The wait is 5 seconds longer than the transfer timeout, so a silent server ends the request
    // through Qt's own timeout and not through this expectation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, timeoutMs + 5000));
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(), reply->readAll()};
}

} // namespace

TEST(AccurateRipServer, AnswersAsTheDatabaseDoes)
{
    AccurateRipServer server;
    ASSERT_TRUE(server.start());
    const QString path = accuraterip::requestPath(kIds);
    // Two tracks make a pressing of 13 + 2 * 9 = 31 bytes, so the answer of several pressings
    // below is three such blocks in a row, 93 bytes.
    const QByteArray v2 = artest::pressingBytes(kIds, {{12, 0x1234}, {12, 0x5678}});
    const QByteArray v1 = artest::pressingBytes(kIds, {{3, 0xAB}, {3, 0xCD}});
    const QByteArray other = artest::pressingBytes(kIds, {{5, 0x9}, {5, 0x99}});
    struct Case {
        const char *name;
        QByteArray served;
        std::vector<QString> verdicts; // of tracks with v1 0xAB/0xCD and v2 0x1234/0x9999
        QString error;
    };
    const std::vector<Case> cases = {
        {"one pressing", v2, {"Accurate (confidence 12)", "Not accurate: database has 1 pressings, none match"}, {}},
        {"several pressings", v2 + v1 + other, {"Accurate (confidence 12)", "Accurate (confidence 3, v1)"}, {}},
        {"a mismatch",
         other,
         {"Not accurate: database has 1 pressings, none match", "Not accurate: database has 1 pressings, none match"},
         {}},
        {"malformed",
         "<html>busy</html>",
         {},
         QStringLiteral("The AccurateRip server %1 sent an answer that is not a dBAR file.").arg(server.url())},
        {"oversized",
         QByteArray(accuraterip::kMaxAnswerBytes + 9, '\x02'),
         {},
         QStringLiteral("The AccurateRip server %1 sent an answer larger than 524288 bytes.").arg(server.url())},
    };
    // Each round serves a new answer under the same path, so a case sees only its own bytes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.serve(path, c.served));
        const Fetched got = fetch(server.url(path));
        ASSERT_EQ(got.status, 200);
        const accuraterip::DbarAnswer answer = accuraterip::readDbarAnswer(got.body, kIds, server.url());
        EXPECT_EQ(answer.error, c.error);
        // The error cases list no verdicts, so going on would index an empty vector.
        if (!answer.ok())
            continue;
        // Each row gives v1, then v2. With several pressings track 1 matches both v2 at 12 and v1
        // at 3, and v2 is reported; track 2 matches only v1 0xCD.
        const std::vector<accuraterip::TrackChecksums> rip = {{0xAB, 0x1234, 0}, {0xCD, 0x9999, 0}};
        for (std::size_t t = 0; t < rip.size(); ++t)
            EXPECT_EQ(accuraterip::verdictText(accuraterip::trackVerdict(&answer, int(t), rip[t])), c.verdicts[t]);
    }
    const QStringList requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    // The log holds the request line and the user agent with a tab between them.
    EXPECT_EQ(requests.front(), "GET " + path + " HTTP/1.1\tquendril-test");
}

TEST(AccurateRipServer, UnknownDiscIs404)
{
    AccurateRipServer server;
    ASSERT_TRUE(server.start());
    // Nothing was served under this path, which is what makes the server answer 404.
    const Fetched got = fetch(server.url(accuraterip::requestPath(kIds)));
    EXPECT_EQ(got.status, 404);
    EXPECT_EQ(got.error, QNetworkReply::ContentNotFoundError);
    // An unknown disc is passed on as a null answer, not as an empty one.
    EXPECT_EQ(accuraterip::verdictText(accuraterip::trackVerdict(nullptr, 0, {})), "Not in the database");
}

TEST(AccurateRipServer, AHangEndsAtTheTimeout)
{
    AccurateRipServer server;
    ASSERT_TRUE(server.start());
    const QString path = accuraterip::requestPath(kIds);
    ASSERT_TRUE(server.hang(path));
    // With 300 ms the wait may last up to 5300 ms, but the transfer timeout cancels the request
    // long before that.
    const Fetched got = fetch(server.url(path), 300);
    EXPECT_EQ(got.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(got.body.isEmpty());
}
