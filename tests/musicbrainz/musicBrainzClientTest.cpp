/*
 * Runs the MusicBrainz client against a local server process that plays a named scenario and
 * records the requests it receives. The fixture first makes a disc identity from a generated
 * image; a test then starts a server, derives its settings from the server's address and looks the
 * disc up. Checks go both ways: the LookupResult shows what the caller gets, the recorded requests
 * show what was sent and how often. The server must be started before settings are made from it.
 * Other tests need no server, because the lookup has to fail before or while connecting.
 */
#include "musicbrainz/musicBrainzClient.h"
#include "cd/cdDrive.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"

#include <QFile>
#include <QSslCertificate>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace musicbrainz;
using namespace std::chrono_literals;
using Outcome = LookupResult::Outcome;

namespace {

// The disc the tests look up: a generated image read through the CD code.
class MusicBrainzClientTest : public ::testing::Test {
protected:
    // Runs before each test, on a fresh fixture. A fatal failure here keeps the test body from
    // running, so the tests can use disc_ without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString cue =
            testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_FALSE(cue.isEmpty());
        DiscToc toc;
        ASSERT_TRUE(readDisc(toc, cue.toStdString()));
        disc_ = discIdentityOf(toc);
        ASSERT_TRUE(disc_.valid()) << disc_.error;
    }

    // Call it after the server has started, as the address includes its port. The version and the
    // email come back in the User-Agent header that the tests compare.
    LookupSettings settingsFor(const MbServerProcess &server, const char *scheme = "http") const
    {
        LookupSettings settings;
        settings.server = server.url(scheme);
        settings.version = QStringLiteral("1.11");
        settings.email = QStringLiteral("tester@example.org");
        settings.timeout = 20s; // a test that hangs fails instead of waiting
        return settings;
    }

    // The client the tests share within one test; requests 10 ms apart.
    MusicBrainzClient client_{10ms};
    // Filled by SetUp; the tests only read it.
    DiscIdentity disc_;
    // Holds the disc image, and in the Https test the certificate and key too; it is deleted with
    // the fixture.
    QTemporaryDir dir_;
};

TEST_F(MusicBrainzClientTest, OneRelease)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("one")));
    const LookupResult result = client_.lookup(settingsFor(server), disc_);
    ASSERT_EQ(result.outcome, Outcome::Found) << result.error;
    // Fatal, because the lines below index the list. The reference taken next points into result,
    // which has to stay alive.
    ASSERT_EQ(result.releases.size(), 1u);
    const Release &release = result.releases[0];
    EXPECT_EQ(release.title, "Drei Töne");
    EXPECT_EQ(release.artist, "Anna & Ben");
    EXPECT_EQ(release.year, "2004");
    ASSERT_EQ(release.tracks.size(), 3u);
    EXPECT_EQ(release.tracks[0].title, "Früh");
    EXPECT_EQ(release.tracks[1].artist, "Cleo");
    // An empty track artist stays empty; the artist of the release is not filled in.
    EXPECT_EQ(release.tracks[2].artist, "");

    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // Compares the whole request line, so the order of the parameters and the bare "+" signs count
    // as well.
    EXPECT_EQ(requests[0].value(QStringLiteral("line")).toString().toStdString(),
              "GET /ws/2/discid/" + disc_.discId + "?toc=" + disc_.toc +
                  "&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json HTTP/1.1");
    const QJsonObject headers = requests[0].value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("User-Agent")).toString(),
              QStringLiteral("QUENDRIL/1.11 ( tester@example.org )"));
    EXPECT_EQ(headers.value(QStringLiteral("Accept")).toString(), QStringLiteral("application/json"));
}

