#include "support/cddbServers.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"

#include "cd/cdDrive.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "musicbrainz/musicBrainzClient.h"
#include "names/discRefresh.h"
#include "names/lookupThread.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

// MusicBrainz as the program asks it: through the lookup thread, Refresh
// after Refresh, and with answers it must not take whole.
class MusicBrainzPaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        image_ = testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("plain"), testimage::threeTrackDisc());
        ASSERT_FALSE(image_.isEmpty());
        ASSERT_TRUE(readDisc(disc_.toc, image_.toStdString()));
        disc_.idText = QString::asprintf("%08x", computeDiscId(disc_.toc));
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors_ << text.section(QStringLiteral(". "), 1); });
    }
    void TearDown() override { report::detachLines(); }

    RefreshRequest request(const MbServerProcess &mb) const
    {
        RefreshRequest request;
        request.driveText = image_.toStdString();
        request.cddb.useMusicBrainz = true;
        request.cddb.musicBrainzServer = mb.url().toStdString();
        return request;
    }

    static RefreshResult refreshThrough(LookupThread &worker, const RefreshRequest &request)
    {
        std::optional<RefreshResult> result;
        QObject receiver;
        QObject::connect(&worker, &LookupThread::refreshFinished, &receiver,
                         [&result](const RefreshResult &finished) { result = finished; });
        worker.requestRefresh(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000)) << "no result";
        return result.value_or(RefreshResult{});
    }

    QTemporaryDir dir_;
    QString image_;
    cddbtest::TestDisc disc_;
    QStringList errors_;
};

// The server answers after 0.6 s; the next Refresh, pressed at once, reaches
// it a whole second after that answer: 1.6 s after the first request came,
// not 1 s after it (spacing from the start) and not at once (a fresh pace
// per Refresh).
TEST_F(MusicBrainzPaceTest, TwoRefreshesKeepASecondFromTheEndOfTheRequestBefore)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("unhurried")));
    LookupThread worker;
    ASSERT_TRUE(worker.start());
    for (int refresh = 0; refresh < 2; ++refresh) {
        const RefreshResult result = refreshThrough(worker, request(mb));
        ASSERT_TRUE(result.names.has_value()) << errors_.join('|').toStdString();
        EXPECT_EQ(result.names->source, DiscNames::Source::MusicBrainz);
    }
    const QList<QJsonObject> requests = mb.requests();
    ASSERT_EQ(requests.size(), 2);
    const double apart = requests[1].value(QStringLiteral("received")).toDouble() -
                         requests[0].value(QStringLiteral("received")).toDouble();
    EXPECT_GE(apart, 1.58) << apart;
    EXPECT_LT(apart, 3.0) << apart;
}

// A body past 4 MiB, with a length or in chunks, is never taken whole: the
// error names the server and CDDB is asked next.
TEST_F(MusicBrainzPaceTest, AnAnswerPastTheBoundIsAnErrorAndTheNextSourceIsAsked)
{
    cddbtest::CddbServer cddb;
    ASSERT_TRUE(cddb.start({{QStringLiteral("rock/") + disc_.idText,
                             disc_.record(QStringLiteral("Cddb Artist / Cddb Album"), cddbtest::kSongs)}}));
    musicbrainz::MusicBrainzClient client(std::chrono::milliseconds(0));
    for (const char *scenario : {"huge", "huge-chunked"}) {
        SCOPED_TRACE(scenario);
        MbServerProcess mb;
        ASSERT_TRUE(mb.start(QString::fromLatin1(scenario)));
        RefreshRequest asked = request(mb);
        asked.useCddb = true;
        asked.cddb.servers.push_back({cddb.entry().toStdString(), true});
        errors_.clear();
        CancelToken token;
        const RefreshResult result =
            refreshDisc(asked, token, [](const std::vector<CddbMatch> &) { return CddbMatch{}; }, &client);
        ASSERT_TRUE(result.names.has_value());
        EXPECT_EQ(result.names->source, DiscNames::Source::Cddb);
        EXPECT_EQ(result.names->artist, "Cddb Artist");
        EXPECT_EQ(errors_.value(0), "MusicBrainz Error: The answer of 127.0.0.1 is larger than 4 MiB.")
            << errors_.join('|').toStdString();
    }
}

} // namespace
