// Refresh on the CD page with the real worker: the disc's codes from its
// image reach the track records, and the front cover the Cover Art Archive
// stand-in serves is shown on the page, which Convert takes its bytes from.

#include "support/coverArtServer.h"
#include "support/discImage.h"
#include "support/mbServerProcess.h"

#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "core/report.h"
#include "names/lookupThread.h"
#include "ui/dialogs/dialogs.h"
#include "cd/trackTableModel.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives one Refresh through a real page, worker thread and two local servers, then a second with
// the cover source taken away. The fixture builds the worker before the page that uses it and
// hands the page a callback onto its settings, so a test can change them between refreshes. The
// test writes a cue and bin image, names it in the drive box, clicks the button and waits for the
// worker's signal. It then reads results from the track model and the page itself, not from the
// reply.
const QString kRelease = QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffdd"); // the "mbid" release

class DiscCoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        // Ordinary lines are dropped and error lines are kept, so the test can require that none
        // were reported.
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors_ << text; });
        worker_ = std::make_unique<LookupThread>();
        ASSERT_TRUE(worker_->start());
        page_.reset(createDialog(100));
        // The lambda returns the fixture's current settings at each call, so values set after the
        // page is built still count.
        new cd::CdPage(*page_, {}, worker_.get(), [this] { return settings_; });
        page_->page()->load();
        page_->show();
        list_ = findControl<ModelList>(page_.get(), cdpage::kTrackList);
        ASSERT_NE(list_, nullptr);
    }

    void TearDown() override
    {
        // The worker goes before the page, so no reply can arrive at a page being destroyed. The
        // error callback holds this fixture, so it is detached before the fixture dies. The
        // working directory is restored last, before the temporary directory is removed.
        worker_.reset();
        report::detachLines();
        page_.reset();
        QDir::setCurrent(previousDir_);
    }

    // A cue sheet with the disc's catalogue number and two tracks' ISRCs.
    QString codedImage() const
    {
        // Any failed write gives an empty path, which the caller asserts on. Track 2 has no ISRC
        // on purpose. Index times are minutes:seconds:frames at 75 frames a second, so 00:02:10 is
        // frame 2 × 75 + 10 = 160.
        const std::vector<testimage::Track> tracks = testimage::threeTrackDisc();
        if (testimage::writeBin(QDir(dir_.path()), QStringLiteral("coded"), tracks).isEmpty())
            return {};
        const QString cue = QDir(dir_.path()).filePath(QStringLiteral("coded.cue"));
        const bool written = testimage::writeText(cue, QStringLiteral("CATALOG 0724349691126\n"
                                                                      "FILE \"coded.bin\" BINARY\n"
                                                                      "  TRACK 01 AUDIO\n"
                                                                      "    ISRC GBAYE6800011\n"
                                                                      "    INDEX 01 00:00:00\n"
                                                                      "  TRACK 02 AUDIO\n"
                                                                      "    INDEX 01 00:02:10\n"
                                                                      "  TRACK 03 AUDIO\n"
                                                                      "    ISRC USRC17607839\n"
                                                                      "    INDEX 01 00:03:10\n"));
        return written ? cue : QString();
    }

    void refresh()
    {
        auto *button = findControl<QPushButton>(page_.get(), cdpage::kRefreshButton);
        // Clicking a disabled button does nothing, so the wait comes first.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 5000));
        bool replied = false;
        // Connected before the click so the reply cannot be missed. With the page as context the
        // lambda runs in the page's thread while qWaitFor handles events, so the flag needs no
        // lock.
        const QMetaObject::Connection reply = QObject::connect(
            worker_.get(), &LookupThread::refreshFinished, page_.get(), [&replied](const RefreshResult &) { replied = true; });
        button->click();
        const bool done = QTest::qWaitFor([&] { return replied; }, 30000);
        // The lambda refers to a local variable, so it is disconnected on timeout too, before the
        // assertion can return.
        QObject::disconnect(reply);
        ASSERT_TRUE(done) << "no reply reached the CD page";
    }

    cd::CdPage *cdPage() const { return qobject_cast<cd::CdPage *>(page_->page()); }
    const TrackRecord &track(int index) const
    {
        // The index is not checked here; the test asserts the row count first.
        return static_cast<cd::TrackTableModel *>(list_->model())->row(index).track;
    }

    QTemporaryDir dir_;
    QString previousDir_;
    QStringList errors_;
    CddbSettings settings_;
    std::unique_ptr<LookupThread> worker_;
    std::unique_ptr<PageDialog> page_;
    ModelList *list_ = nullptr;
};

TEST_F(DiscCoverTest, RefreshGivesTheRecordsTheDiscsCodesAndThePageTheCover)
{
    MbServerProcess mb;
    ASSERT_TRUE(mb.start(QStringLiteral("mbid")));
    const QString jpeg = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/cover.jpg");
    CoverArtServer covers;
    // The release id is part of the served path, so the cover is found only if the lookup yields
    // this same release.
    ASSERT_TRUE(covers.start(QJsonObject{{QStringLiteral("/release/%1/front-500").arg(kRelease),
                                          QJsonObject{{"redirect", jpeg}, {"type", "image/jpeg"}}}}));
    settings_.useMusicBrainz = true;
    settings_.musicBrainzServer = mb.url().toStdString();
    settings_.coverArtServer = covers.url().toStdString();
    const QString image = codedImage();
    ASSERT_FALSE(image.isEmpty());
    findControl<QComboBox>(page_.get(), cdpage::kDriveBox)->setEditText(image);

    refresh();

    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(track(0).isrc, "GBAYE6800011");
    // Guards against a code carried over from track 1 or shifted up from track 3.
    EXPECT_EQ(track(1).isrc, "");
    EXPECT_EQ(track(2).isrc, "USRC17607839");
    // The catalogue number belongs to the whole disc, so each track record must carry it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(track(i).catalogue, "0724349691126") << i;
    EXPECT_EQ(track(0).names.releaseId, kRelease.toStdString());
    QFile served(jpeg);
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    // Compares the raw file bytes, while the next check covers the decoded picture. Using ==
    // inside EXPECT_TRUE keeps the binary data out of the failure message.
    EXPECT_TRUE(cdPage()->coverImage() == served.readAll()) << "the page does not hold the served cover";
    EXPECT_FALSE(cdPage()->cover().isNull()) << "the page shows no cover";
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();

    // A Refresh that finds no cover takes the earlier one away.
    settings_.coverArtServer.clear();
    // The image and the release lookup are unchanged, so only the cover source differs from the
    // first run.
    refresh();
    EXPECT_TRUE(cdPage()->coverImage().isEmpty());
    EXPECT_TRUE(cdPage()->cover().isNull());
}

} // namespace
