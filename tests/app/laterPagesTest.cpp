// Started with a window position stored, the program builds the CD page
// before the window's first paint and the other pages right after it: the
// window they make is the one built at once, and a page asked for or turned
// to earlier is built then.

#include "app/clientWindow.h"
#include "app/frameWindow.h"
#include "app/notebook.h"
#include "app/pages.h"
#include "core/profile.h"
#include "support/wavFiles.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"
#include "wav/wavTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using PagesBuilt = ClientWindow::PagesBuilt;

class LaterPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QFile tools(dir.filePath(QStringLiteral("quendril.cfg")));
        ASSERT_TRUE(tools.open(QIODevice::WriteOnly));
        tools.write("grabberid=Grab\ngrabberexe=true\nencoderid=Encode\nencoderexe=true\n");
        tools.close();
        wav = dir.filePath(QStringLiteral("one.wav"));
        ASSERT_TRUE(wavtest::writeWav(wav, 1, 2, 44100, 16, 176400));
        Profile profile(dir.filePath(QString::fromLatin1(kProfileName)));
        profile.writeList("WAV", "WavList", {wav});
        profile.writeText("MP3", "Bitrate", QStringLiteral("192"));
        ASSERT_TRUE(profile.ok());
    }

    void TearDown() override { QDir::setCurrent(previousDir); }

    static std::unique_ptr<FrameWindow> makeWindow(PagesBuilt built)
    {
        auto frame = std::make_unique<FrameWindow>();
        EXPECT_TRUE(frame->client()->create({}, built));
        return frame;
    }

    // Where Tab goes through the whole window (the widgets that take the
    // focus by Tab, shown or not), each named by its control id, object name
    // or class.
    static std::string focusChain(QWidget *frame)
    {
        QStringList chain;
        for (QWidget *widget = frame->nextInFocusChain(); widget && widget != frame;
             widget = widget->nextInFocusChain()) {
            if (!(widget->focusPolicy() & Qt::TabFocus))
                continue;
            const int id = controlId(widget);
            chain << (id                                ? QString::number(id)
                      : !widget->objectName().isEmpty() ? widget->objectName()
                                                        : QString::fromLatin1(widget->metaObject()->className()));
        }
        return chain.join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir dir;
    QString previousDir;
    QString wav;
};

TEST_F(LaterPagesTest, TheOtherPagesFollowTheFirstPaintAndMakeTheSameWindow)
{
    const std::unique_ptr<FrameWindow> atOnce = makeWindow(PagesBuilt::AllAtOnce);
    const std::unique_ptr<FrameWindow> later = makeWindow(PagesBuilt::OthersAfterFirstPaint);
    ClientWindow *client = later->client();
    EXPECT_EQ(client->pagesBuilt(), std::size_t(1)) << "only the CD page before the first paint";

    later->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(later.get()));
    ASSERT_TRUE(QTest::qWaitFor([client] { return client->pagesBuilt() == kPageCount; }, 5000));
    EXPECT_LT(client->pagesBuilt(), std::size_t(kPageCount + 1));

    EXPECT_EQ(focusChain(later.get()), focusChain(atOnce.get()));
    EXPECT_EQ(client->minimumSizeHint(), atOnce->client()->minimumSizeHint());
    EXPECT_EQ(client->sizeHint(), atOnce->client()->sizeHint());
    for (std::size_t row = 0; row < kPageCount; ++row) {
        SCOPED_TRACE(row);
        PageDialog *dialog = client->pageDialog(PageRow(row));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(client->notebook()->pageWindow(client->pageId(PageRow(row))), dialog);
        EXPECT_EQ(dialog->font(), atOnce->client()->pageDialog(PageRow(row))->font());
    }
    // Loaded as well, from the profile.
    ASSERT_NE(client->wavPage(), nullptr);
    EXPECT_EQ(client->wavPage()->model().rowCount(), 1);
    auto *bitrate = findControl<QComboBox>(client->pageDialog(Mp3Page), 204);
    ASSERT_NE(bitrate, nullptr);
    EXPECT_EQ(bitrate->currentText(), QStringLiteral("192"));
}

TEST_F(LaterPagesTest, APageAskedForOrTurnedToEarlierIsBuiltThen)
{
    {
        const std::unique_ptr<FrameWindow> frame = makeWindow(PagesBuilt::OthersAfterFirstPaint);
        ASSERT_NE(frame->client()->wavPage(), nullptr);
        EXPECT_EQ(frame->client()->pagesBuilt(), kPageCount) << "with the pages before it, in table order";
        EXPECT_EQ(frame->client()->wavPage()->model().rowCount(), 1);
    }
    {
        const std::unique_ptr<FrameWindow> frame = makeWindow(PagesBuilt::OthersAfterFirstPaint);
        ClientWindow *client = frame->client();
        ASSERT_TRUE(client->notebook()->turnToPage(client->pageId(Mp3Page)));
        EXPECT_EQ(client->pagesBuilt(), kPageCount);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        EXPECT_TRUE(client->pageDialog(Mp3Page)->isVisible());
    }
}

// Each page saves at the close, built by then or not, as a close after all
// were built: what it read stays, an earlier version's bytes come back typed.
TEST_F(LaterPagesTest, ClosingBeforeTheyAreBuiltSavesThemAsEver)
{
    const QString profileFile = dir.filePath(QString::fromLatin1(kProfileName));
    QSettings(profileFile, QSettings::IniFormat).setValue(QStringLiteral("MP3/HighQuality"), QByteArray(1, '\1'));
    {
        const std::unique_ptr<FrameWindow> frame = makeWindow(PagesBuilt::OthersAfterFirstPaint);
        frame->client()->closeWindow();
    }
    EXPECT_EQ(QSettings(profileFile, QSettings::IniFormat).value(QStringLiteral("MP3/HighQuality")).toString(),
              QStringLiteral("true"));
    const Profile profile(profileFile);
    EXPECT_EQ(profile.readList("WAV", "WavList"), QStringList{wav});
    EXPECT_EQ(profile.readText("MP3", "Bitrate", 16), QStringLiteral("192"));
}

} // namespace
