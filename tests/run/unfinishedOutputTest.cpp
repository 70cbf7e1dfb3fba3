// What a run that does not end well leaves on disk and in the lists: after
// Stop, a failed tool or a tool that made nothing, no file stays half made
// under its final name, no grabbed WAV of a stopped file stays behind, no
// file of the user's is overwritten, and every file the run took up ends in
// a final step.

#include "run/runFixture.h"
#include "support/discImage.h"

#include <QStandardPaths>
#include <optional>

using namespace runtest;
using conversion::FileStep;

namespace {

class UnfinishedOutput : public RunFixture {
protected:
    // The shipped tool file with its real programs, which must be installed.
    void openShippedTools(std::initializer_list<const char *> programs)
    {
        for (const char *program : programs)
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                << program << " is not installed (scripts/setup installs it)";
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                                root_.filePath(QStringLiteral("quendril.cfg"))));
        openSession();
        setGrabber(QStringLiteral("cd-paranoia"));
        setEncoder(QStringLiteral("LAME MP3 (CBR)"));
        followSteps();
    }

    void startFakeTools(const ToolSetup &tools = {})
    {
        startProgram(tools);
        followSteps();
    }

    void followSteps()
    {
        QObject::connect(job_.get(), &conversion::ConversionJob::fileChanged, job_.get(),
                         [this](const conversion::RunFile &file, FileStep step, int) { last_[file.index] = step; });
    }

    // The last step told of a file; nothing when none was told.
    std::optional<FileStep> lastStep(std::size_t file) const
    {
        const auto found = last_.find(file);
        return found == last_.end() ? std::nullopt : std::optional<FileStep>(found->second);
    }

    // A disc image of tracks of the given seconds in "disc image".
    QString discImage(std::vector<int> seconds)
    {
        std::vector<testimage::Track> tracks;
        for (const int s : seconds)
            tracks.push_back({s * testimage::kFramesPerSecond});
        const QString directory = root_.filePath(QStringLiteral("disc image"));
        QDir().mkpath(directory);
        return testimage::writeCueImage(QDir(directory), QStringLiteral("disc"), tracks);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::map<std::size_t, FileStep> last_;
};

// One encoder at a time, stopped while lame writes: the file an earlier run
// made under that name stays as it was, and nothing half made is left.
TEST_F(UnfinishedOutput, StopWhileTheOneEncoderWritesKeepsTheEarlierFile)
{
    openShippedTools({"lame"});
    settings_.encoders = 1;
    addWavFile(QStringLiteral("long.wav"), 240);
    const QString mp3 = mp3Dir() + QStringLiteral("/long.mp3");
    const QByteArray earlier("an earlier run's whole file");
    writeFile(mp3, earlier);

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(mp3 + QStringLiteral(".part")).size() > 0 || readFile(mp3) != earlier; }, 30000))
        << "lame wrote nothing";
    stop();
    waitForEnd();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("long.mp3")}));
    EXPECT_EQ(readFile(mp3), earlier);
    EXPECT_EQ(lastStep(0), FileStep::Stopped);
}

// A name whose ".part" would pass the file system's 255 bytes still gets a
// partial name of its own in the MP3 folder: Stop leaves the earlier file of
// that name as it was, and a run to its end leaves the final name alone.
TEST_F(UnfinishedOutput, ALongNameStillWritesAPartialFileFirst)
{
    openShippedTools({"lame"});
    settings_.encoders = 1;
    const QString stem(250, QLatin1Char('n')); // 254 bytes with ".mp3", 259 with ".part"
    addWavFile(stem + QStringLiteral(".wav"), 240);
    const QString mp3 = mp3Dir() + QStringLiteral("/") + stem + QStringLiteral(".mp3");
    const QByteArray earlier("an earlier run's whole file");
    writeFile(mp3, earlier);

    pressConvert();
    QString partial;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString &name : dirEntries(mp3Dir()))
                if (name != stem + QStringLiteral(".mp3") && QFileInfo(mp3Dir() + u'/' + name).size() > 0)
                    partial = name;
            return !partial.isEmpty() || readFile(mp3) != earlier;
        },
        30000))
        << "lame wrote nothing";
    stop();
    waitForEnd();

    // "~", a short stem of the final name, "~", a serial, ".part".
    EXPECT_EQ(partial, QStringLiteral("~") + QString(32, QLatin1Char('n')) + QStringLiteral("~00000000.part"));
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({stem + QStringLiteral(".mp3")}));
    EXPECT_EQ(readFile(mp3), earlier);
}

