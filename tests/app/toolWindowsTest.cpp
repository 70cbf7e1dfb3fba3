// The one Tool output window: a tab per program, opened by Ctrl+T or the
// window's context menu without taking the focus from the main window nor
// covering it; "Show tool windows" on the MP3 page is stored.

#include "appFixture.h"

#include "core/profile.h"
#include "support/xvfbRerun.h"
#include "tools/launcher.h"
#include "tools/ui/mp3Page.h"
#include "tools/ui/sessionWindow.h"
#include "ui/pages/controlId.h"
#include "app/windowPosition.h"

#include <QAction>
#include <QCheckBox>
#include <QTabBar>

namespace {

// Each program a test starts is remembered, so that TearDown can end it.
class ToolWindowsTest : public MainWindowTest {
protected:
    // client() is still needed to end the programs, so the base's teardown comes last. Ending
    // takes time: the event loop runs for up to 5 s until no program counts as running.
    void TearDown() override
    {
        for (const AppHandle app : started_)
            client()->launcher().terminate(app);
        EXPECT_TRUE(QTest::qWaitFor([this] { return client()->toolOutput()->runningCount() == 0; }, 5000));
        MainWindowTest::TearDown();
    }

    // The seconds serve as the argument and as the command text, so "30" gives the tab "/bin/sleep
    // 30". A sleeper outlasts the 5 s waits, so it is still running when a test ends it.
    AppHandle startSleeper(const char *seconds = "30")
    {
        LaunchRequest request;
        request.executable = "/bin/sleep";
        request.arguments = {seconds};
        request.commandText = seconds;
        const AppHandle app = client()->launcher().start(request);
        started_.push_back(app);
        return app;
    }

    static int shownWindows()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return int(std::count_if(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }));
    }

    // Looked up on each call: TheChoiceIsStored replaces the frame, and a kept pointer would point
    // into the old one.
    QCheckBox *showBox() const { return findControl<QCheckBox>(client()->pageDialog(Mp3Page), 214); }

    std::vector<AppHandle> started_;
};

// Only a real window system leaves the focus where it is: the offscreen one
// activates every window it shows, so the test runs itself again on Xvfb.
TEST_F(ToolWindowsTest, ToolOutputOpensBesideTheWindowWithoutTakingTheFocus)
{
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("ToolWindowsTest.ToolOutputOpensBesideTheWindowWithoutTakingTheFocus"), false,
                       QStringLiteral("1600x1000x24"));
        return;
    }
    placeWindowByDefault(frame.get());
    showActive();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(startSleeper(), 0);
    ASSERT_NE(startSleeper("31"), 0);
    tools::ui::ToolOutputWindow *output = client()->toolOutput();
    EXPECT_FALSE(output->isVisible()) << "a program starting opens no window";
    EXPECT_EQ(shownWindows(), 1);

    // The key goes to the widget that has the focus, so the shortcut must work from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(output));
    EXPECT_EQ(shownWindows(), 2);
    // An activation can arrive some time after the window is exposed; checked at once, the focus
    // could look untouched and still move.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), frame.get());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_FALSE(output->frameGeometry().intersects(frame->frameGeometry()))
        << "the main window is covered: " << output->frameGeometry().x() << "," << output->frameGeometry().y();
    ASSERT_EQ(output->tabBar()->count(), 2);
    EXPECT_EQ(output->tabBar()->tabText(0), QStringLiteral("/bin/sleep 30"));
    EXPECT_EQ(output->tabBar()->tabText(1), QStringLiteral("/bin/sleep 31"));
}

TEST_F(ToolWindowsTest, ToolOutputIsTheContextMenusActionAndCtrlT)
{
    showActive();
    ASSERT_NE(startSleeper(), 0);
    EXPECT_FALSE(client()->toolOutput()->isVisible());
    const auto actions = client()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front()->text(), QStringLiteral("&Tool output"));
    EXPECT_EQ(actions.front()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(client()->contextMenuPolicy(), Qt::ActionsContextMenu);
    actions.front()->trigger();
    EXPECT_TRUE(client()->toolOutput()->isVisible());
    EXPECT_EQ(client()->toolOutput()->windowTitle(), QStringLiteral("Tool output"));
    // The next program starts while the window is hidden, yet its tab must be added: index 0 is
    // the first sleeper, index 1 the new one.
    client()->toolOutput()->hide();

    // A program's tab closed by hand ends the program.
    const AppHandle app = startSleeper();
    ASSERT_EQ(client()->toolOutput()->tabBar()->count(), 2);
    emit client()->toolOutput()->tabBar()->tabCloseRequested(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client()->launcher().isRunning(app); }, 5000));
}

TEST_F(ToolWindowsTest, TheChoiceIsStored)
{
    const bool before = showBox()->isChecked();
    EXPECT_FALSE(before) << "off in a new profile";
    showBox()->setChecked(!before);
    client()->closeWindow();
    // The default is the old value, so a key that was never written reads as before and fails the
    // check.
    EXPECT_EQ(Profile().readBool("MP3", "ShowToolWindows", before), !before);
    // The new window is built before the old one is destroyed; its box has to take the changed
    // value from what was stored.
    frame = std::make_unique<FrameWindow>();
    ASSERT_TRUE(client()->create());
    EXPECT_EQ(showBox()->isChecked(), !before);
}

} // namespace
