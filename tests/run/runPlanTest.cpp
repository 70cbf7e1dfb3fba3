// The plan of a run, made without starting any program: the names every
// file is read from and written to, and the first reason the run may not
// start, over real directories and files.

#include "run/runPlan.h"
#include "run/runFixture.h"

#include <sys/stat.h>

#include <unistd.h>

using namespace runtest;
using conversion::ConversionSettings;
using conversion::PlannedFile;
using conversion::RunPlan;

namespace {

class RunPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        QDir(root_.path()).mkpath(QStringLiteral("mp3"));
        QDir(root_.path()).mkpath(QStringLiteral("tmp"));
        QDir(root_.path()).mkpath(QStringLiteral("in"));
        settings_.mp3Directory = path("mp3/");
        settings_.tempDirectory = path("tmp/");
        settings_.grabber.grabbermangling = "track%02d.cdda.wav";
    }

    std::string path(const char *relative) const { return root_.filePath(QString::fromUtf8(relative)).toStdString(); }

    // A WAV file of bytes bytes under in/, put on the WAV list.
    std::string addWav(const char *name, qint64 bytes = 44)
    {
        const std::string file = path("in/") + name;
        QFile out(QString::fromStdString(file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(bytes, '\0'));
        settings_.wavQueue.push_back(file);
        return file;
    }

    void addTrack(std::uint32_t number, const char *fileName, bool data = false, bool selected = true)
    {
        RunLists::Track track;
        track.record = makeAudioTrackRecord(number, 1, 0, 10584000, 2);
        if (data)
            track.record.dataFlag = 1;
        track.fileName = fileName;
        lists_.tracks.push_back(track);
        if (selected)
            settings_.trackNumbers.push_back(number);
    }

    RunPlan plan(const conversion::OwnGrabCheck &ownGrab = {}) { return planRun(settings_, lists_, ownGrab); }

    QString problem(const conversion::OwnGrabCheck &ownGrab = {}) { return plan(ownGrab).problem; }

    QString text(const char *relative) const { return root_.filePath(QString::fromUtf8(relative)); }

    QTemporaryDir root_;
    ConversionSettings settings_;
    RunLists lists_;
};

TEST_F(RunPlanTest, NamesEveryFileInTheRunsOrder)
{
    const std::string song = addWav("song.wav", 1000);
    const std::string other = addWav("other.name.wav");
    addTrack(3, "Artist - Three");
    addTrack(1, "Artist - One");
    addTrack(5, "Disc data", true);
    settings_.trackNumbers.push_back(7); // selected, but no longer in the list

    const RunPlan p = plan();
    ASSERT_TRUE(p.startable()) << p.problem.toStdString();
    ASSERT_EQ(p.files.size(), 6u);
    EXPECT_EQ(p.firstTrack, 2u);

    struct Expected {
        std::uint32_t track;
        std::string wav, mp3, grabberFile;
        std::uint64_t bytes;
        int steps;
        bool inList, data;
    };
    const Expected expected[] = {
        {0, song, path("mp3/song.mp3"), "", 1000, 1, true, false},
        {0, other, path("mp3/other.name.mp3"), "", 44, 1, true, false},
        {3, path("tmp/Artist - Three.wav"), path("mp3/Artist - Three.mp3"), path("tmp/track03.cdda.wav"), 10584000, 2,
         true, false},
        {1, path("tmp/Artist - One.wav"), path("mp3/Artist - One.mp3"), path("tmp/track01.cdda.wav"), 10584000, 2, true,
         false},
        {5, "", "", "", 10584000, 2, true, true},
        {7, "", "", "", 0, 2, false, false},
    };
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        SCOPED_TRACE(i);
        const PlannedFile &f = p.files[i];
        const Expected &e = expected[i];
        EXPECT_EQ(f.file.index, i);
        EXPECT_EQ(f.file.track, e.track);
        EXPECT_EQ(f.file.wavFile, e.track == 0 ? e.wav : std::string());
        EXPECT_EQ(f.wav, e.wav);
        EXPECT_EQ(f.mp3, e.mp3);
        EXPECT_EQ(f.grabberFile, e.grabberFile);
        EXPECT_EQ(f.file.bytes, e.bytes);
        EXPECT_EQ(f.file.steps, e.steps);
        EXPECT_EQ(f.inList, e.inList);
        EXPECT_EQ(f.dataTrack, e.data);
    }
    EXPECT_EQ(p.runFiles().size(), 6u);
    EXPECT_EQ(p.runFiles()[3].track, 1u);
}