// An encoder that picks its output name itself writes the final name: it
// still makes whole files, a stopped one leaves nothing it made, and a file
// it had not touched yet stays.
TEST_F(UnfinishedOutput, AnEncoderThatNamesItsFileItself)
{
    struct Case {
        const char *name;
        bool stop;
        bool writesBeforeStop;
        bool earlierFileStays;
    };
    const Case cases[] = {
        {"ends well", false, false, false},
        {"stopped while writing", true, true, false},
        {"stopped before writing", true, false, true},
    };
    ToolSetup tools;
    tools.encoderTakesOutput = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startFakeTools(tools);
        qputenv("FAKE_ENCODE_OWN_NAME", QFile::encodeName(mp3Dir()));
        qputenv("FAKE_ENCODE_SLEEP", c.stop ? "30" : "0");
        if (c.writesBeforeStop)
            qputenv("FAKE_ENCODE_PARTIAL", "1");
        else
            qunsetenv("FAKE_ENCODE_PARTIAL");
        lists_ = {};
        last_.clear();
        errors_.clear();
        const QString input = addWavFile(QStringLiteral("x.wav"));
        const QString mp3 = mp3Dir() + QStringLiteral("/x.mp3");
        const QByteArray earlier("an earlier run's whole file");
        writeFile(mp3, earlier);

        pressConvert();
        if (c.stop) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !log().empty() && (!c.writesBeforeStop || readFile(mp3) != earlier); }, 10000));
            stop();
        }
        waitForEnd();

        EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
        if (!c.stop) {
            EXPECT_EQ(readFile(mp3), readFile(input));
            EXPECT_EQ(lastStep(0), FileStep::Done);
        } else if (c.earlierFileStays) {
            EXPECT_EQ(readFile(mp3), earlier);
        } else {
            EXPECT_FALSE(QFile::exists(mp3));
        }
        if (c.stop) {
            EXPECT_EQ(lastStep(0), FileStep::Stopped);
        }
        EXPECT_EQ(dirEntries(mp3Dir()).size(), QFile::exists(mp3) ? 1 : 0) << "no other name";
        closeProgram();
        QFile::remove(mp3);
        QFile::remove(logPath_);
    }
}

// Stop with a temporary directory of the user's own: the WAV being encoded
// and the one waiting for the encoder go, the user's files there stay.
TEST_F(UnfinishedOutput, StopRemovesTheGrabbedWavsOfTheRunOnly)
{
    startFakeTools();
    setSuperGrab(true);
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    writeFile(tempDir() + QStringLiteral("/keep.txt"), "the user's own");
    qputenv("FAKE_ENCODE_SLEEP", "30");

    pressConvert();
    // Track 1 encoding, track 2 grabbed and waiting for the encoder.
    ASSERT_TRUE(QTest::qWaitFor([this] { return lastStep(1) == FileStep::Waiting; }, 10000));
    stop();
    waitForEnd();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(tempDir()), QStringList({QStringLiteral("keep.txt")}));
    EXPECT_EQ(readFile(tempDir() + QStringLiteral("/keep.txt")), QByteArray("the user's own"));
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
    EXPECT_EQ(lastStep(0), FileStep::Stopped);
    EXPECT_EQ(lastStep(1), FileStep::Stopped);
    EXPECT_EQ(lastStep(2), std::nullopt) << "never begun";
}

