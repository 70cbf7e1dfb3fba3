// The loopback Cover Art Archive stand-in, asked as the program will ask the
// real one: for the release's front cover, then the release group's,
// following the archive's redirect, bounded in size and time. The fetch
// here is the tests' own, straight on QNetworkAccessManager.

#include "support/coverArtServer.h"
#include "cover/coverArtArchive.h"
#include "cover/coverImage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

using namespace cover;

namespace {

const QString kRelease = QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffdd");
const QString kGroup = QStringLiteral("f5093c06-23e3-404f-aeaa-40f72885ee3a");
const QString kData = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/");

QString releasePath()
{
    return coverArtPaths(kRelease, {}).value(0);
}

QString groupPath()
{
    return coverArtPaths({}, kGroup).value(0);
}

QByteArray fixture(const QString &name)
{
    QFile file(kData + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    bool tooLarge = false;
};

// One GET: redirects followed (never from https to http), the body cut off
// past the cover limit, the whole given up after timeoutMs without data.
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs = 3000)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("quendril-tests"));
    QNetworkReply *reply = manager.get(request);
    // Read in bounded pieces, so that no more than a piece past the limit
    // is ever held.
    reply->setReadBufferSize(256 * 1024);
    Fetched fetched;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        fetched.body += reply->readAll();
        if (fetched.body.size() > kMaxCoverBytes) {
            fetched.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!fetched.tooLarge && reply->isOpen())
        fetched.body += reply->readAll();
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.error = reply->error();
    reply->deleteLater();
    return fetched;
}

// The cover of a release as the program will look for it: each path in
// turn until one gives an image.
std::optional<CoverImage> findCover(QNetworkAccessManager &manager, const QString &server, QByteArray *bytes)
{
    for (const QString &path : coverArtPaths(kRelease, kGroup)) {
        const Fetched fetched = fetch(manager, coverArtUrl(server, path));
        if (fetched.status == 200 && !fetched.tooLarge) {
            *bytes = fetched.body;
            return checkCoverImage(fetched.body);
        }
    }
    return std::nullopt;
}

TEST(CoverArtServerTest, RedirectToTheImage)
{
    CoverArtServer server;
    ASSERT_TRUE(
        server.start({{releasePath(), QJsonObject{{"redirect", kData + "cover.jpg"}, {"type", "image/jpeg"}}}}));
    QNetworkAccessManager manager;
    QByteArray bytes;
    const auto image = findCover(manager, server.url(), &bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type, ImageType::jpeg);
    EXPECT_EQ(bytes, fixture(QStringLiteral("cover.jpg")));
    EXPECT_EQ(server.requestLines(), (QStringList{QStringLiteral("GET %1 HTTP/1.1").arg(releasePath()),
                                                  QStringLiteral("GET /download/cover.jpg HTTP/1.1")}));
}

TEST(CoverArtServerTest, FallsBackToTheReleaseGroup)
{
    CoverArtServer server;
    ASSERT_TRUE(server.start({{releasePath(), QJsonObject{{"status", 404}}},
                              {groupPath(), QJsonObject{{"redirect", kData + "cover.png"}, {"type", "image/png"}}}}));
    QNetworkAccessManager manager;
    QByteArray bytes;
    const auto image = findCover(manager, server.url(), &bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type, ImageType::png);
    EXPECT_EQ(bytes, fixture(QStringLiteral("cover.png")));
    EXPECT_EQ(server.requestLines(), (QStringList{QStringLiteral("GET %1 HTTP/1.1").arg(releasePath()),
                                                  QStringLiteral("GET %1 HTTP/1.1").arg(groupPath()),
                                                  QStringLiteral("GET /download/cover.png HTTP/1.1")}));
}

TEST(CoverArtServerTest, NoCoverAnywhere)
{
    CoverArtServer server;
    ASSERT_TRUE(server.start({}));
    QNetworkAccessManager manager;
    const Fetched fetched = fetch(manager, coverArtUrl(server.url(), releasePath()));
    EXPECT_EQ(fetched.status, 404);
    EXPECT_EQ(fetched.error, QNetworkReply::ContentNotFoundError);
    QByteArray bytes;
    EXPECT_FALSE(findCover(manager, server.url(), &bytes));
    EXPECT_EQ(server.allRequestLines().size(), 3);
}

TEST(CoverArtServerTest, NotAnImage)
{
    CoverArtServer server;
    ASSERT_TRUE(server.start({{releasePath(), QJsonObject{{"body", "<html><body>Service unavailable</body></html>"},
                                                          {"type", "text/html"}}}}));
    QNetworkAccessManager manager;
    QByteArray bytes;
    EXPECT_FALSE(findCover(manager, server.url(), &bytes));
    EXPECT_TRUE(bytes.startsWith("<html>"));
}

// Past 10 MiB the fetch gives up, whether the server states the length or
// just sends on.
TEST(CoverArtServerTest, HugeBody)
{
    for (const bool length : {true, false}) {
        CoverArtServer server;
        ASSERT_TRUE(server.start({{releasePath(), QJsonObject{{"huge", 64 * 1024 * 1024}, {"length", length}}}}));
        QNetworkAccessManager manager;
        const Fetched fetched = fetch(manager, coverArtUrl(server.url(), releasePath()));
        EXPECT_TRUE(fetched.tooLarge) << length;
        EXPECT_EQ(fetched.error, QNetworkReply::OperationCanceledError) << length;
        EXPECT_LE(fetched.body.size(), kMaxCoverBytes + 256 * 1024) << length;
    }
}

// A server that takes the request and never answers: the transfer timeout
// ends the wait.
TEST(CoverArtServerTest, Hang)
{
    CoverArtServer server;
    ASSERT_TRUE(server.start({{releasePath(), QJsonObject{{"hang", true}}}}));
    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    const Fetched fetched = fetch(manager, coverArtUrl(server.url(), releasePath()), 1000);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_EQ(fetched.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(fetched.body.isEmpty());
    EXPECT_EQ(server.requestLines().size(), 1);
}

} // namespace