TEST_F(RunPlanTest, NamesFollowTheEncodersExtensionAndTheCurrentDirectory)
{
    settings_.encoder.encoderext = "flac";
    settings_.mp3Directory = "";
    settings_.tempDirectory = "";
    addTrack(2, "Two");
    const RunPlan p = plan();
    ASSERT_TRUE(p.startable()) << p.problem.toStdString();
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].wav, "Two.wav");
    EXPECT_EQ(p.files[0].mp3, "Two.flac");
    EXPECT_EQ(p.files[0].grabberFile, "./track02.cdda.wav");

    settings_.grabber.grabbermangling = "";
    EXPECT_EQ(plan().files[0].grabberFile, "");
}

TEST_F(RunPlanTest, RefusesTextsTooLongToPassOnWhole)
{
    const std::string longDirectory = "/" + std::string(255, 'd') + "/"; // 256 bytes before its "/"
    const std::string longest = "/" + std::string(254, 'd') + "/";       // 255 bytes: still taken as a text
    addWav("song.wav");

    settings_.mp3Directory = longDirectory;
    EXPECT_EQ(problem(),
              QStringLiteral("The MP3 directory %1 is too long.").arg(QString::fromStdString(longDirectory)));

    // 255 bytes pass the length check and reach the directory check.
    settings_.mp3Directory = longest;
    EXPECT_TRUE(problem().startsWith(
        QStringLiteral("The MP3 directory %1 cannot be used: ").arg(QString::fromStdString(longest))))
        << problem().toStdString();

    settings_.mp3Directory = path("mp3/");
    settings_.encoderOptions = std::string(256, 'o');
    EXPECT_EQ(problem(), QStringLiteral("The encoder options %1 are too long.").arg(QString(256, u'o')));
    settings_.encoderOptions = std::string(255, 'o');
    EXPECT_TRUE(problem().isEmpty()) << problem().toStdString();

    // Only the texts the run needs: without a track the temporary directory
    // and the grabber options are never used.
    settings_.tempDirectory = longDirectory;
    settings_.grabberOptions = std::string(300, 'g');
    EXPECT_TRUE(problem().isEmpty()) << problem().toStdString();
    addTrack(1, "One");
    EXPECT_EQ(problem(),
              QStringLiteral("The temporary directory %1 is too long.").arg(QString::fromStdString(longDirectory)));
    settings_.tempDirectory = path("tmp/");
    EXPECT_EQ(problem(), QStringLiteral("The grabber options %1 are too long.").arg(QString(300, u'g')));
}

TEST_F(RunPlanTest, RefusesDirectoriesTheToolsCannotWriteInto)
{
    QFile plain(text("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    addTrack(1, "One");

    settings_.mp3Directory = path("missing/");
    EXPECT_EQ(problem(),
              QStringLiteral("The MP3 directory %1 cannot be used: No such file or directory.").arg(text("missing/")));
    settings_.mp3Directory = path("plain");
    EXPECT_EQ(problem(), QStringLiteral("The MP3 directory %1 cannot be used: Not a directory.").arg(text("plain")));
    settings_.mp3Directory = path("mp3/");
    settings_.tempDirectory = path("missing/");
    EXPECT_EQ(
        problem(),
        QStringLiteral("The temporary directory %1 cannot be used: No such file or directory.").arg(text("missing/")));
    // An empty field is the current directory.
    settings_.tempDirectory = "";
    settings_.mp3Directory = "";
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root_.path()));
    EXPECT_TRUE(problem().isEmpty()) << problem().toStdString();
    QDir::setCurrent(here);
}