// Stop, and Convert again before the terminated grabber's end has come (as
// when another program's end finished the run first): the new run begins,
// and the old grab's end still takes away what it wrote.
TEST_F(UnfinishedOutput, AGrabThatEndsAfterTheNextRunBeganLeavesNothing)
{
    startFakeTools();
    qputenv("FAKE_GRAB_SLEEP", "30");
    qputenv("FAKE_GRAB_PARTIAL", "1");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    holdEnds();

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QStringList folders = QDir(tempDir()).entryList({QStringLiteral("quendril-*")}, QDir::Dirs);
            return folders.size() == 1 &&
                   dirEntries(tempDir() + u'/' + folders.front()).contains(QStringLiteral("Track01.wav"));
        },
        10000));
    stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !heldEnds_.empty(); }, 10000));
    running_ = false;
    lists_.tracks.clear();
    pressConvert(); // nothing to do: ends at once
    ASSERT_TRUE(QTest::qWaitFor([this] { return convertEnabled(); }, 10000));
    EXPECT_TRUE(job_->awaitingEnds());

    releaseEnds();
    waitForEnd();
    EXPECT_FALSE(job_->awaitingEnds());
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
}

// Files and links at a track's grab target, or where the grabber writes
// before its file is moved there, in the temporary directory are another
// program's: the run grabs into a folder of its own and never touches them,
// nor what a planted link points to.
TEST_F(UnfinishedOutput, FilesAndLinksInTheTemporaryDirectoryAreNeverTouched)
{
    startFakeTools();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    const QString victim = root_.filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "someone's file");
    const QString own = tempDir() + QStringLiteral("/01 One.wav");
    writeFile(own, "the user's own");
    ASSERT_TRUE(QFile::link(victim, tempDir() + QStringLiteral("/Track01.wav")));

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3")}));
    EXPECT_EQ(readFile(own), QByteArray("the user's own"));
    EXPECT_EQ(readFile(victim), QByteArray("someone's file"));
    EXPECT_EQ(QFileInfo(tempDir() + QStringLiteral("/Track01.wav")).symLinkTarget(), victim);
    EXPECT_EQ(dirEntries(tempDir()), (QStringList{QStringLiteral("01 One.wav"), QStringLiteral("Track01.wav")}))
        << "the run's own folder went with the run";
    // The grabber wrote into a folder of the run's own, below the temporary
    // directory.
    bool grabbedPrivately = false;
    for (const Span &span : rawSpans()) {
        if (span.tool == "grab")
            grabbedPrivately =
                QString::fromStdString(span.arguments)
                    .contains(QRegularExpression(QStringLiteral("-o ") + QRegularExpression::escape(tempDir()) +
                                                 QStringLiteral("/quendril-[A-Za-z0-9]{6}/Track$")));
    }
    EXPECT_TRUE(grabbedPrivately);
}

// A link planted where the encode would write its partial file, and a file
// another program made there: the run makes a partial file of its own beside
// them and never writes through the link or into that file.
TEST_F(UnfinishedOutput, APartialFileIsNeverALinkOrAnotherProgramsFile)
{
    startFakeTools();
    addWavFile(QStringLiteral("x.wav"));
    const QString victim = root_.filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "someone's file");
    ASSERT_TRUE(QFile::link(victim, mp3Dir() + QStringLiteral("/x.mp3.part")));
    writeFile(mp3Dir() + QStringLiteral("/x.mp3.1.part"), "another program's");

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(readFile(victim), QByteArray("someone's file"));
    EXPECT_EQ(readFile(mp3Dir() + QStringLiteral("/x.mp3.1.part")), QByteArray("another program's"));
    EXPECT_TRUE(readFile(mp3Dir() + QStringLiteral("/x.mp3")).startsWith("RIFF"));
    EXPECT_EQ(dirEntries(mp3Dir()),
              (QStringList{QStringLiteral("x.mp3"), QStringLiteral("x.mp3.1.part"), QStringLiteral("x.mp3.part")}));
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_NE(programs[0].arguments.find("/x.mp3.2.part"), std::string::npos) << programs[0].arguments;
}

