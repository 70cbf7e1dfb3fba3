/*
 * Sends requests to a LookupThread and checks the replies, the busy changes and the main window's
 * Cancel button. The signals are connected with the client window as context, so the handlers run
 * in its thread and can fill two plain logs without a lock. The tests wait with qWaitFor(), which
 * keeps the event loop running so that queued signals arrive. A server that never answers holds a
 * job open while a test cancels it or closes the window.
 */
#include "app/appFixture.h"

#include "names/lookupThread.h"
#include "core/report.h"
#include "support/cddbServers.h"
#include "support/discImage.h"
#include "ui/pages/controlId.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class WorkerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base class comes first: client() and dir, used below, are its work.
        MainWindowTest::SetUp();
        ASSERT_TRUE(worker.start());
        client()->attachJobs(worker);
        cancel = findControl<QAbstractButton>(client(), 52);
        ASSERT_NE(cancel, nullptr);
        // A cue image stands in for a drive: its path is given as the drive text of a request.
        disc = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_FALSE(disc.isEmpty());
        QObject::connect(&worker, &LookupThread::refreshFinished, client(), [this](const RefreshResult &result) {
            // A reply without a table of contents counts as a failed read.
            log.push_back("refresh " + result.request.driveText + (result.toc ? " read" : " failed"));
        });
        QObject::connect(&worker, &LookupThread::siteListsFinished, client(), [this](const SiteListResult &result) {
            log.push_back(result.lists ? "sites delivered" : "sites none");
        });
        // One job adds two entries, true at its start and false at its end.
        QObject::connect(&worker, &LookupThread::busyChanged, client(), [this](bool busy) { busyLog.push_back(busy); });
    }

    void TearDown() override
    {
        // A job may still be waiting for a server, so it is told to end before the window that
        // hears its reply is taken down.
        worker.cancel();
        MainWindowTest::TearDown();
    }

    static RefreshRequest refreshOf(const QString &drive)
    {
        RefreshRequest request;
        request.driveText = drive.toStdString();
        request.cddb.useMusicBrainz = false; // the loopback servers alone
        return request;
    }

    static CddbSettings mute(const cddbtest::SilentServer &server)
    {
        CddbSettings settings;
        settings.useMusicBrainz = false;
        // The silent server is the only one in the list, so no other server can answer the job.
        settings.servers = {{server.entry().toStdString(), true}};
        return settings;
    }

    LookupThread worker;
    QAbstractButton *cancel = nullptr;
    QString disc;
    std::vector<std::string> log;
    std::vector<bool> busyLog;
};

TEST_F(WorkerTest, RequestsAreServedOneAfterTheOtherEachWithItsReply)
{
    EXPECT_FALSE(cancel->isEnabled());
    // No such file is written, so this refresh fails, and its reply shows that a failure is
    // answered as well.
    const QString missing = dir.filePath(QStringLiteral("missing.cue"));
    worker.requestRefresh(refreshOf(disc));
    worker.requestSiteLists(CddbSettings{});
    worker.requestRefresh(refreshOf(missing));
    // Three jobs make three replies and six busy changes. Waiting for the replies alone could stop
    // before the last false has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 3u && busyLog.size() == 6u; }, 10000));
    EXPECT_EQ(log, (std::vector<std::string>{"refresh " + disc.toStdString() + " read", "sites none",
                                             "refresh " + missing.toStdString() + " failed"}));
    // Each job starts after the one before has ended.
    EXPECT_EQ(busyLog, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_FALSE(cancel->isEnabled());
}

// Cancel is enabled while the job waits for the server, and ends it; the
// reply still comes, and the job's reports reach the lines.
TEST_F(WorkerTest, CancelIsEnabledWhileAJobRunsAndEndsIt)
{
    cddbtest::SilentServer server;
    ASSERT_TRUE(server.start());
    worker.requestSiteLists(mute(server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isEnabled(); }, 10000));
    const QString waiting = QStringLiteral("Looking at CDDB Server Banner at ") + server.entry();
    // The status text shows that the job has reached the server, so the click interrupts the wait
    // itself and not the steps before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return findControl<QLabel>(client(), 43)->text() == waiting; }, 10000));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 1u; }, 10000));
    EXPECT_EQ(log[0], "sites none");
    // The reply and the end of the busy state are separate signals, so the button gets a wait of
    // its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isEnabled(); }, 5000));
    EXPECT_EQ(findControl<QLabel>(client(), 43)->text(), "CDDB lookup cancelled.");
    EXPECT_EQ(findControl<QLabel>(client(), 42)->text(), QString()); // a cancel is not an error
}

// Closing the window while a job runs closes the pages and ends the main
// loop at once; nothing waits for the job.
TEST_F(WorkerTest, ClosingDuringAJobDoesNotWaitForIt)
{
    cddbtest::SilentServer server;
    ASSERT_TRUE(server.start());
    worker.requestSiteLists(mute(server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isEnabled(); }, 10000));

    bool closed = false;
    QObject::connect(client(), &ClientWindow::closed, [&closed] { closed = true; });
    frame->show();
    frame->close();
    // No event loop is run by the test between close() and this check, so the window has to close
    // within the call. The empty log shows that the job was still open.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log.empty());
    // The client still exists after closing, so the reply of the cancelled job can be delivered
    // and counted.
    worker.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 1u; }, 10000));
}

} // namespace
