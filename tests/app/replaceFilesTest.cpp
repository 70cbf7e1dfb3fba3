// Convert through the main window with the real lame, where the run's names
// meet files and folders: existing MP3 files are replaced or kept as the
// user answers, names that clash are numbered, a missing MP3 folder is made,
// and a tool the system lacks ends the run with errors and its name.
#include "app/replaceQuestion.h"
#include "app/windowRunFixture.h"
#include "wav/ui/wavPage.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers the questions as a test says and keeps what was asked.
struct Asked {
    ReplaceQuestion::Answer existingAnswer = ReplaceQuestion::Answer::cancel;
    ReplaceQuestion::Answer clashAnswer = ReplaceQuestion::Answer::cancel;
    std::vector<QStringList> existing;
    std::vector<QString> clashes;
};

class TestQuestion final : public ReplaceQuestion {
public:
    explicit TestQuestion(Asked &asked) : asked_(asked) {}
    Answer askExisting(const QStringList &paths) override
    {
        asked_.existing.push_back(paths);
        return asked_.existingAnswer;
    }
    Answer askClash(const QString &message) override
    {
        asked_.clashes.push_back(message);
        return asked_.clashAnswer;
    }

private:
    Asked &asked_;
};

class ReplaceFiles : public runtest::WindowRunFixture {
protected:
    void openWithLame()
    {
        ASSERT_NO_FATAL_FAILURE(openWithShippedTools(QStringLiteral("LAME MP3 (CBR)"), {"lame"}));
        client_->conversion().setReplaceQuestion(std::make_unique<TestQuestion>(asked_));
        setRemoveAfterEncoding(false);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // An MP3 file as lame writes it: an ID3v2 tag or an MPEG frame first.
    static bool isMp3(const QByteArray &bytes)
    {
        return bytes.startsWith("ID3") ||
               (bytes.size() > 1 && quint8(bytes[0]) == 0xFF && (quint8(bytes[1]) & 0xE0) == 0xE0);
    }

    // Convert for a run that does not begin: the buttons come back at once.
    void pressConvertThatDoesNotBegin()
    {
        QTest::mouseClick(button(client::kConvert), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return button(client::kConvert)->isEnabled(); }, 5000));
        EXPECT_FALSE(client_->conversion().programsRunning());
    }

    QString progressOf(const QString &wav) const { return client_->wavPage()->progress(wav); }

    Asked asked_;
};

TEST_F(ReplaceFiles, AnExistingMp3IsKeptAfterSkipAndReplacedAfterOverwrite)
{
    openWithLame();
    const QString a = addWavFile(QStringLiteral("a.wav"));
    const QString b = addWavFile(QStringLiteral("b.wav"));
    const QString aMp3 = mp3Dir() + QStringLiteral("/a.mp3");
    const QString bMp3 = mp3Dir() + QStringLiteral("/b.mp3");
    const QByteArray earlier("the user's own a.mp3");
    writeFile(aMp3, earlier);

    // Cancel: nothing runs, nothing changes.
    asked_.existingAnswer = ReplaceQuestion::Answer::cancel;
    pressConvertThatDoesNotBegin();
    ASSERT_EQ(asked_.existing.size(), 1u);
    EXPECT_EQ(asked_.existing[0], QStringList{aMp3});
    EXPECT_EQ(readFile(aMp3), earlier);
    EXPECT_FALSE(QFile::exists(bMp3));

    // Skip these: a.mp3 stays, b.mp3 is made, and the run ends without errors.
    asked_.existingAnswer = ReplaceQuestion::Answer::skip;
    convert();
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(readFile(aMp3), earlier);
    EXPECT_TRUE(isMp3(readFile(bMp3)));
    EXPECT_EQ(progressOf(a), QStringLiteral("skipped"));
    EXPECT_EQ(progressOf(b), QStringLiteral("done"));
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished."));

    // Overwrite: both are there now, both asked for and both made anew.
    asked_.existingAnswer = ReplaceQuestion::Answer::overwrite;
    convert();
    ASSERT_EQ(asked_.existing.size(), 3u);
    EXPECT_EQ(asked_.existing[2], (QStringList{aMp3, bMp3}));
    EXPECT_TRUE(isMp3(readFile(aMp3)));
    EXPECT_EQ(progressOf(a), QStringLiteral("done"));
    EXPECT_EQ(dirEntries(mp3Dir()), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
}

// A folder without such files is asked nothing.
TEST_F(ReplaceFiles, NoQuestionWithoutExistingFiles)
{
    openWithLame();
    addWavFile(QStringLiteral("a.wav"));
    convert();
    EXPECT_TRUE(asked_.existing.empty());
    EXPECT_TRUE(asked_.clashes.empty());
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(ReplaceFiles, NumberThemWritesEveryFileOfAClash)
{
    openWithLame();
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("in/a")));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("in/b")));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("in/c")));
    const QString a = addWavFile(QStringLiteral("a/clash.wav"), 1);
    const QString b = addWavFile(QStringLiteral("b/clash.wav"), 2);
    const QString c = addWavFile(QStringLiteral("c/clash.wav"), 3);
    const QString message = QStringLiteral("%1 and %2 would both be written to %3/clash.mp3.").arg(a, b, mp3Dir());

    // Cancel: the clash is told as before and nothing runs.
    asked_.clashAnswer = ReplaceQuestion::Answer::cancel;
    pressConvertThatDoesNotBegin();
    EXPECT_EQ(asked_.clashes, std::vector<QString>{message});
    EXPECT_EQ(errors_, std::vector<QString>{message});
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
    errors_.clear();

    asked_.clashAnswer = ReplaceQuestion::Answer::number;
    convert();
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), (QStringList{QStringLiteral("clash (2).mp3"), QStringLiteral("clash (3).mp3"),
                                                 QStringLiteral("clash.mp3")}));
    // In list order: the longer WAV makes the larger MP3.
    const qint64 first = QFileInfo(mp3Dir() + QStringLiteral("/clash.mp3")).size();
    const qint64 second = QFileInfo(mp3Dir() + QStringLiteral("/clash (2).mp3")).size();
    const qint64 third = QFileInfo(mp3Dir() + QStringLiteral("/clash (3).mp3")).size();
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(progressOf(c), QStringLiteral("done"));
}

