/*
 * Runs the program's main window with a real lookup thread, a cue image for a drive and CDDB
 * servers on the loopback. One test closes the window from a timer while the match dialog waits
 * for a pick; another presses Cancel while a lookup waits for a silent server. A short test covers
 * the two ways to ask for a trace. The window tests work in a temporary directory made current for
 * their duration, and create the worker before the frame so that it outlives the window.
 */
#include "app/clientWindow.h"
#include "app/commandLine.h"
#include "app/frameWindow.h"
#include "app/pages.h"
#include "cd/cdDrive.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/report.h"
#include "names/lookupThread.h"
#include "support/cddbServers.h"
#include "support/discImage.h"
#include "support/runningDialog.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace cddbtest;

// The fuzzy-match dialog while it runs modally over the CD page.
PageDialog *runningMatchDialog()
{
    // Checks the modal state as well as the id, so a match dialog that is not running its loop
    // counts as none.
    auto *dialog = runningPageDialog();
    return dialog && dialog->dialogId() == fuzzymatch::kDialogId && dialog->isRunningModal() ? dialog : nullptr;
}

// The trace of the network exchange is asked for on the command line or in
// the environment.
TEST(TraceOption, OnlyWhenAsked)
{
    const QString program = QStringLiteral("quendril");
    // The environment the tests are started in may already set the variable, which would spoil the
    // first check.
    qunsetenv("QUENDRIL_TRACE");
    EXPECT_FALSE(traceRequested({program}));
    EXPECT_TRUE(traceRequested({program, QStringLiteral("--trace")}));
    EXPECT_EQ(checkCommandLine({program, QStringLiteral("--trace")}), std::nullopt);
    qputenv("QUENDRIL_TRACE", "1");
    EXPECT_TRUE(traceRequested({program}));
    // The environment is shared by the whole process, so the variable must not stay set for later
    // tests.
    qunsetenv("QUENDRIL_TRACE");
}

// The main window as the program builds it, closed while the lookup waits
// for the user's pick: the dialog goes first, and the window closes.
TEST(MainWindowClose, ClosingTheMainWindowClosesAnOpenMatchDialogFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TestDisc disc;
    disc.image = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    ASSERT_TRUE(readDisc(disc.toc, disc.image.toStdString()));
    CddbServer inexact;
    // This entry is offered as an inexact match. The lookup then has to ask the user, and that
    // opens the dialog the test needs.
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc.record("Someone Else / Another Album", kSongs, 0x12345678)}}));

    LookupThread worker;
    ASSERT_TRUE(worker.start());
    // The starting values make the test fail if the dialog never appears: dialogWasOpen stays
    // false and mainWindowBlocked stays true.
    bool closed = false;
    bool dialogWasOpen = false;
    bool mainWindowBlocked = true;
    bool leftOpen = false;
    {
        // The inner block destroys the frame while the worker still lives and before the current
        // directory is put back.
        FrameWindow frame;
        ASSERT_TRUE(frame.client()->create(worker));
        PageDialog *cd = nullptr;
        PageDialog *cddb = nullptr;
        for (PageDialog *page : frame.findChildren<PageDialog *>()) {
            if (page->dialogId() == 100)
                cd = page;
            if (page->dialogId() == 400)
                cddb = page;
        }
        ASSERT_NE(cd, nullptr);
        ASSERT_NE(cddb, nullptr);
        // The path of the image takes the place of a drive name, so no drive is needed.
        findControl<QComboBox>(cd, cdpage::kDriveBox)->setEditText(disc.image);
        findControl<QCheckBox>(cd, cdpage::kUseCddb)->setChecked(true);
        findControl<QCheckBox>(cddb, cddbpage::kUseMusicBrainz)->setChecked(false); // loopback only
        auto *servers = findControl<QListWidget>(cddb, cddbpage::kServers);
        servers->addItem(inexact.entry());
        servers->item(0)->setSelected(true);
        QObject::connect(frame.client(), &ClientWindow::closed, [&closed] { closed = true; });
        frame.show();

        // The dialog runs a modal loop of its own, so the test acts from a timer, which goes on
        // firing inside that loop.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            PageDialog *dialog = runningMatchDialog();
            // Ticks before the dialog opens do nothing, and once it has been seen the later ones
            // do nothing either, so the window is closed a single time.
            if (!dialog || dialogWasOpen)
                return;
            dialogWasOpen = true;
            // Nothing blocks the main window, so its close button works too.
            mainWindowBlocked = QApplication::activeModalWidget() != nullptr || !frame.isEnabled();
            frame.close();
            // A way out if close() leaves the dialog running. The call is queued with the dialog
            // as its context, so it is dropped if the dialog is destroyed first. If it does run,
            // it records the failure in leftOpen and dismisses the dialog, so that the test can
            // end.
            QMetaObject::invokeMethod(
                dialog,
                [&leftOpen, dialog] {
                    leftOpen = true;
                    dialog->dismiss(PageDialog::DID_CANCEL);
                },
                Qt::QueuedConnection);
        });
        watch.start(10);
        findControl<QPushButton>(cd, cdpage::kRefreshButton)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
        // The handler refers to locals of this block, so the timer is stopped before they go.
        watch.stop();
    }
    // The report lines are reached through free functions, not through the window, so they are let
    // go before another test runs.
    report::detachLines();
    QDir::setCurrent(previousDir);
    EXPECT_TRUE(dialogWasOpen);
    EXPECT_FALSE(mainWindowBlocked);
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(closed);
}

