// Every name the run writes is worked out at Convert: when two files of the
// run would get one name, nothing starts and the error line names the clash.

#include "run/runFixture.h"

using namespace runtest;

namespace {

class OutputNames : public RunFixture {};

TEST_F(OutputNames, ClashesAreRefusedBeforeAnythingStarts)
{
    struct Case {
        const char *name;
        bool superGrab;
        QStringList wavFiles;   // under in/
        QStringList trackNames; // tracks 1, 2, ... selected
        QString message;        // %r the test directory, %m the MP3 directory
    };
    const Case cases[] = {
        {"two WAV files of one name",
         false,
         {QStringLiteral("a/song.wav"), QStringLiteral("b/song.wav")},
         {},
         QStringLiteral("%r/in/a/song.wav and %r/in/b/song.wav would both be written to %m/song.mp3.")},
        {"one name format for every track",
         false,
         {},
         {QStringLiteral("Artist - "), QStringLiteral("Artist - ")},
         QStringLiteral("Tracks 1 and 2 would both be written to %m/Artist - .mp3; change the file name format.")},
        // Cut to 246 bytes for ".wav"/".mp3" and ".part", two names that
        // differ only past that are one.
        {"two long names alike in their first 246 bytes",
         false,
         {},
         {QString(246, QLatin1Char('n')) + QStringLiteral("-one"),
          QString(246, QLatin1Char('n')) + QStringLiteral("-two")},
         QStringLiteral("Tracks 1 and 2 would both be written to %m/") + QString(246, QLatin1Char('n')) +
             QStringLiteral(".mp3; change the file name format.")},
        {"empty file names with super grab",
         true,
         {},
         {QString(), QStringLiteral("x"), QString()},
         QStringLiteral("Tracks 1 and 3 would both be written to %m/.mp3; change the file name format.")},
        {"a WAV file and a track",
         false,
         {QStringLiteral("song.wav")},
         {QStringLiteral("song")},
         QStringLiteral("%r/in/song.wav and track 1 would both be written to %m/song.mp3.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startProgram();
        setSuperGrab(c.superGrab);
        lists_ = {};
        for (const QString &wav : c.wavFiles) {
            QDir(root_.path()).mkpath(QFileInfo(root_.filePath(QStringLiteral("in/") + wav)).path());
            addWavFile(wav);
        }
        std::uint32_t number = 0;
        for (const QString &name : c.trackNames)
            addTrack(++number, name, true, "T");

        convert();

        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_.front(),
                  QString(c.message).replace(QLatin1String("%r"), root_.path()).replace(QLatin1String("%m"), mp3Dir()));
        EXPECT_TRUE(log().empty()) << "a tool was started";
        EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
        closeProgram();
        errors_.clear();
    }
}

// A temporary directory that holds a WAV-list file: the grab goes into the
// run's own folder inside it and never reaches the user's file; the MP3
// names still clash and are told.
TEST_F(OutputNames, AGrabNeverReachesAFileOfTheWavList)
{
    startProgram();
    setTempDirectory(root_.filePath(QStringLiteral("in")));
    const QString listed = addWavFile(QStringLiteral("01 One.wav"));
    // The same file, spelt through "..": still the same name.
    lists_.wavFiles.back() = root_.filePath(QStringLiteral("temp/../in/01 One.wav")).toStdString();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    const QByteArray before = readFile(listed);

    convert();

    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_.front(), QStringLiteral("%1 and track 1 would both be written to %2.")
                                   .arg(root_.filePath(QStringLiteral("temp/../in/01 One.wav")),
                                        mp3Dir() + QStringLiteral("/01 One.mp3")));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(readFile(listed), before);
}

// Distinct names go through, the same base name in two runs of one list
// included when the MP3 names differ.
TEST_F(OutputNames, DistinctNamesGoThrough)
{
    startProgram();
    addWavFile(QStringLiteral("song.take1.wav"));
    addWavFile(QStringLiteral("song.take2.wav"));
    addTrack(1, QStringLiteral("01 Song"), true, "One");
    addTrack(2, QStringLiteral("02 Song"), true, "Two");

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), (QStringList{QStringLiteral("01 Song.mp3"), QStringLiteral("02 Song.mp3"),
                                                 QStringLiteral("song.take1.mp3"), QStringLiteral("song.take2.mp3")}));
}

} // namespace
