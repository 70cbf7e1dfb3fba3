// The front cover of a disc MusicBrainz names, fetched on the real lookup
// thread from the loopback Cover Art Archive stand-in right after the names:
// the archive's redirect to the image, the release group's cover when the
// release has none, and every way of having no cover, none of them an error.

#include "support/coverArtServer.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"

#include "core/report.h"
#include "names/discRefresh.h"
#include "names/lookupThread.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The ids of the stand-in MusicBrainz's "mbid" release.
const QString kRelease = QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffdd");
// The routes and the expected requests are built from these two ids, so both must agree with what
// the server answers; otherwise the covers would be asked for under paths that have no route.
const QString kGroup = QStringLiteral("1b022e01-4da6-387b-8658-8678046e4cef");

// The path starts at the source tree given at build time, so the test does not depend on the
// directory it is run from.
QString dataFile(const char *name)
{
    return QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/") + QLatin1String(name);
}

// Gives an empty array when the file cannot be opened, not a test failure.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString releasePath()
{
    // The path the Cover Art Archive uses for a front cover scaled to 500 pixels.
    return QStringLiteral("/release/%1/front-500").arg(kRelease);
}

QString groupPath()
{
    return QStringLiteral("/release-group/%1/front-500").arg(kGroup);
}

// Runs whole refreshes on a real LookupThread while the test's own thread waits in its event loop.
// Status and error lines are collected in two lists. One worker and the same lists serve all
// refreshes of a test, so a test that runs several clears the lists in between when it looks at
// the lines of one.
class CoverFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        image_ = testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("plain"), testimage::threeTrackDisc());
        ASSERT_FALSE(image_.isEmpty());
        // The callbacks hold a bare pointer to this fixture, so TearDown has to detach them before
        // the lists are destroyed. They are attached before the worker starts, so that no line of
        // it is lost.
        report::attachLines([this](const QString &text) { statuses_ << text; },
                            [this](const QString &text) { errors_ << text; });
        ASSERT_TRUE(worker_.start());
    }
    void TearDown() override { report::detachLines(); }

    RefreshRequest request(const MbServerProcess &mb, const CoverArtServer &covers) const
    {
        RefreshRequest request;
        // The path of the image file stands in the place of a drive.
        request.driveText = image_.toStdString();
        request.cddb.useMusicBrainz = true;
        request.cddb.musicBrainzServer = mb.url().toStdString();
        request.cddb.coverArtServer = covers.url().toStdString();
        // Short, so that a server that hangs costs a case about two seconds.
        request.cddb.stepTimeout = std::chrono::seconds(2);
        return request;
    }

    // Refresh through the lookup thread.
    RefreshResult refresh(const RefreshRequest &request)
    {
        // Declared before the receiver and so destroyed after it. When the receiver goes, its
        // connection goes too, and a late signal cannot write to a result that no longer exists.
        std::optional<RefreshResult> result;
        QObject receiver;
        QObject::connect(&worker_, &LookupThread::refreshFinished, &receiver,
                         [&result](const RefreshResult &finished) { result = finished; });
        // Asked for after the connection is made, or a quick result could be missed.
        worker_.requestRefresh(request);
        // The wait runs the event loop, which the signal from the other thread needs to be
        // delivered. When nothing comes within 30 s the test fails, but it goes on with an empty
        // result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000)) << "no result";
        QCoreApplication::processEvents(); // the status lines sent before the result
        return result.value_or(RefreshResult{});
    }

    // With an empty list the index is -1, for which value() gives an empty string where at() would
    // not be allowed.
    QString lastStatus() const { return statuses_.value(statuses_.size() - 1); }

    QTemporaryDir dir_;
    QString image_;
    QStringList statuses_;
    QStringList errors_;
    // The last member, so it is destroyed first, while the image's directory and the lists still
    // exist.
    LookupThread worker_;
};