// Each row gets its own server process, so the request counts start at zero, while client_ is
// shared by the rows: a failed lookup must not disturb the next one.
TEST_F(MusicBrainzClientTest, Scenarios)
{
    struct Row {
        const char *scenario;
        Outcome outcome;
        // Counts attempts, the retry after a busy answer included.
        int requests;
        // Only the beginning of the text, since details such as the parser's message follow it;
        // null when no error is expected.
        const char *error; // the error text, when Failed
        std::function<void(const std::vector<Release> &)> check;
    };
    // A busy server is asked once more and no further: "busy" succeeds with the second request,
    // "busy-twice" gives up after it. A 400 is not repeated, since the same request would be
    // refused again.
    const Row rows[] = {
        {"several", Outcome::Found, 1, nullptr,
         [](const std::vector<Release> &releases) {
             // An ASSERT inside the lambda leaves only the lambda; it guards the indexing that
             // follows.
             ASSERT_EQ(releases.size(), 3u);
             EXPECT_EQ(releases[1].country, "GB");
             EXPECT_EQ(releases[1].date, "2005-06");
             // A release that the disc id did not match is marked, not dropped.
             EXPECT_FALSE(releases[2].discIdMatched);
         }},
        {"multidisc", Outcome::Found, 1, nullptr,
         [](const std::vector<Release> &releases) {
             ASSERT_EQ(releases.size(), 1u);
             EXPECT_EQ(releases[0].discNumber, 2);
             EXPECT_EQ(releases[0].discCount, 3);
             // Two CDs and a DVD make up the disc count of 3. The tracks must be those of disc 2,
             // the one looked up, which the title below shows.
             EXPECT_EQ(releases[0].formatText(), "2\u00D7CD + DVD-Video");
             EXPECT_EQ(releases[0].tracks.at(0).title, "Zweite 1");
         }},
        {"fuzzy", Outcome::Found, 1, nullptr,
         [](const std::vector<Release> &releases) {
             ASSERT_EQ(releases.size(), 1u);
             EXPECT_EQ(releases[0].tracks.at(0).title, "Kurz 1");
         }},
        {"notfound", Outcome::Unknown, 1, nullptr, {}},
        {"busy", Outcome::Found, 2, nullptr, {}},
        {"busy-retry", Outcome::Found, 2, nullptr, {}},
        {"busy-twice", Outcome::Failed, 2, "MusicBrainz Error: HTTP 503 Service Unavailable", {}},
        {"badrequest", Outcome::Failed, 1, "MusicBrainz Error: HTTP 400 Bad Request: Invalid toc.", {}},
        {"malformed", Outcome::Failed, 1, "MusicBrainz Error: The answer is not JSON (", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scenario);
        MbServerProcess server;
        ASSERT_TRUE(server.start(QString::fromLatin1(row.scenario)));
        const LookupResult result = client_.lookup(settingsFor(server), disc_);
        EXPECT_EQ(result.outcome, row.outcome) << result.error;
        EXPECT_EQ(server.requests().size(), row.requests);
        if (row.error) {
            // rfind with position 0 finds the text only at the very start, so 0 means "begins
            // with".
            EXPECT_EQ(result.error.rfind(row.error, 0), 0u) << result.error;
            // The error names the server that gave it.
            const std::string where = " (127.0.0.1:" + std::to_string(server.port()) + ")";
            EXPECT_TRUE(result.error.ends_with(where)) << result.error;
        } else {
            EXPECT_EQ(result.error, "");
        }
        // Neither an unknown disc nor a failure may hand over releases.
        if (row.outcome != Outcome::Found) {
            EXPECT_TRUE(result.releases.empty());
        }
        // Rows with {} have an empty std::function, and calling that would throw.
        if (row.check)
            row.check(result.releases);
    }
}

TEST_F(MusicBrainzClientTest, SlowAnswerTimesOut)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("slow")));
    LookupSettings settings = settingsFor(server);
    settings.timeout = 300ms;
    const LookupResult result = client_.lookup(settings, disc_);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The limit of 300 ms is rounded up to whole seconds in the message; rounded down it would
    // read "0 s".
    EXPECT_EQ(result.error, "MusicBrainz Error: No answer from 127.0.0.1 within 1 s");
}

// Never taken whole: past 4 MiB, with a length or in chunks, the lookup
// fails naming the server.
TEST_F(MusicBrainzClientTest, AnAnswerPastTheBoundFails)
{
    // A chunked answer announces no length, so its size shows only while it arrives. Both ways
    // must end in the same message.
    for (const char *scenario : {"huge", "huge-chunked"}) {
        SCOPED_TRACE(scenario);
        MbServerProcess server;
        ASSERT_TRUE(server.start(QString::fromLatin1(scenario)));
        const LookupResult result = client_.lookup(settingsFor(server), disc_);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.error, "MusicBrainz Error: The answer of 127.0.0.1 is larger than 4 MiB.");
    }
}