// The window as the program builds it follows its jobs: Cancel is there
// while a lookup waits for a server that says nothing, and ends it.
TEST(MainWindowJobs, CancelEndsALookupOfTheProgramsOwnWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString image =
        testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    SilentServer silent;
    ASSERT_TRUE(silent.start());
    // Declared outside the block because the lambda given to attachLines() keeps a reference to
    // it.
    QStringList statuses;
    LookupThread worker;
    ASSERT_TRUE(worker.start());
    {
        FrameWindow frame;
        ASSERT_TRUE(frame.client()->create(worker));
        // Collects the status texts in order and ignores the errors. With the whole list at hand,
        // a later status cannot hide the message about the cancel.
        report::attachLines([&statuses](const QString &text) { statuses << text; }, [](const QString &) {});
        PageDialog *cd = frame.client()->pageDialog(CdPage);
        PageDialog *cddb = frame.client()->pageDialog(CddbPage);
        findControl<QComboBox>(cd, cdpage::kDriveBox)->setEditText(image);
        findControl<QCheckBox>(cd, cdpage::kUseCddb)->setChecked(true);
        findControl<QCheckBox>(cddb, cddbpage::kUseMusicBrainz)->setChecked(false);
        auto *servers = findControl<QListWidget>(cddb, cddbpage::kServers);
        servers->addItem(silent.entry());
        // Selects the row just added, whatever number of servers the list held before.
        servers->item(servers->count() - 1)->setSelected(true);
        auto *cancel = findControl<QAbstractButton>(frame.client(), 52);
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(cancel->isEnabled());

        findControl<QPushButton>(cd, cdpage::kRefreshButton)->click();
        // The button changes only when the worker's signal is handled, so the test runs the event
        // loop until then. Clicking earlier would meet a disabled button, which ignores clicks.
        ASSERT_TRUE(QTest::qWaitFor([cancel] { return cancel->isEnabled(); }, 10000)) << "Cancel stays greyed";
        cancel->click();
        EXPECT_TRUE(QTest::qWaitFor([cancel] { return !cancel->isEnabled(); }, 10000)) << "the lookup goes on";
        EXPECT_TRUE(statuses.contains(QStringLiteral("CDDB lookup cancelled."))) << statuses.join('|').toStdString();
        // The lambda must not be called after statuses is gone, so it is detached while the list
        // still exists.
        report::detachLines();
    }
    QDir::setCurrent(previousDir);
}

} // namespace
