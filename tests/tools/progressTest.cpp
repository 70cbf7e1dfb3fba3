// How far a tool has come, read from its own output: the parsers on the
// lines the installed lame and cd-paranoia print, then the launcher telling
// the progress of the real programs.
#include "tools/progress.h"
#include "core/report.h"
#include "support/discImage.h"
#include "support/wavFiles.h"
#include "tools/launcher.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// One output line and the percentage it should give; nullopt means the line tells no progress,
// which is different from 0.
struct LineCase {
    const char *line;
    std::optional<int> percent;
};

// Lines as lame 3.100 prints them; the first row is one of its frame counter lines.
const LineCase kLameLines[] = {
    {"   100/193    (52%)|    0:00/    0:00|    0:00/    0:00|   169.71x|    0:00 ", 52},
    {"     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  ", 0},
    {"     0/193    ( 0%)|    0:00/    0:00|    0:00/    0:00|   0.0000x|    0:00 ", 0},
    {"   193/193   (100%)|    0:00/    0:00|    0:00/    0:00|   179.18x|    0:00 ", 100},
    {" 12345/20000  (61%)|    0:11/    0:18|    0:11/    0:18|   28.734x|    0:07 ", 61},
    {"    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA ", std::nullopt},
    {"Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=7", std::nullopt},
    {"   kbps      %     %\033[K", std::nullopt},
    {"Writing LAME Tag...done", std::nullopt},
    {"", std::nullopt},
    {"12/34 (5%", std::nullopt},
};

// The figure comes from the parentheses, not from dividing the frames: 100 of 193 is 51.8, which a
// truncating division would make 51 where lame prints 52. That also gives 0 for the line whose
// total is still blank.
TEST(LameFrameProgress, ReadsTheFrameCounter)
{
    for (const LineCase &c : kLameLines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lameFrameProgress(c.line), c.percent);
        // A new reader for each row, so no result can rest on an earlier line.
        ProgressReader reader;
        EXPECT_EQ(reader.readLine(c.line), c.percent);
    }
}

// cd-paranoia 10.2 with -e, ripping sectors 750 to 1499 (its track 2 of 10 s
// each); the first row is the line it prints for every sector written.
const LineCase kParanoiaLines[] = {
    {"##: 14 [wrote] @ 1322999", 50}, // sector 1124: 375 of 750 sectors
    {"##: 0 [read] @ 1764000", std::nullopt},
    {"##: 1 [verify] @ 882000", std::nullopt},
    {"##: 14 [wrote] @ 883175", 0},    // the first sector: 1 of 750
    {"##: 14 [wrote] @ 1763999", 100}, // the last
    {"##: 15 [finished] @ 1763999", 100},
    {" (== PROGRESS == [          >                   | 001124 00 ] == :^D . ==)   ", 50},
    {" (== PROGRESS == [>                             | ...... 00 ] == :^D   ==)   ", 0},
    {"outputting to Track", std::nullopt},
    {"405: Option not supported by drive", std::nullopt},
    {"##: 14 [wrote] @", std::nullopt},
};

// Unlike lame's lines, these need state: the reader must have seen both range lines before a
// written position means anything.
TEST(ParanoiaProgress, ReadsTheWrittenSectorWithinTheRippedRange)
{
    ProgressReader reader;
    EXPECT_EQ(reader.readLine("##: 14 [wrote] @ 883175"), std::nullopt) << "no range read yet";
    EXPECT_EQ(reader.readLine("Ripping from sector     750 (track  2 [0:00.00])"), std::nullopt);
    EXPECT_EQ(reader.readLine("\t  to sector    1499 (track  2 [0:09.74])"), std::nullopt);
    // Positions count 16-bit values, 1176 to a sector: 1322999 / 1176 is sector 1124, and 1124 -
    // 750 + 1 = 375 of 750 sectors gives 50. The bar lines name the sector directly. The rows jump
    // from 100 back to 50, so the reader itself doesn't keep its values rising.
    for (const LineCase &c : kParanoiaLines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reader.readLine(c.line), c.percent);
    }
}