TEST_F(RunPlanTest, TheFirstClashOfNamesIsTheProblem)
{
    QDir(root_.path()).mkpath(QStringLiteral("in/a"));
    QDir(root_.path()).mkpath(QStringLiteral("in/b"));
    addWav("a/song.wav");
    addWav("b/song.wav");
    EXPECT_EQ(problem(), QStringLiteral("%1 and %2 would both be written to %3.")
                             .arg(text("in/a/song.wav"), text("in/b/song.wav"), text("mp3/song.mp3")));

    settings_.wavQueue.clear();
    addWav("tune.wav");
    addTrack(1, "tune");
    EXPECT_EQ(
        problem(),
        QStringLiteral("%1 and track 1 would both be written to %2.").arg(text("in/tune.wav"), text("mp3/tune.mp3")));

    settings_.wavQueue.clear();
    addTrack(2, "tune");
    EXPECT_EQ(problem(), QStringLiteral("Tracks 1 and 2 would both be written to %1; change the file name format.")
                             .arg(text("mp3/tune.mp3")));

    // A data track and a track not in the list have no names to clash.
    lists_ = {};
    settings_.trackNumbers.clear();
    addTrack(1, "same", true);
    addTrack(2, "same");
    settings_.trackNumbers.push_back(9);
    EXPECT_TRUE(problem().isEmpty()) << problem().toStdString();
}

