// Directory and option texts reach the tools whole: up to 255 bytes they are
// used as given, a longer one is refused at Convert with a message before
// anything starts, never cut into another directory or another option.

#include "run/runFixture.h"

using namespace runtest;

namespace {

enum class Field { Mp3Directory, TempDirectory, EncoderOptions, GrabberOptions };

struct LimitCase {
    const char *name;
    Field field;
    int bytes;           // length of the text in the field
    const char *message; // nullptr: the run goes through; else with %1 for the text as the run took it
};

class FieldLimit : public RunFixture, public ::testing::WithParamInterface<LimitCase> {
protected:
    // A directory under the test's root whose path is exactly bytes long.
    QString directoryOfLength(int bytes, char fill)
    {
        const QString path = root_.path() + QLatin1Char('/') + QString(bytes - int(root_.path().size()) - 1, fill);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // An option text of exactly bytes bytes.
    static QString optionOfLength(int bytes) { return QStringLiteral("--") + QString(bytes - 2, QLatin1Char('o')); }
};

TEST_P(FieldLimit, TextIsUsedWholeOrRefused)
{
    const LimitCase &c = GetParam();
    startProgram();
    addTrack(1, QStringLiteral("01 One"), true, "One");

    const bool directory = c.field == Field::Mp3Directory || c.field == Field::TempDirectory;
    QString text = directory ? directoryOfLength(c.bytes, 'd') : optionOfLength(c.bytes);
    // Where a text cut by one byte would lead.
    const QString shorter = directory ? directoryOfLength(c.bytes - 1, 'd') : QString();
    if (directory)
        text += QLatin1Char('/'); // as Convert hands it over
    switch (c.field) {
    case Field::Mp3Directory:
        setMp3Directory(text);
        break;
    case Field::TempDirectory:
        setTempDirectory(text);
        break;
    case Field::EncoderOptions:
        settings_.encoderOptions = text.toStdString();
        break;
    case Field::GrabberOptions:
        settings_.grabberOptions = text.toStdString();
        break;
    }

    convert();

    if (c.message) {
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_.front(), QString::fromLatin1(c.message).arg(text));
        EXPECT_TRUE(log().empty()) << "a tool was started";
        if (!shorter.isEmpty()) {
            EXPECT_TRUE(dirEntries(shorter).isEmpty()) << "a file went into the directory cut by one byte";
        }
        return;
    }

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 2u);
    switch (c.field) {
    case Field::Mp3Directory:
        EXPECT_EQ(dirEntries(text), QStringList({QStringLiteral("01 One.mp3")}));
        break;
    case Field::TempDirectory:
        EXPECT_EQ(programs[1].subject, (text + QStringLiteral("01 One.wav")).toStdString());
        EXPECT_TRUE(dirEntries(text).isEmpty()) << "the grabbed WAV was not deleted";
        break;
    case Field::EncoderOptions:
        EXPECT_TRUE(programs[1].arguments.ends_with(" " + text.toStdString())) << programs[1].arguments;
        break;
    case Field::GrabberOptions:
        EXPECT_TRUE(programs[0].arguments.ends_with(" " + text.toStdString())) << programs[0].arguments;
        break;
    }
    if (!shorter.isEmpty()) {
        EXPECT_TRUE(dirEntries(shorter).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldLimit,
    ::testing::Values(
        LimitCase{"Mp3Directory255", Field::Mp3Directory, 255, nullptr},
        LimitCase{"Mp3Directory256", Field::Mp3Directory, 256, "The MP3 directory %1 is too long."},
        LimitCase{"TempDirectory255", Field::TempDirectory, 255, nullptr},
        LimitCase{"TempDirectory256", Field::TempDirectory, 256, "The temporary directory %1 is too long."},
        LimitCase{"EncoderOptions255", Field::EncoderOptions, 255, nullptr},
        LimitCase{"EncoderOptions256", Field::EncoderOptions, 256, "The encoder options %1 are too long."},
        LimitCase{"GrabberOptions255", Field::GrabberOptions, 255, nullptr},
        LimitCase{"GrabberOptions256", Field::GrabberOptions, 256, "The grabber options %1 are too long."}),
    [](const auto &row) { return std::string(row.param.name); });

// A 255-byte track file name is cut so that the name with ".wav" or ".mp3"
// and ".part" fits: 255 - 4 - 5 = 246 bytes, and the track is made.
TEST_F(FieldLimit, ALongTrackNameIsCutToWhatTheFileSystemTakes)
{
    startProgram();
    const QString temp = directoryOfLength(255, 't');
    setTempDirectory(temp);
    addTrack(1, QString(255, QLatin1Char('n')), true, "Long");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QString(246, QLatin1Char('n')) + QStringLiteral(".mp3")}));
    EXPECT_TRUE(dirEntries(temp).isEmpty());
}

// The temporary directory and the grabber options matter only for tracks: a
// run of WAV-list files alone goes on with them however long.
TEST_F(FieldLimit, GrabberTextsDoNotStopARunWithoutTracks)
{
    startProgram();
    setTempDirectory(root_.path() + QLatin1Char('/') + QString(300, QLatin1Char('t')));
    settings_.grabberOptions = std::string(256, 'g');
    addWavFile(QStringLiteral("a.wav"));

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("a.mp3")}));
}

} // namespace

namespace {

// Paths are limited by the system only: a WAV-list file 700 bytes deep is
// encoded under its whole name, one past PATH_MAX is named and skipped.
TEST_F(FieldLimit, WavPathsAreLimitedByTheSystemOnly)
{
    startProgram();
    QString deep = root_.filePath(QStringLiteral("in"));
    for (int i = 0; i < 7; ++i)
        deep += QLatin1Char('/') + QString(99, QLatin1Char('a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString wav = deep + QStringLiteral("/deep song.wav");
    ASSERT_GT(wav.size(), 700);
    writeWav(wav, 1);
    lists_.wavFiles.push_back(wav.toStdString());
    const std::string tooLong =
        root_.filePath(QStringLiteral("in/")).toStdString() + std::string(PATH_MAX, 'x') + ".wav";
    lists_.wavFiles.push_back(tooLong);

    convert();

    ASSERT_EQ(errors_.size(), 1u);
    // The error line holds 512 bytes: the start of the name, then the rest cut.
    EXPECT_TRUE(errors_.front().startsWith(QString::fromStdString(tooLong.substr(0, 200))))
        << errors_.front().toStdString();
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].subject, wav.toStdString());
    EXPECT_EQ(readFile(mp3Dir() + QStringLiteral("/deep song.mp3")), readFile(wav));
}

} // namespace
