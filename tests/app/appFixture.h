#pragma once

#include "app/clientWindow.h"
#include "app/frameWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A main window built as the program builds it, in a directory of its own so
// the pages find no profile and no tool file of the developer's.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // A tool file with a grabber and an encoder, so that the window
        // starts without an error, and a lossless encoder after them.
        QFile tools(dir.filePath(QStringLiteral("quendril.cfg")));
        ASSERT_TRUE(tools.open(QIODevice::WriteOnly));
        tools.write("grabberid=Grab\ngrabberexe=true\nencoderid=Encode\nencoderexe=true\n"
                    "encoderid=Lossless\nencoderexe=true\nencodersizeratio=0.5\n");
        tools.close();
        frame = std::make_unique<FrameWindow>();
        ASSERT_TRUE(frame->client()->create());
    }

    void TearDown() override
    {
        frame.reset();
        QDir::setCurrent(previousDir);
    }

    ClientWindow *client() const { return frame->client(); }

    // Keys reach a window only once it is shown and active.
    void showActive()
    {
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame.get(); }, 5000));
    }

    QTemporaryDir dir;
    QString previousDir;
    std::unique_ptr<FrameWindow> frame;
};