TEST_F(RunPlanTest, AGrabIntoAFileOfTheWavListIsRefusedWhateverItsSpelling)
{
    // The WAV list names the file through a link to the temporary directory.
    ASSERT_EQ(::symlink(path("tmp").c_str(), path("link").c_str()), 0);
    QFile wav(text("tmp/Mine.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    settings_.wavQueue = {path("link/./Mine.wav")};
    settings_.mp3Directory = path("mp3/");
    addTrack(4, "Mine");
    EXPECT_EQ(problem(),
              QStringLiteral("Track 4 would be grabbed into %1, a file of the WAV list; change the file name format.")
                  .arg(text("link/./Mine.wav")));
}

TEST_F(RunPlanTest, AFileInAGrabsWayIsRefusedUnlessTheRunGrabbedIt)
{
    addTrack(1, "One");
    addTrack(2, "Two");
    for (const char *name : {"tmp/Two.wav", "tmp/track01.cdda.wav"}) {
        SCOPED_TRACE(name);
        QFile file(text(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString expected = QStringLiteral("Track %1 would be grabbed into %2, which already exists; move it or "
                                                "choose another temporary directory.")
                                     .arg(name[4] == 'T' ? QStringLiteral("2") : QStringLiteral("1"), text(name));
        EXPECT_EQ(problem(), expected);
        std::vector<std::string> asked;
        EXPECT_EQ(problem([&asked](const std::string &p) {
                      asked.push_back(p);
                      return false;
                  }),
                  expected);
        EXPECT_EQ(asked, std::vector<std::string>{path(name)});
        // The run's own grab from an earlier Convert may be grabbed again.
        EXPECT_TRUE(problem([this, name](const std::string &p) { return p == path(name); }).isEmpty());
        QFile::remove(text(name));
    }
    EXPECT_TRUE(problem().isEmpty());
}

TEST_F(RunPlanTest, ChecksInOrderTextsDirectoriesNamesGrabTargets)
{
    // Every check would fail: the text length is told.
    addWav("song.wav");
    addTrack(1, "song");
    QFile file(text("tmp/song.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    settings_.encoderOptions = std::string(300, 'x');
    settings_.tempDirectory = path("missing/");
    EXPECT_TRUE(problem().startsWith(QStringLiteral("The encoder options "))) << problem().toStdString();
    settings_.encoderOptions = "";
    EXPECT_TRUE(problem().startsWith(QStringLiteral("The temporary directory "))) << problem().toStdString();
    settings_.tempDirectory = path("tmp/");
    EXPECT_TRUE(problem().endsWith(QStringLiteral(" would both be written to %1.").arg(text("mp3/song.mp3"))))
        << problem().toStdString();
    settings_.wavQueue.clear();
    EXPECT_TRUE(problem().endsWith(QStringLiteral("which already exists; move it or choose another temporary "
                                                  "directory.")))
        << problem().toStdString();
}

} // namespace

namespace {

// Numbered names in list order: WAV-list files get " (n)" before their
// extension, tracks in their file name, so their grabbed WAVs differ too;
// the numbers skip what an earlier file of the run already took.
TEST_F(RunPlanTest, NumberedNamesMendEveryClashInListOrder)
{
    for (const char *folder : {"in/a", "in/b", "in/c"})
        QDir(root_.path()).mkpath(QString::fromLatin1(folder));
    addWav("a/song.wav");
    addWav("b/song.wav");
    addWav("song (2).wav");
    addWav("c/song.wav");
    addTrack(1, "song");
    addTrack(2, "song");
    // An encoder that names its output itself cannot be given a number for
    // a WAV-list file: that clash is no question, only a problem.
    settings_.encoder.encoderacceptsoutput = 0;
    EXPECT_FALSE(plan().clash);
    settings_.encoder.encoderacceptsoutput = 1;
    RunPlan clashing = plan();
    EXPECT_TRUE(clashing.clash);

    settings_.numberClashes = true;
    const RunPlan numbered = plan();
    ASSERT_TRUE(numbered.startable()) << numbered.problem.toStdString();
    EXPECT_FALSE(numbered.clash);
    std::vector<std::string> mp3s;
    for (const PlannedFile &planned : numbered.files)
        mp3s.push_back(planned.mp3);
    // b takes (2) first, so "song (2).wav" becomes "song (2) (2)".
    EXPECT_EQ(mp3s,
              (std::vector<std::string>{path("mp3/song.mp3"), path("mp3/song (2).mp3"), path("mp3/song (2) (2).mp3"),
                                        path("mp3/song (3).mp3"), path("mp3/song (4).mp3"), path("mp3/song (5).mp3")}));
    EXPECT_EQ(numbered.files[4].wav, path("tmp/song (4).wav"));
    EXPECT_EQ(numbered.files[5].wav, path("tmp/song (5).wav"));
}

// Files that are there already are named in the plan, in the run's order;
// the files to skip are marked.
TEST_F(RunPlanTest, ExistingTargetsAreListed)
{
    addWav("one.wav");
    addWav("two.wav");
    addTrack(3, "three");
    for (const char *name : {"mp3/two.mp3", "mp3/three.mp3"}) {
        QFile file(QString::fromStdString(path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    settings_.skipFiles = {2};
    const RunPlan existing = plan();
    EXPECT_EQ(existing.existing, (std::vector<std::size_t>{1, 2}));
    EXPECT_FALSE(existing.files[1].skip);
    EXPECT_TRUE(existing.files[2].skip);
}

// The clash check compares names as the folder's file system does. This
// machine's folders tell case apart: Song and song are two files, and the
// probe leaves nothing behind.
TEST_F(RunPlanTest, NamesCompareByTheFoldersCase)
{
    EXPECT_FALSE(conversion::foldsCase(path("mp3/")));
    EXPECT_TRUE(QDir(QString::fromStdString(path("mp3")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    QDir(root_.path()).mkpath(QStringLiteral("in/a"));
    addWav("Song.wav");
    addWav("a/song.wav");
    EXPECT_TRUE(problem().isEmpty()) << problem().toStdString();

    // Folded as a folder that does not tell case apart (vfat, exFAT) would.
    EXPECT_EQ(conversion::comparedName("/m/Song.MP3", true), conversion::comparedName("/m/song.mp3", true));
    EXPECT_EQ(conversion::comparedName("/m/\xC3\x84rzte.mp3", true),
              conversion::comparedName("/m/\xC3\xA4rzte.mp3", true)); // Ä and ä
    EXPECT_NE(conversion::comparedName("/m/Song.mp3", false), conversion::comparedName("/m/song.mp3", false));
    EXPECT_NE(conversion::comparedName("/m/song1.mp3", true), conversion::comparedName("/m/song2.mp3", true));
}

} // namespace