// A failed encode's grabbed WAV goes with the run's own folder at the end of
// the run: the next Convert grabs afresh.
TEST_F(UnfinishedOutput, AFailedEncodesWavGoesWithTheRun)
{
    startFakeTools();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    qputenv("FAKE_ENCODE_FAIL_MATCH", "01 One");
    convert();
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
    qunsetenv("FAKE_ENCODE_FAIL_MATCH");
    errors_.clear();

    convert();

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3")}));
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

// A failed encoder aborts the run while the grabber's good end is on its
// way: that grab queues nothing, its WAV goes and its row ends "stopped".
TEST_F(UnfinishedOutput, AGrabberThatEndsAfterTheAbortQueuesNothing)
{
    startFakeTools();
    settings_.encoders = 2;
    qputenv("FAKE_ENCODE_FAIL_MATCH", "01 One");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    holdEnds();

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return heldEnds_.size() == 1; }, 10000)); // grab 1
    releaseEnds();
    holdEnds();
    ASSERT_TRUE(QTest::qWaitFor([this] { return heldEnds_.size() == 2; }, 10000)); // encode 1, grab 2
    // The encoder's failure comes first, the grabber's end after it.
    std::stable_sort(heldEnds_.begin(), heldEnds_.end(),
                     [](const auto &a, const auto &b) { return a.second != 0 && b.second == 0; });
    releaseEnds();
    waitForEnd();

    // The end held back, the tool's last words are gone by then.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_.front().startsWith(
        QStringLiteral("%1 returned with errorlevel 3, aborting MP3 encoding").arg(scriptPath("fakeEncode.sh"))))
        << errors_.front().toStdString();
    EXPECT_EQ(lastStep(0), FileStep::Failed);
    EXPECT_EQ(lastStep(1), FileStep::Stopped);
    EXPECT_EQ(lastStep(2), std::nullopt);
    for (const Span &span : spans())
        EXPECT_FALSE(span.tool == "encode" && span.subject.ends_with("02 Two.wav")) << "the late WAV was encoded";
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << "the run's folder went with the run";
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
}

// cd-paranoia on a disc that ends mid-way ends well and writes no WAV: that
// is the grabber's failure of that track, told with the file it did not
// write; the run goes on with the next track.
class GrabbedNothing : public UnfinishedOutput, public ::testing::WithParamInterface<int> {};

TEST_P(GrabbedNothing, IsTheGrabbersFailureOfThatTrack)
{
    openShippedTools({"cd-paranoia", "lame"});
    settings_.encoders = GetParam();
    const QString cue = discImage({20, 20, 20});
    QFile bin(QFileInfo(cue).path() + QStringLiteral("/disc.bin"));
    ASSERT_TRUE(bin.resize(qint64(testimage::kBytesPerFrame) * testimage::kFramesPerSecond * 25)); // in track 2
    settings_.drive = cue.toStdString();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");

    convert(120000);

    const QString message = QStringLiteral("cd-paranoia wrote no file %1/%2.wav for track %3.");
    EXPECT_EQ(errors_, (std::vector<QString>{message.arg(tempDir(), QStringLiteral("02 Two"), QStringLiteral("2")),
                                             message.arg(tempDir(), QStringLiteral("03 Three"), QStringLiteral("3"))}));
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 2 files failed."));
    EXPECT_EQ(lastStep(0), FileStep::Done);
    EXPECT_EQ(lastStep(1), FileStep::Failed);
    EXPECT_EQ(lastStep(2), FileStep::Failed);
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3")}));
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Encoders, GrabbedNothing, ::testing::Values(1, 2));