bool installed(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// What a launcher tells of the programs it starts.
class ToolProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The callback writes into this fixture's error list, so it must be detached before the
        // fixture is gone.
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
        QObject::connect(&launcher, &Launcher::progress, &launcher,
                         [this](AppHandle app, int percent) { percents[app].push_back(percent); });
        QObject::connect(&launcher, &Launcher::finished, &launcher,
                         [this](AppHandle app, int exitCode) { ends[app] = exitCode; });
    }
    void TearDown() override { report::detachLines(); }

    // Runs the program to its end; its exit code.
    int run(const char *executable, const std::string &parameters, AppHandle &app)
    {
        LaunchRequest request;
        request.executable = executable;
        request.arguments = splitArgumentBytes(parameters);
        request.commandText = parameters;
        // The handle is handed out before the wait, so the caller can look up the progress under
        // it afterwards.
        app = launcher.start(request);
        // Waiting runs the event loop, which lets the launcher's signals arrive and fill the maps.
        // A failed start or a minute without an end gives -1, which can't pass for success.
        if (app <= 0 || !QTest::qWaitFor([&] { return ends.count(app) > 0; }, 60000))
            return -1;
        return ends[app];
    }

    static void expectRisingTo100(const std::vector<int> &percents)
    {
        ASSERT_FALSE(percents.empty());
        // is_sorted lets equal neighbours through and adjacent_find rules them out, so together
        // they demand strictly rising values.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end()) << "a value told twice";
        EXPECT_EQ(percents.back(), 100);
    }

    QTemporaryDir temp;
    Launcher launcher;
    // Kept per handle, so that several runs in one test don't mix their values.
    std::map<AppHandle, std::vector<int>> percents;
    std::map<AppHandle, int> ends;
    QStringList errors;
};

TEST_F(ToolProgress, LameTellsItsFrameCounterWithAndWithoutDisptime)
{
    ASSERT_TRUE(installed("lame")) << "lame is not installed (scripts/setup installs it)";
    const QString wav = temp.filePath(QStringLiteral("tone.wav"));
    // Twenty seconds of sound, to give lame enough frames to report something before the end.
    ASSERT_TRUE(wavtest::writePcmWav(wav, 2, 20 * 44100));
    // The empty options leave lame's histogram allowed, so the counter has to be found among other
    // display lines too.
    for (const char *options : {"--nohist", "--nohist --disptime 0.05", ""}) {
        SCOPED_TRACE(options);
        AppHandle app = 0;
        ASSERT_EQ(run("lame",
                      std::string(options) + " -b 128 " + quoteArgument(wav.toStdString()) + " " +
                          quoteArgument(temp.filePath(QStringLiteral("tone.mp3")).toStdString()),
                      app),
                  0);
        expectRisingTo100(percents[app]);
        EXPECT_GE(percents[app].size(), 2u) << "only the end was told";
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ToolProgress, CdParanoiaTellsTheSectorsWrittenOnlyWithItsStderrProgress)
{
    ASSERT_TRUE(installed("cd-paranoia")) << "cd-paranoia is not installed (scripts/setup installs it)";
    // Tracks of 750 and 1500 sectors, 10 and 20 seconds. Track 2 begins a third of the way into
    // the disc, so its progress is only right when measured within the ripped range.
    const QString cue = testimage::writeCueImage(QDir(temp.path()), QStringLiteral("disc"), {{750}, {1500}});
    ASSERT_FALSE(cue.isEmpty());
    const std::string out = quoteArgument(temp.filePath(QStringLiteral("Track")).toStdString());

    AppHandle app = 0;
    ASSERT_EQ(run("cd-paranoia", "-e -w -d " + quoteArgument(cue.toStdString()) + " 2 " + out, app), 0);
    expectRisingTo100(percents[app]);
    // At most 101 different values are possible; half of them shows that the progress is told
    // steadily.
    EXPECT_GE(percents[app].size(), 50u);

    // Without -e it draws its bar only on a terminal: the pipe gets none.
    ASSERT_EQ(run("cd-paranoia", "-w -d " + quoteArgument(cue.toStdString()) + " 1 " + out, app), 0);
    // Looking up a handle that told nothing creates an empty list, so this holds exactly when no
    // percentage came.
    EXPECT_TRUE(percents[app].empty());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