TEST_F(MusicBrainzClientTest, TheTraceShowsTheExchange)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("one")));
    LookupSettings settings = settingsFor(server);
    settings.trace = true;
    testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: leaving the test here would skip GetCapturedStdout and keep the
    // output captured.
    EXPECT_EQ(client_.lookup(settings, disc_).outcome, Outcome::Found);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GET /ws/2/discid/" + disc_.discId), std::string::npos) << out;
    EXPECT_NE(out.find("User-Agent: QUENDRIL/1.11 ( tester@example.org )\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("HTTP 200 OK\r\n"), std::string::npos) << out;
    // Comes from the JSON body, so the trace has to show the body as well as the headers.
    EXPECT_NE(out.find("\"release-one\""), std::string::npos) << out;
}

// The callback turns true once the server has logged the request, so the lookup is by then waiting
// for the answer. Running into the 20 s limit would give Failed, so Cancelled shows that the
// callback ended the wait.
TEST_F(MusicBrainzClientTest, CancelEndsAWaitingRequest)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("slow")));
    // Cancelled once the server has the request.
    const LookupResult result =
        client_.lookup(settingsFor(server), disc_, [&server] { return !server.requests().isEmpty(); });
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_TRUE(result.releases.empty());
}

// As the program does it: the lookup on a worker thread, the cancel from the
// main thread.
TEST_F(MusicBrainzClientTest, CancelFromAnotherThread)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("slow")));
    // Both flags are shared between the threads and therefore atomic. The result is a plain
    // object: the worker writes it, and it is read only after wait() has returned.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    LookupResult result;
    const LookupSettings settings = settingsFor(server);
    // The lambda refers to locals of this test, so the test must not return while the thread runs.
    // That is why the waits below use EXPECT: an ASSERT would leave early and destroy what the
    // worker still uses.
    QThread *worker = QThread::create([&] {
        result = client_.lookup(settings, disc_, [&cancel] { return cancel.load(); });
        done = true;
    });
    worker->start();
    EXPECT_TRUE(QTest::qWaitFor([&server] { return !server.requests().isEmpty(); }, 10000));
    // Set even if the request never arrived, so that the worker ends either way.
    cancel = true;
    EXPECT_TRUE(QTest::qWaitFor([&done] { return done.load(); }, 10000));
    // done is set before the thread itself has finished, and a running QThread must not be
    // deleted, so the wait is needed as well.
    worker->wait();
    delete worker;
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
}

TEST_F(MusicBrainzClientTest, CancelEndsTheWaitForTheNextSecond)
{
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("one")));
    // A client of its own with an hour between requests: the second lookup is sure to be held
    // back, which the 10 ms of client_ would not ensure.
    MusicBrainzClient client(std::chrono::hours(1));
    ASSERT_EQ(client.lookup(settingsFor(server), disc_).outcome, Outcome::Found);
    int polls = 0;
    // False for the first five calls, true from the sixth, so the callback has to be asked again
    // and again during the wait, not just once at its start.
    const LookupResult second = client.lookup(settingsFor(server), disc_, [&polls] { return ++polls > 5; });
    EXPECT_EQ(second.outcome, Outcome::Cancelled);
    EXPECT_EQ(server.requests().size(), 1); // the second never went out
}

TEST_F(MusicBrainzClientTest, ThroughTheProxy)
{
    MbServerProcess proxy;
    ASSERT_TRUE(proxy.start(QStringLiteral("one")));
    LookupSettings settings = settingsFor(proxy);
    // Names under .invalid never resolve, so the lookup can succeed only if the proxy takes the
    // request.
    settings.server = QStringLiteral("http://musicbrainz.invalid");
    settings.proxyUrl = proxy.url();
    const LookupResult result = client_.lookup(settings, disc_);
    ASSERT_EQ(result.outcome, Outcome::Found) << result.error;
    const QList<QJsonObject> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1);
    // A proxy is sent the full URL in the request line, where a direct request, as in OneRelease,
    // has only the path.
    EXPECT_TRUE(requests[0]
                    .value(QStringLiteral("line"))
                    .toString()
                    .startsWith(QStringLiteral("GET http://musicbrainz.invalid/ws/2/discid/")));
}