TEST_F(ReplaceFiles, AMissingCustomMp3FolderIsMadeWithItsParents)
{
    openWithLame();
    addWavFile(QStringLiteral("a.wav"));
    const QString folder = root_.filePath(QStringLiteral("new/deeper/mp3"));
    setText(Mp3Page, 208, folder);
    convert();
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_TRUE(isMp3(readFile(folder + QStringLiteral("/a.mp3"))));

    // A folder that cannot be made: named, with the reason, and nothing runs.
    writeFile(root_.filePath(QStringLiteral("plain")), "a file, not a folder");
    setText(Mp3Page, 208, root_.filePath(QStringLiteral("plain/mp3")));
    pressConvertThatDoesNotBegin();
    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("The MP3 directory %1/ cannot be made: Not a directory.")
                                                .arg(root_.filePath(QStringLiteral("plain/mp3")))});
}

TEST_F(ReplaceFiles, AMissingToolEndsTheRunWithErrorsAndItsName)
{
    runtest::ToolSetup tools;
    tools.encoderExe = QStringLiteral("lame-not-installed");
    startProgram(tools);
    client_->conversion().setReplaceQuestion(std::make_unique<TestQuestion>(asked_));
    const QString a = addWavFile(QStringLiteral("a.wav"));
    convert();
    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("lame-not-installed is not installed (the tool file %1 "
                                                           "names it).")
                                                .arg(client_->toolLists().file)});
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 1 file failed."));
    EXPECT_EQ(progressOf(a), QStringLiteral("failed"));
    EXPECT_TRUE(client_->conversion().tally().text(0).startsWith(QStringLiteral("0 of 1 files")));
}

// After Stop the bar counts the files made, not the files begun: the one
// being encoded when Stop came is not made.
TEST_F(ReplaceFiles, AfterStopTheBarCountsTheFilesMade)
{
    startProgram();
    client_->conversion().setReplaceQuestion(std::make_unique<TestQuestion>(asked_));
    setRemoveAfterEncoding(false);
    qputenv("FAKE_ENCODE_SLEEP", "1");
    const QString a = addWavFile(QStringLiteral("a.wav"));
    const QString b = addWavFile(QStringLiteral("b.wav"));
    addWavFile(QStringLiteral("c.wav"));
    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progressOf(b).startsWith(QStringLiteral("Encoding")); }, 10000));
    QTest::mouseClick(button(client::kStop), Qt::LeftButton);
    waitForEnd();

    EXPECT_EQ(progressOf(a), QStringLiteral("done"));
    EXPECT_EQ(progressOf(b), QStringLiteral("stopped"));
    const QString bar = client_->conversion().tally().text(client_->conversion().nowMs());
    EXPECT_TRUE(bar.startsWith(QStringLiteral("1 of 3 files"))) << bar.toStdString();
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion stopped."));
}

} // namespace
