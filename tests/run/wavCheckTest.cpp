// Each WAV-list file is looked at when its turn comes: one that has gone, is
// no regular file or no WAV file is named on the error line and skipped, and
// the run goes on with the next.

#include "run/runFixture.h"

#include <sys/stat.h>

using namespace runtest;

namespace {

class WavCheck : public RunFixture {};

TEST_F(WavCheck, UnusableFilesAreSkippedWithTheirNames)
{
    startProgram();
    const QString in = root_.filePath(QStringLiteral("in/"));
    const QString good = addWavFile(QStringLiteral("good.wav"));
    const QString gone = addWavFile(QStringLiteral("gone.wav"));
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QDir().mkpath(in + QStringLiteral("folder.wav")));
    lists_.wavFiles.push_back((in + QStringLiteral("folder.wav")).toStdString());
    ASSERT_TRUE(QFile::copy(good, in + QStringLiteral("text.wav")));
    {
        QFile text(in + QStringLiteral("text.wav"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("these are notes, not sound\n");
    }
    lists_.wavFiles.push_back((in + QStringLiteral("text.wav")).toStdString());
    {
        QFile tiny(in + QStringLiteral("tiny.wav"));
        ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
        tiny.write(QByteArray("RIFF\0\0\0\0WA", 10));
    }
    lists_.wavFiles.push_back((in + QStringLiteral("tiny.wav")).toStdString());
    ASSERT_EQ(::mkfifo(QFile::encodeName(in + QStringLiteral("pipe.wav")).constData(), 0600), 0);
    lists_.wavFiles.push_back((in + QStringLiteral("pipe.wav")).toStdString());
    const QString last = addWavFile(QStringLiteral("last.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    EXPECT_EQ(errors_, (std::vector<QString>{
                           gone + QStringLiteral(" is skipped: it does not exist."),
                           in + QStringLiteral("folder.wav is skipped: it is not a file."),
                           in + QStringLiteral("text.wav is skipped: it is not a WAV file."),
                           in + QStringLiteral("tiny.wav is skipped: it is not a WAV file."),
                           in + QStringLiteral("pipe.wav is skipped: it is not a file."),
                       }));
    EXPECT_EQ(dirEntries(mp3Dir()),
              (QStringList{QStringLiteral("01 One.mp3"), QStringLiteral("good.mp3"), QStringLiteral("last.mp3")}));
    std::vector<std::string> encoded;
    for (const Span &span : spans())
        if (span.tool == "encode")
            encoded.push_back(span.subject);
    EXPECT_EQ(encoded, (std::vector<std::string>{good.toStdString(), last.toStdString(),
                                                 tempDir().toStdString() + "/01 One.wav"}));
}

// The last file of the list skipped: the tracks follow in the same step.
TEST_F(WavCheck, ASkippedLastFileLeadsToTheTracks)
{
    startProgram();
    lists_.wavFiles.push_back(root_.filePath(QStringLiteral("in/never there.wav")).toStdString());
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList{QStringLiteral("01 One.mp3")});
}

} // namespace

namespace {

// A WAV-list file whose name holds the Latin-1 byte 0xE9 reaches the encoder
// as that byte, and its MP3 is named with it.
TEST_F(WavCheck, ANameThatIsNoUtf8ReachesTheEncoderAsItsBytes)
{
    startProgram();
    const std::string in = QFile::encodeName(root_.filePath(QStringLiteral("in"))).toStdString();
    const QString utf8 = addWavFile(QStringLiteral("plain.wav"));
    const std::string latin1 = in + "/caf\xe9.wav";
    ASSERT_EQ(std::rename(QFile::encodeName(utf8).constData(), latin1.c_str()), 0);
    lists_.wavFiles = {latin1};

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    const std::string mp3 = QFile::encodeName(mp3Dir()).toStdString() + "/caf\xe9.mp3";
    struct stat info {};
    EXPECT_EQ(::stat(mp3.c_str(), &info), 0) << "no MP3 under the byte name";
    EXPECT_EQ(info.st_size, 176444);
    // The temporary directory cannot remove names that are no UTF-8.
    std::remove(mp3.c_str());
    std::remove(latin1.c_str());
}

} // namespace