TEST_F(MusicBrainzClientTest, SettingsThatOpenNothing)
{
    struct Row {
        const char *server;
        const char *proxy;
        const char *error;
    };
    // Both addresses lack a scheme. The message repeats the text as it was entered and tells the
    // server's address from the proxy's.
    const Row rows[] = {
        {"musicbrainz.org", "", "MusicBrainz Error: Invalid URL: musicbrainz.org"},
        {"https://musicbrainz.org", "proxy:3128", "MusicBrainz Error: Invalid Proxy URL: proxy:3128"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.server);
        LookupSettings settings;
        settings.server = QString::fromLatin1(row.server);
        settings.proxyUrl = QString::fromLatin1(row.proxy);
        const LookupResult result = client_.lookup(settings, disc_);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.error, row.error);
    }
    const LookupResult noDisc = client_.lookup(LookupSettings{}, DiscIdentity{});
    EXPECT_EQ(noDisc.outcome, Outcome::Failed);
    EXPECT_EQ(noDisc.error.rfind("MusicBrainz Error: No disc id", 0), 0u);
}

TEST_F(MusicBrainzClientTest, RefusedConnection)
{
    // A port that was free a moment ago.
    QTcpServer listener;
    // Without a port number the system picks a free one.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    // Read before close(), after which serverPort() returns 0.
    const quint16 port = listener.serverPort();
    listener.close();
    LookupSettings settings;
    settings.server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    settings.timeout = 20s;
    const LookupResult result = client_.lookup(settings, disc_);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.error, "MusicBrainz Error: Connection refused by 127.0.0.1:" + std::to_string(port) + ".");
    // Through a proxy that refuses, the proxy is named.
    settings.server = QStringLiteral("http://musicbrainz.invalid");
    // The same closed port, now as the proxy. The message must name it and not
    // musicbrainz.invalid, as that is where the connection failed.
    settings.proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const LookupResult viaProxy = client_.lookup(settings, disc_);
    EXPECT_EQ(viaProxy.outcome, Outcome::Failed);
    EXPECT_EQ(viaProxy.error, "MusicBrainz Error: Connection refused by 127.0.0.1:" + std::to_string(port) + ".");
}

// A certificate for 127.0.0.1 made for the test by openssl, which the setup
// installs.
bool makeCertificate(const QString &dir, QString &cert, QString &key)
{
    cert = dir + QStringLiteral("/cert.pem");
    key = dir + QStringLiteral("/key.pem");
    QProcess openssl;
    // -nodes leaves the key without a passphrase, so the server can load it with nobody there to
    // type one. The address is in subjectAltName because the client checks the host it connects to
    // against it.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert});
    // Waiting for the start separately tells a missing program from one that ran and failed.
    if (!openssl.waitForStarted(5000)) {
        ADD_FAILURE() << "openssl is not installed (scripts/setup installs it)";
        return false;
    }
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl failed: " << openssl.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

TEST_F(MusicBrainzClientTest, Https)
{
    QString cert;
    QString key;
    ASSERT_TRUE(makeCertificate(dir_.path(), cert, key));
    MbServerProcess server;
    ASSERT_TRUE(server.start(QStringLiteral("one"), cert, key));

    {
        SCOPED_TRACE("a certificate nobody trusts is refused");
        // The certificate is self-signed and in no system list, so with the default TLS settings
        // the handshake has to fail before a request is sent.
        const LookupResult result = client_.lookup(settingsFor(server, "https"), disc_);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.error.rfind("MusicBrainz Error: SSL handshake failed", 0), 0u) << result.error;
    }
    {
        SCOPED_TRACE("trusted as the authority of the test");
        LookupSettings settings = settingsFor(server, "https");
        // A copy: only the settings of this lookup change, and the default that other connections
        // use stays as it is.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Being self-signed, the certificate is its own authority. An unreadable file would give
        // an empty list, which the next line catches.
        const QList<QSslCertificate> authority = QSslCertificate::fromPath(cert);
        ASSERT_EQ(authority.size(), 1);
        ssl.setCaCertificates(authority);
        settings.sslConfiguration = ssl;
        // The same client and the same server as in the refused attempt, so the configuration has
        // to be taken from the settings of each lookup.
        const LookupResult result = client_.lookup(settings, disc_);
        ASSERT_EQ(result.outcome, Outcome::Found) << result.error;
        EXPECT_EQ(result.releases.at(0).tracks.at(0).title, "Früh");
    }
}

} // namespace