// The archive's way: a 307 to the image elsewhere, followed; the program's
// User-Agent on both requests.
TEST_F(CoverFetchTest, TheReleasesCoverThroughTheArchivesRedirect)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("mbid")));
    CoverArtServer covers;
    // The route answers with a redirect; the image itself comes from the download path, which is
    // why two requests are expected.
    ASSERT_TRUE(covers.start(QJsonObject{
        {releasePath(), QJsonObject{{"redirect", dataFile("cover.jpg")}, {"type", "image/jpeg"}}}}));
    const RefreshResult result = refresh(request(mb, covers));

    ASSERT_TRUE(result.names.has_value());
    EXPECT_EQ(result.names->releaseId, kRelease.toStdString());
    // Compared within EXPECT_TRUE, a difference prints the message and not the bytes of two
    // images.
    EXPECT_TRUE(result.cover == bytesOf(dataFile("cover.jpg"))) << "the cover is not the served image";
    EXPECT_EQ(covers.requestLines(), QStringList({"GET " + releasePath() + " HTTP/1.1",
                                                  QStringLiteral("GET /download/cover.jpg HTTP/1.1")}));
    // The whole line is compared, so a remark about missing cover art would fail here.
    EXPECT_EQ(lastStatus(), "Names from MusicBrainz");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// A release without a cover of its own: its group's.
TEST_F(CoverFetchTest, TheReleaseGroupsCoverWhenTheReleaseHasNone)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("mbid")));
    CoverArtServer covers;
    // Just the group has a route. The release's path is still asked first and must be answered as
    // having no cover before the group's turn comes.
    ASSERT_TRUE(covers.start(QJsonObject{{groupPath(), QJsonObject{{"file", dataFile("cover.png")}, {"type", "image/png"}}}}));
    const RefreshResult result = refresh(request(mb, covers));

    EXPECT_TRUE(result.cover == bytesOf(dataFile("cover.png")));
    EXPECT_EQ(covers.requestLines(),
              QStringList({"GET " + releasePath() + " HTTP/1.1", "GET " + groupPath() + " HTTP/1.1"}));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// No cover, whatever the reason: the names stay, the status line says why,
