// The console windows of the tools: they open without taking the focus from
// the main window, the MP3 page can keep them hidden (stored, on by
// default), and "Tool output" shows the hidden ones of the running programs.

#include "appFixture.h"

#include "core/profile.h"
#include "support/xvfbRerun.h"
#include "tools/launcher.h"
#include "tools/ui/mp3Page.h"
#include "tools/ui/sessionWindow.h"
#include "ui/pages/controlId.h"

#include <QAction>
#include <QCheckBox>
#include <QProcess>

namespace {

class ToolWindowsTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        for (const AppHandle app : started_)
            client()->launcher().terminate(app);
        EXPECT_TRUE(QTest::qWaitFor([] { return sessionWindows().empty(); }, 5000));
        MainWindowTest::TearDown();
    }

    void install()
    {
        tools::ui::installSessionWindows(client()->launcher(),
                                         [this] { return client()->mp3Page()->showToolWindows(); });
    }

    AppHandle startSleeper()
    {
        LaunchRequest request;
        request.executable = "/bin/sleep";
        request.arguments = {"30"};
        request.commandText = "30";
        const AppHandle app = client()->launcher().start(request);
        started_.push_back(app);
        return app;
    }

    // The windows of running programs, shown or hidden.
    static std::vector<tools::ui::SessionWindow *> sessionWindows()
    {
        std::vector<tools::ui::SessionWindow *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<tools::ui::SessionWindow *>(widget); window && window->inUse())
                windows.push_back(window);
        return windows;
    }

    QCheckBox *showBox() const { return findControl<QCheckBox>(client()->pageDialog(Mp3Page), 214); }

    std::vector<AppHandle> started_;
};

// Only a real window system leaves the focus where it is: the offscreen one
// activates every window it shows, so the test runs itself again on Xvfb.
TEST_F(ToolWindowsTest, AToolWindowOpensWithoutTakingTheFocus)
{
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("ToolWindowsTest.AToolWindowOpensWithoutTakingTheFocus"));
        return;
    }
    install();
    showActive();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(startSleeper(), 0);
    ASSERT_EQ(sessionWindows().size(), 1u);
    EXPECT_TRUE(sessionWindows().front()->isVisible());
    EXPECT_TRUE(sessionWindows().front()->testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), frame.get());
    EXPECT_EQ(QApplication::focusWidget(), focus);
}

TEST_F(ToolWindowsTest, HiddenToolWindowsShowWithToolOutput)
{
    install();
    showActive();
    EXPECT_TRUE(showBox()->isChecked()) << "shown by default";
    showBox()->setChecked(false);
    ASSERT_NE(startSleeper(), 0);
    ASSERT_EQ(sessionWindows().size(), 1u);
    EXPECT_FALSE(sessionWindows().front()->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(sessionWindows().front()->isVisible());
    const auto actions = client()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front()->text(), QStringLiteral("&Tool output"));
    EXPECT_EQ(client()->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(ToolWindowsTest, TheChoiceIsStored)
{
    showBox()->setChecked(false);
    client()->closeWindow();
    EXPECT_FALSE(Profile().readBool("MP3", "ShowToolWindows", true));
    frame = std::make_unique<FrameWindow>();
    ASSERT_TRUE(client()->create());
    EXPECT_FALSE(showBox()->isChecked());
}

} // namespace