// lame told only to show its version ends well and writes nothing: each
// file fails once with its name, stays in the WAV list or stays selected,
// and no other message follows.
class WroteNothing : public UnfinishedOutput, public ::testing::WithParamInterface<int> {};

TEST_P(WroteNothing, EachFileFailsOnceAndStaysInItsList)
{
    openShippedTools({"cd-paranoia", "lame"});
    settings_.encoders = GetParam();
    settings_.encoderOptions = "--version";
    setRemoveAfterEncoding(true);
    settings_.drive = discImage({2}).toStdString();
    addWavFile(QStringLiteral("normal.wav"));
    const QString mono = root_.filePath(QStringLiteral("in/mono.wav"));
    ASSERT_TRUE(wavtest::writePcmWav(mono, 1, 44100));
    lists_.wavFiles.push_back(mono.toStdString());
    addTrack(1, QStringLiteral("01 Sine A"), true, "Sine A");

    convert(120000);

    std::vector<QString> errors = errors_;
    std::sort(errors.begin(), errors.end());
    const QString message = QStringLiteral("LAME MP3 (CBR) wrote no file %1/%2.mp3.");
    EXPECT_EQ(errors, (std::vector<QString>{message.arg(mp3Dir(), QStringLiteral("01 Sine A")),
                                            message.arg(mp3Dir(), QStringLiteral("mono")),
                                            message.arg(mp3Dir(), QStringLiteral("normal"))}));
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 3 files failed."));
    for (std::size_t file = 0; file < 3; ++file)
        EXPECT_EQ(lastStep(file), FileStep::Failed) << file;
    EXPECT_EQ(lists_.wavFiles.size(), 2u);
    EXPECT_EQ(lists_.selectedCount(), 1u);
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty()) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Encoders, WroteNothing, ::testing::Values(1, 2));

// A file that is there but cannot be tagged, or cannot get its final name,
// has failed: its row says so, it counts once, it stays in its list and
// leaves nothing under a name of its own.
TEST_F(UnfinishedOutput, AFileThatCannotBeTaggedOrRenamedFails)
{
    struct Case {
        const char *name;
        const char *extension;
        bool track;
        const char *message; // %1 the MP3 directory
    };
    const Case cases[] = {
        // The fake encoder copies the WAV: no FLAC stream to put the tags in.
        {"tags", "flac", true, "Could not write the tags to %1/01 One.flac.part: not a FLAC file"},
        // A folder stands where the file is to go.
        {"rename", "", false, "Could not rename %1/x.mp3.part to %1/x.mp3. errno = 21 (Is a directory)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolSetup tools;
        tools.encoderExt = c.extension;
        startFakeTools(tools);
        setRemoveAfterEncoding(true);
        lists_ = {};
        errors_.clear();
        statuses_.clear();
        last_.clear();
        if (c.track) {
            addTrack(1, QStringLiteral("01 One"), true, "One");
        } else {
            addWavFile(QStringLiteral("x.wav"));
            ASSERT_TRUE(QDir(mp3Dir()).mkpath(QStringLiteral("x.mp3/inside")));
        }

        convert();

        EXPECT_EQ(errors_, std::vector<QString>{QString::fromLatin1(c.message).arg(mp3Dir())});
        ASSERT_FALSE(statuses_.empty());
        EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion finished with errors. 1 file failed."));
        EXPECT_EQ(lastStep(0), FileStep::Failed);
        EXPECT_EQ(lists_.selectedCount(), c.track ? 1u : 0u);
        EXPECT_EQ(lists_.wavFiles.size(), c.track ? 0u : 1u);
        EXPECT_EQ(dirEntries(mp3Dir()), QStringList()) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
        closeProgram();
        QDir(mp3Dir() + QStringLiteral("/x.mp3")).removeRecursively();
    }
}

} // namespace
