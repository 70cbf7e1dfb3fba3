#include "cd/discImage.h"

#include "app/cddbJobs.h"
#include "app/worker.h"
#include "cddb/discRefresh.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/shared.h"
#include "resources/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the replies (0x1000) that reach the CD page.
class ReplyCounter final : public QObject {
public:
    int replies = 0;
    std::intptr_t lastMp2 = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (const ProgramEvent *message = ProgramEvent::from(event); message && message->message() == msg::lookupDisc) {
            ++replies;
            lastMp2 = message->mp2();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The job through the real worker, asked by a real CD page dialog.
class DiscRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        disc = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_FALSE(disc.isEmpty());
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
        takeLookupResults(); // nothing left over from another test
        ASSERT_TRUE(startWorker());
        registerCddbJobs();
        page.reset(createDialog(100));
        ASSERT_NE(page, nullptr);
        page->installEventFilter(&counter);
        driveBox = findControl<QComboBox>(page.get(), 115);
        useCddb = findControl<QCheckBox>(page.get(), 113);
        ASSERT_NE(driveBox, nullptr);
        ASSERT_NE(useCddb, nullptr);
    }

    void TearDown() override
    {
        registerWorkerJob(msg::lookupDisc, {});
        stopWorker();
        report::detachLines();
        takeLookupResults();
    }

    // Presses Refresh as the page does, and waits for the reply.
    void refresh(const QString &driveText, bool cddb = false, int times = 1)
    {
        driveBox->setEditText(driveText);
        useCddb->setChecked(cddb);
        const int before = counter.replies;
        for (int i = 0; i < times; ++i)
            postProgramMessage(workerWindowHandle, msg::lookupDisc, reinterpret_cast<std::intptr_t>(page.get()), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.replies == before + times; }, 10000));
        EXPECT_EQ(counter.lastMp2, 0);
    }

    QStringList errorTexts() const
    {
        QStringList texts = errors;
        // Drops the leading line number, so "3. CD-ROM open failed" compares as "CD-ROM open
        // failed" whatever was reported before.
        texts.replaceInStrings(QRegularExpression(QStringLiteral("^\\d+\\. ")), QString());
        return texts;
    }

    QTemporaryDir dir;
    QString disc;
    QStringList errors;
    ReplyCounter counter;
    std::unique_ptr<PageDialog> page;
    QComboBox *driveBox = nullptr;
    QCheckBox *useCddb = nullptr;
};

TEST_F(DiscRefreshTest, LeavesTheDiscsTableOfContentsForThePage)
{
    for (const bool cddb : {false, true}) {
        SCOPED_TRACE(cddb ? "with CDDB" : "without CDDB");
        refresh(QStringLiteral("  %1 ").arg(disc), cddb); // the box text is trimmed
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

        LookupResults results = takeLookupResults();
        ASSERT_NE(results.toc, nullptr);
        EXPECT_EQ(results.toc->openFlag, 0u); // the drive is closed again
        EXPECT_EQ(results.toc->firstTrack, 1);
        EXPECT_EQ(results.toc->lastTrack, 3);
        ASSERT_EQ(results.toc->trackTable.size(), 3u);
        EXPECT_EQ(results.toc->trackTable[1].size, 176400u);
        EXPECT_EQ(results.toc->leadOut, (RedBookAddress{15, 7, 1, 0}));
        // No server has been asked, so none delivered the disc.
        EXPECT_EQ(results.connection, nullptr);
        EXPECT_EQ(results.match.discId, 0u);
        // Taken once: the globals are empty again.
        EXPECT_EQ(lookupToc, nullptr);
        EXPECT_EQ(takeLookupResults().toc, nullptr);
    }
}

TEST_F(DiscRefreshTest, AFailedReadLeavesNoTableOfContentsAndStillReplies)
{
    const QString missing = dir.filePath(QStringLiteral("missing.cue"));
    for (const QString &text : {missing, QString()}) {
        SCOPED_TRACE(text.toStdString());
        errors.clear();
        refresh(text, true);
        EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("CD-ROM open failed with return code 2")});
        EXPECT_EQ(takeLookupResults().toc, nullptr);
    }
}

TEST_F(DiscRefreshTest, QuickRefreshesEachGetTheirReplyAndLeaveTheLastDisc)
{
    // The second job may finish before the page has taken the first one's
    // disc: what the page then takes is whole, and it is the latest.
    refresh(disc, false, 2);
    LookupResults results = takeLookupResults();
    ASSERT_NE(results.toc, nullptr);
    EXPECT_EQ(results.toc->trackTable.size(), 3u);
    EXPECT_EQ(takeLookupResults().toc, nullptr);

    // A failing read after an untaken disc leaves no disc, as the design's
    // fresh table of contents per job does.
    refresh(disc);
    refresh(dir.filePath(QStringLiteral("gone.cue")));
    EXPECT_EQ(takeLookupResults().toc, nullptr);
}

} // namespace
