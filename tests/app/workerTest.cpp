/*
 * Posts requests to a running worker thread and checks the jobs it runs, the replies it sends and
 * the state of the Cancel button meanwhile. A request carries the address of a reply object in its
 * first parameter; the worker hands that object to the job registered for the message and
 * afterwards answers it with the same message and parameters. The tests wait with qWaitFor, which
 * keeps the window's event loop turning for the replies and for the blocking calls some jobs make
 * into it. The fixture starts the worker after the main window and stops it before the window
 * goes.
 */
#include "appFixture.h"

#include "app/worker.h"
#include "core/messages.h"
#include "core/report.h"
#include "ui/pages/controlId.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMetaObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// A page that records the replies it gets.
class ReplyLog final : public QObject {
public:
    // A reply repeats its request: mp1 is the page's own address, and mp2 is the number the test
    // posted, which tells two requests with the same message apart (0 and 7 in the first test).
    struct Reply {
        int message;
        std::intptr_t mp1;
        std::intptr_t mp2;
    };
    std::vector<Reply> replies;

protected:
    bool event(QEvent *event) override
    {
        // Only program messages are recorded; other events keep QObject's own handling.
        if (const ProgramEvent *message = ProgramEvent::from(event)) {
            replies.push_back({message->message(), message->mp1(), message->mp2()});
            return true;
        }
        return QObject::event(event);
    }
};

class WorkerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(startWorker());
        ASSERT_NE(workerWindowHandle, nullptr);
        cancel = findControl<QAbstractButton>(client(), 52);
        ASSERT_NE(cancel, nullptr);
    }

    void TearDown() override
    {
        // The jobs capture locals of the test body by reference, and those are gone by now. Empty
        // jobs take their place before the worker is stopped, so that a late request cannot call
        // into them.
        registerWorkerJob(msg::lookupDisc, {});
        registerWorkerJob(msg::updateServerLists, {});
        stopWorker();
        MainWindowTest::TearDown();
    }

    // Whether Cancel is enabled, asked from the worker thread as a job would.
    bool cancelEnabledFromWorker() const
    {
        bool enabled = false;
        // The button belongs to the window's thread, so the question is put there and the worker
        // waits for the answer; that wait also keeps the captured local alive. Called from the
        // window's own thread this would deadlock, and it hangs while that thread runs no event
        // loop.
        QMetaObject::invokeMethod(
            client(), [this, &enabled] { enabled = cancel->isEnabled(); }, Qt::BlockingQueuedConnection);
        return enabled;
    }

    QAbstractButton *cancel = nullptr;
};

TEST_F(WorkerTest, RequestsAreServedOneAfterTheOtherEachWithItsReply)
{
    ReplyLog cdPage;
    ReplyLog cddbPage;
    std::mutex logMutex;
    std::vector<std::string> log;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<bool> cancelDuringJob;

    auto job = [&](const char *name) {
        return [&, name](QObject *page, ActiveConnection &connection) {
            // fetch_add returns the count before the addition: 0 when the job is alone. A second
            // job starting during the 30 ms sleep would get 1 and set the flag.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            EXPECT_EQ(&connection, &activeConnection);
            EXPECT_NE(QThread::currentThread(), client()->thread());
            const bool enabled = cancelEnabledFromWorker();
            QThread::msleep(30); // long enough for a second request to queue up
            {
                // The lock is taken only after the blocking question to the window's thread, so
                // the job never holds it while waiting for that thread.
                std::lock_guard lock(logMutex);
                log.push_back(std::string(name) + (page == &cdPage ? "@cd" : "@cddb"));
                cancelDuringJob.push_back(enabled);
            }
            running.fetch_sub(1);
        };
    };
    registerWorkerJob(msg::lookupDisc, job("lookup"));
    registerWorkerJob(msg::updateServerLists, job("update"));

    EXPECT_FALSE(cancel->isEnabled());
    const auto cd = reinterpret_cast<std::intptr_t>(&cdPage);
    const auto cddb = reinterpret_cast<std::intptr_t>(&cddbPage);
    // The first job asks the window's thread about Cancel and gets its answer only once the wait
    // below runs the event loop. So the later two requests are already posted while the first is
    // still being served.
    postProgramMessage(workerWindowHandle, msg::lookupDisc, cd, 0);
    postProgramMessage(workerWindowHandle, msg::lookupDisc, cd, 7);
    postProgramMessage(workerWindowHandle, msg::updateServerLists, cddb, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return cdPage.replies.size() + cddbPage.replies.size() == 3u; }, 5000));
    // Cancel may be disabled a little after the last reply, so its state is waited for and not
    // read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isEnabled(); }, 5000));
    EXPECT_FALSE(overlapped);
    std::lock_guard lock(logMutex);
    EXPECT_EQ(log, (std::vector<std::string>{"lookup@cd", "lookup@cd", "update@cddb"}));
    EXPECT_EQ(cancelDuringJob, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(cdPage.replies.size(), 2u);
    EXPECT_EQ(cdPage.replies[0].message, msg::lookupDisc);
    EXPECT_EQ(cdPage.replies[0].mp1, cd);
    EXPECT_EQ(cdPage.replies[0].mp2, 0);
    EXPECT_EQ(cdPage.replies[1].mp2, 7);
    ASSERT_EQ(cddbPage.replies.size(), 1u);
    EXPECT_EQ(cddbPage.replies[0].message, msg::updateServerLists);
    EXPECT_EQ(cddbPage.replies[0].mp1, cddb);
}

