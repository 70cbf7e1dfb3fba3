// Stop, or closing the main window, while the real cd-paranoia and lame
// convert a disc image: the programs are stopped, and nothing they were
// making stays, the private temporary folder with its grabbed WAVs included.

#include "app/windowRunFixture.h"
#include "support/discImage.h"

#include <QStandardPaths>

using namespace runtest;

namespace {

struct Ending {
    int encoders;
    bool close; // else Stop
};

class StopOrCloseDuringRun : public WindowRunFixture, public ::testing::WithParamInterface<Ending> {};

TEST_P(StopOrCloseDuringRun, LeavesNothingHalfMade)
{
    ASSERT_NO_FATAL_FAILURE(openWithShippedTools(QStringLiteral("LAME MP3 (CBR)"), {"cd-paranoia", "lame"}));
    setEncodersAtOnce(GetParam().encoders);
    const QString imageDir = root_.filePath(QStringLiteral("disc image"));
    QDir().mkpath(imageDir);
    // A length in CD frames, despite the name: 180 seconds times the frames per second. Tracks
    // this long leave work to interrupt once the first MP3 has begun.
    const int minutes = 3 * 60 * testimage::kFramesPerSecond;
    const QString cue =
        testimage::writeCueImage(QDir(imageDir), QStringLiteral("disc"), {{minutes}, {minutes}, {minutes}});
    ASSERT_FALSE(cue.isEmpty());
    combo(CdPage, 115)->setEditText(cue);
    setText(CdPage, 120, QString()); // the private temporary folder
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    // The folder the grabbed WAVs go to, as the first one shows it.
    QString privateFolder;
    QObject::connect(&client_->conversion().job(), &conversion::ConversionJob::fileChanged,
                     &client_->conversion().job(), [&](const conversion::RunFile &, conversion::FileStep step, int) {
                         // At this step a grabbed WAV waits for its encoder, so the folder can be
                         // recognised by it. Once the folder is known, later signals change
                         // nothing.
                         if (step != conversion::FileStep::Waiting || !privateFolder.isEmpty())
                             return;
                         for (QDir temp(QDir::tempPath());
                              const QString &name : temp.entryList({QStringLiteral("quendril-*")}, QDir::Dirs)) {
                             // Other runs may have left or be using folders with the same prefix,
                             // so only one that holds the first track's WAV counts.
                             if (QDir(temp.filePath(name)).exists(QStringLiteral("01 One.wav")))
                                 privateFolder = temp.filePath(name);
                         }
                     });
    bool closed = false;
    QObject::connect(client_.get(), &ClientWindow::closed, client_.get(), [&closed] { closed = true; });

    pressConvert();
    // lame has begun the first track's file.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // An empty file could mean that lame has only just opened it; a size above zero shows
            // that it is writing.
            const QStringList made = dirEntries(mp3Dir());
            return !made.isEmpty() && QFileInfo(mp3Dir() + QLatin1Char('/') + made.front()).size() > 0;
        },
        60000));
    // An empty path never exists, so without this check the test for the folder's removal below
    // would pass having checked nothing.
    ASSERT_FALSE(privateFolder.isEmpty());
    if (GetParam().close) {
        // There is no wait on this path: the programs must have ended and the files be gone by the
        // time closeWindow returns. Stop only asks for the end, so its path waits.
        client_->closeWindow();
        EXPECT_TRUE(closed);
    } else {
        QTest::mouseClick(button(client::kStop), Qt::LeftButton);
        waitForEnd();
    }

    EXPECT_FALSE(client_->conversion().programsRunning());
    EXPECT_FALSE(client_->conversion().job().awaitingEnds());
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty()) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(privateFolder)) << privateFolder.toStdString();
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, StopOrCloseDuringRun,
                         ::testing::Values(Ending{1, true}, Ending{2, true}, Ending{1, false}, Ending{2, false}),
                         [](const ::testing::TestParamInfo<Ending> &ending) {
                             // Gives the names Close1, Close2, Stop1 and Stop2, the digit being
                             // the number of encoders.
                             return std::string(ending.param.close ? "Close" : "Stop") +
                                    std::to_string(ending.param.encoders);
                         });

} // namespace