// nothing is on the error line.
TEST_F(CoverFetchTest, NoCoverIsToldOnTheStatusLine)
{
    // 11 * 1048576 = 11534336 bytes, against a limit of 10485760.
    const qint64 huge = qint64(11) << 20; // past the 10 MiB a cover may have
    const struct {
        const char *how;
        QJsonObject routes;
        // Two when the release has no cover, as the group is asked next. The other failures end
        // the search at the first request; they are not taken for a missing cover.
        int requests;          // the archive's
        const char *because;   // the status line's reason begins so
    } cases[] = {
        {"neither has one", {}, 2, "the Cover Art Archive has no front cover of this release"},
        {"huge with its length", {{releasePath(), QJsonObject{{"huge", huge}, {"length", true}}}}, 1, "The answer of"},
        {"huge without a length", {{releasePath(), QJsonObject{{"huge", huge}, {"length", false}}}}, 1,
         "The answer of"},
        {"not an image", {{releasePath(), QJsonObject{{"body", "<html>Not a picture</html>"}, {"type", "text/html"}}}},
         1, "the answer of 127.0.0.1 is no JPEG or PNG image"},
        {"a page that says it is a JPEG",
         {{releasePath(), QJsonObject{{"body", "<html>Not a picture</html>"}, {"type", "image/jpeg"}}}}, 1,
         "the answer of 127.0.0.1 is no JPEG or PNG image"},
        {"a server error", {{releasePath(), QJsonObject{{"status", 503}}}}, 1, "127.0.0.1 answered 503"},
        {"a hang", {{releasePath(), QJsonObject{{"hang", true}}}}, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        MbServerProcess mb;
        ASSERT_TRUE(mb.start(QStringLiteral("mbid")));
        CoverArtServer covers;
        ASSERT_TRUE(covers.start(c.routes));
        // The fixture lives through all cases, so lines of the case before would otherwise be
        // counted here.
        statuses_.clear();
        errors_.clear();
        QElapsedTimer timer;
        timer.start();
        const RefreshResult result = refresh(request(mb, covers));
        // Below the 30 s that refresh() waits, so a fetch that nothing ends fails here as well.
        EXPECT_LT(timer.elapsed(), 20000) << "the step timeout bounds the fetch";
        ASSERT_TRUE(result.names.has_value());
        EXPECT_EQ(result.names->source, DiscNames::Source::MusicBrainz);
        EXPECT_TRUE(result.cover.isEmpty());
        EXPECT_EQ(covers.requestLines().size(), c.requests) << covers.requestLines().join('|').toStdString();
        const QString prefix = QStringLiteral("Names from MusicBrainz; no cover art: ");
        EXPECT_TRUE(lastStatus().startsWith(prefix + QLatin1String(c.because))) << lastStatus().toStdString();
        EXPECT_TRUE(lastStatus().endsWith(QLatin1Char('.'))) << lastStatus().toStdString();
        // The reason must be more than the final period: the prefix has 38 characters, so a line
        // of 39 would have none.
        EXPECT_GT(lastStatus().size(), prefix.size() + 1) << lastStatus().toStdString();
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    }
}

// A disc another source names has no cover to ask for; without a cover art
// server nothing is asked either.
TEST_F(CoverFetchTest, NothingIsAskedForADiscMusicBrainzDidNotName)
{
    const QString withText = testimage::writeCueImageWithCdText(
        QDir(dir_.path()), QStringLiteral("text"), testimage::threeTrackDisc(),
        {{QStringLiteral("Album"), QStringLiteral("Band")}, {{QStringLiteral("One"), QString()}, {}, {}}});
    ASSERT_FALSE(withText.isEmpty());
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("notfound")));
    CoverArtServer covers;
    ASSERT_TRUE(covers.start(QJsonObject{
        {releasePath(), QJsonObject{{"file", dataFile("cover.jpg")}, {"type", "image/jpeg"}}}}));
    // The archive does have a cover under the release's path, so an empty cover shows that it was
    // not asked and not that it had nothing.
    RefreshRequest asked = request(mb, covers);
    asked.driveText = withText.toStdString();
    RefreshResult result = refresh(asked);
    ASSERT_TRUE(result.names.has_value());
    EXPECT_EQ(result.names->source, DiscNames::Source::CdText);
    EXPECT_TRUE(result.cover.isEmpty());
    EXPECT_EQ(lastStatus(), "Names from CD-Text; no cover art: the disc is not named by MusicBrainz.");

    // The second half turns it round: MusicBrainz names the disc, but the request has no cover art
    // server. The status line then says nothing of cover art, as none was wanted.
    MbServerProcess named;
    ASSERT_TRUE(named.start(QStringLiteral("mbid")));
    asked = request(named, covers);
    asked.cddb.coverArtServer.clear();
    statuses_.clear();
    result = refresh(asked);
    ASSERT_TRUE(result.names.has_value());
    EXPECT_TRUE(result.cover.isEmpty());
    EXPECT_EQ(lastStatus(), "Names from MusicBrainz");
    // The same archive serves both halves, so this one check covers both refreshes. The error list
    // is not cleared in between either.
    EXPECT_TRUE(covers.requestLines().isEmpty());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// Cancel while the archive keeps the request waiting: the fetch ends at
// once, the names MusicBrainz gave stay, there is no cover.
TEST_F(CoverFetchTest, CancelEndsAWaitingFetch)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("mbid")));
    CoverArtServer covers;
    ASSERT_TRUE(covers.start(QJsonObject{{releasePath(), QJsonObject{{"hang", true}}}}));
    RefreshRequest asked = request(mb, covers);
    // Far longer than the 5 s allowed below, so a result in time can come from the cancel but not
    // from the step timeout.
    asked.cddb.stepTimeout = std::chrono::seconds(30);
    std::optional<RefreshResult> result;
    QObject receiver;
    QObject::connect(&worker_, &LookupThread::refreshFinished, &receiver,
                     [&result](const RefreshResult &finished) { result = finished; });
    worker_.requestRefresh(asked);
    // The cover is asked for after the names, so once the archive has the request the names are
    // already there. An earlier cancel would test the lookup of the names instead. refresh() is of
    // no use here, as it returns only after the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return covers.requestLines().size() == 1; }, 20000));
    QElapsedTimer timer;
    timer.start();
    worker_.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    EXPECT_LT(timer.elapsed(), 5000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(result->names.has_value());
    EXPECT_EQ(result->names->source, DiscNames::Source::MusicBrainz);
    EXPECT_TRUE(result->cover.isEmpty());
    // The cancel takes the place of both the source of the names and a reason for the missing
    // cover.
    EXPECT_EQ(lastStatus(), "Lookup cancelled.");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

} // namespace