TEST_F(WorkerTest, RequestWithoutJobIsStillAnswered)
{
    // The worker has been given no job for this message here, yet the page must get its reply with
    // mp2 intact and Cancel must end up disabled as after a real job.
    ReplyLog page;
    postProgramMessage(workerWindowHandle, msg::updateServerLists, reinterpret_cast<std::intptr_t>(&page), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.replies.size() == 1u; }, 5000));
    EXPECT_EQ(page.replies[0].mp2, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isEnabled(); }, 5000));
}

TEST_F(WorkerTest, OtherMessagesGetNoReply)
{
    ReplyLog page;
    // Requests are served in order, so the reply to the second message shows that the first has
    // been passed over. Had it been answered, replies[0] would hold showMatchDialog.
    postProgramMessage(workerWindowHandle, msg::showMatchDialog, reinterpret_cast<std::intptr_t>(&page), 0);
    postProgramMessage(workerWindowHandle, msg::lookupDisc, reinterpret_cast<std::intptr_t>(&page), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.replies.size() == 1u; }, 5000));
    EXPECT_EQ(page.replies[0].message, msg::lookupDisc);
}

// Cancel during a job reaches the job's connection; the slot is empty once
// the reply has arrived, and the job's reports reach the lines.
TEST_F(WorkerTest, CancelStopsTheRunningJobAndTheSlotIsEmptiedBeforeTheReply)
{
    struct Connection final : CancellableConnection {
        // Atomic because the job polls it on the worker thread while cancel() sets it from another
        // one.
        std::atomic<bool> cancelled{false};
        void cancel() override { cancelled = true; }
    };
    Connection connection;
    std::atomic<bool> published{false};
    registerWorkerJob(msg::lookupDisc, [&](QObject *, ActiveConnection &slot) {
        // The slot is filled before the flag is raised, so the click below comes when there is a
        // connection to cancel.
        slot.publish(&connection);
        published = true;
        // 500 rounds of 10 ms bound the loop to about five seconds: a cancel that gets lost ends
        // in "timed out" and not in a hang.
        for (int i = 0; i < 500 && !connection.cancelled; ++i)
            QThread::msleep(10);
        showStatus("lookup %s", connection.cancelled ? "cancelled" : "timed out");
        showError("Cancelled by user");
    });

    ReplyLog page;
    postProgramMessage(workerWindowHandle, msg::lookupDisc, reinterpret_cast<std::intptr_t>(&page), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.load(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->isEnabled(); }, 5000));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.replies.size() == 1u; }, 5000));
    EXPECT_TRUE(connection.cancelled);
    EXPECT_TRUE(activeConnection.empty());
    // Both lines are read without a further wait: the job's reports must be on them by the time
    // its reply has arrived. The "1. " is put before the error by the report, not by the job.
    EXPECT_EQ(findControl<QLabel>(client(), 43)->text(), QStringLiteral("lookup cancelled"));
    EXPECT_EQ(findControl<QLabel>(client(), 42)->text(), QStringLiteral("1. Cancelled by user"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isEnabled(); }, 5000));
}

// Closing the window while a job runs closes the pages and ends the main
// loop at once; nothing waits for the job.
TEST_F(WorkerTest, ClosingDuringAJobDoesNotWaitForIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    registerWorkerJob(msg::lookupDisc, [&](QObject *, ActiveConnection &) {
        started = true;
        while (!release)
            QThread::msleep(5);
    });
    ReplyLog page;
    postProgramMessage(workerWindowHandle, msg::lookupDisc, reinterpret_cast<std::intptr_t>(&page), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));

    bool closed = false;
    QObject::connect(client(), &ClientWindow::closed, [&closed] { closed = true; });
    frame->show();
    frame->close();
    EXPECT_TRUE(closed);
    // The job still spins on release, so an empty list here shows that close() returned without
    // waiting for it.
    EXPECT_TRUE(page.replies.empty());
    // The job must be let go before the test ends: it uses this local, and the reply goes to the
    // local page.
    release = true;
    // The page outlives the job here, as pages do in the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.replies.size() == 1u; }, 5000));
}

} // namespace
