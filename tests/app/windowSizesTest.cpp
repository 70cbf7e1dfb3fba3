// The window a person can read at any size, during a run of ten WAV files
// with as many encoders at once as there are cores: at the size of a first
// start and at 640x480 the run's bar and its whole text and a two-line error
// lie inside the window, the run opens no window besides the main one, and
// the Tool output window opens on Ctrl+T only, beside the window and without
// taking the keyboard. Real geometry and focus: the tests run on Xvfb.

#include "app/windowRunFixture.h"

#include "app/messageLine.h"
#include "app/windowPosition.h"
#include "core/report.h"
#include "support/xvfbRerun.h"
#include "tools/ui/sessionWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class WindowSizes : public runtest::WindowRunFixture {
protected:
    void TearDown() override
    {
        qunsetenv("FAKE_ENCODE_SLEEP");
        WindowRunFixture::TearDown();
    }

    static int shownWindows()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return int(std::count_if(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }));
    }

    // The window at size (or, empty, where a first start puts it), a run of
    // ten files going, a long error shown: what a person sees.
    void checkDuringARun(const QSize &size)
    {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        setEncodersAtOnce(QThread::idealThreadCount());
        check(Mp3Page, 214, false); // "Show tool windows" off: no window at the run's start
        for (int i = 0; i < 10; ++i)
            addWavFile(QStringLiteral("file %1.wav").arg(i), 2);
        if (size.isEmpty()) {
            placeWindowByDefault(client_.get());
        } else {
            client_->resize(size);
            client_->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(client_.get()));
        client_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == client_.get(); }, 5000));
        if (!size.isEmpty()) {
            ASSERT_EQ(client_->size(), size);
        }
        const QRect screen = client_->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(client_->geometry())) << "the window is inside the screen";
        if (size.isEmpty()) {
            // Every column of the track list in sight, on the CD page.
            EXPECT_NEAR(client_->geometry().center().x(), screen.center().x(), 2) << "centred";
            EXPECT_NEAR(client_->geometry().center().y(), screen.center().y(), 2) << "centred";
            int headers = 0;
            for (const QHeaderView *header : page(CdPage)->findChildren<QHeaderView *>()) {
                const auto *view = qobject_cast<const QAbstractScrollArea *>(header->parentWidget());
                if (header->orientation() != Qt::Horizontal || !header->isVisible() || !view)
                    continue;
                EXPECT_LE(header->length(), view->viewport()->width()) << "a column of the track list is cut";
                ++headers;
            }
            EXPECT_GT(headers, 0) << "no track list columns found";
        }

        qputenv("FAKE_ENCODE_SLEEP", "4");
        pressConvert();
        QProgressBar *bar = client_->progressBar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && client_->conversion().programsRunning(); }, 10000));
        QTest::qWait(200);
        EXPECT_EQ(shownWindows(), 1) << "the run opened a window";

        const QRect inside = client_->rect();
        EXPECT_TRUE(inside.contains(bar->geometry())) << "the bar lies outside the window";
        EXPECT_FALSE(bar->text().isEmpty());
        EXPECT_TRUE(bar->text().startsWith(QLatin1String("0 of 10 files, "))) << bar->text().toStdString();
        EXPECT_GT(bar->width(), bar->fontMetrics().horizontalAdvance(bar->text())) << bar->text().toStdString();

        // An error one and a half times as wide as its line: two lines.
        auto *line = findControl<MessageLine>(client_.get(), client::kErrorLine);
        QString path = QStringLiteral("/home/someone/Music/");
        while (line->fontMetrics().horizontalAdvance(path) < line->contentsRect().width() * 3 / 2)
            path += QStringLiteral("folder/");
        // The run's reports go to the test (the fixture collects them): the
        // line is given its text as the report would give it.
        line->setMessage(QStringLiteral("1. Could not write ") + path + QStringLiteral("clash.mp3."));
        QApplication::processEvents();
        const QStringList shown = line->shownLines();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.join(QString()), line->text()) << "the error is shown whole";
        EXPECT_TRUE(line->text().endsWith(QLatin1String("clash.mp3.")));
        EXPECT_TRUE(inside.contains(line->geometry())) << "the error line lies outside the window";
        EXPECT_GE(line->height(), 2 * line->fontMetrics().lineSpacing());
        EXPECT_TRUE(inside.contains(bar->geometry())) << "the error pushed the bar out";

        // Ctrl+T: the one window of the programs' output, beside this one,
        // the keys staying here.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(client_.get(), Qt::Key_T, Qt::ControlModifier);
        tools::ui::ToolOutputWindow *output = client_->toolOutput();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(output));
        QTest::qWait(100);
        EXPECT_EQ(shownWindows(), 2);
        EXPECT_EQ(QApplication::activeWindow(), client_.get());
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_GE(output->tabBar()->count(), 1);
        output->hide();
    }
};

// With "Show tool windows" the Tool output window opens as the run starts,
// beside the window, and the keys stay with the main window.
TEST_F(WindowSizes, ShowToolWindowsOpensToolOutputAtTheRunsStart)
{
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("WindowSizes.ShowToolWindowsOpensToolOutputAtTheRunsStart"), false,
                       QStringLiteral("1600x1000x24"));
        return;
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    setEncodersAtOnce(QThread::idealThreadCount());
    check(Mp3Page, 214, true);
    for (int i = 0; i < 3; ++i)
        addWavFile(QStringLiteral("file %1.wav").arg(i), 2);
    placeWindowByDefault(client_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(client_.get()));
    client_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == client_.get(); }, 5000));
    QWidget *focus = QApplication::focusWidget();
    qputenv("FAKE_ENCODE_SLEEP", "2");
    pressConvert();
    tools::ui::ToolOutputWindow *output = client_->toolOutput();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(output));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), client_.get());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_FALSE(output->frameGeometry().intersects(client_->frameGeometry())) << "the main window is covered";
    EXPECT_EQ(output->tabBar()->count(), 3) << "a tab per encoder";
    waitForEnd();
    EXPECT_EQ(output->runningCount(), 0);
    EXPECT_EQ(output->tabBar()->count(), 3) << "the finished ones stay for this run";
    output->hide();
}

TEST_F(WindowSizes, AtTheSizeOfAFirstStart)
{
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("WindowSizes.AtTheSizeOfAFirstStart"), false, QStringLiteral("1600x1000x24"));
        return;
    }
    checkDuringARun({});
}

TEST_F(WindowSizes, At640x480)
{
    if (!xvfb::onX()) {
        xvfb::rerunOnX(QStringLiteral("WindowSizes.At640x480"), false, QStringLiteral("1600x1000x24"));
        return;
    }
    checkDuringARun({640, 480});
}

} // namespace
