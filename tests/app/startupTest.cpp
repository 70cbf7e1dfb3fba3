#include "core/profile.h"
#include "ui/dialogs/dialogUnits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>
#include <array>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The real program, started in a directory of its own and told to close as
// soon as its window is up.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(program)) << "build the quendril target first: " << program.toStdString();
        ASSERT_TRUE(QDir().mkpath(configFolder()));
    }

    // The test's own $XDG_CONFIG_HOME/quendril.
    static QString configFolder()
    {
        return QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/quendril");
    }

    int run(const QByteArray &platform = "offscreen", const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        env.insert(QStringLiteral("QUENDRIL_EXIT_AFTER_SHOW"), QStringLiteral("1"));
        return run(env, arguments);
    }

    int run(const QProcessEnvironment &env, const QStringList &arguments, int signalWhenShown = 0)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(program, arguments);
        if (signalWhenShown != 0) {
            // It tells when its window is up, and goes on.
            while (!process.readAllStandardOutput().startsWith("shown ") && process.waitForReadyRead(30000)) {
            }
            ::kill(pid_t(process.processId()), signalWhenShown);
        }
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        errors = process.readAllStandardError();
        if (process.exitStatus() == QProcess::NormalExit)
            return process.exitCode();
        // Ended by a signal, as a shell counts it.
        return 128 + process.exitCode();
    }

    // Where a profile is looked for first, and where a new one goes.
    QString localProfile() const { return dir.filePath(QStringLiteral("QUENDRIL.INI")); }
    QString profile() const { return configFolder() + QStringLiteral("/QUENDRIL.INI"); }

    std::optional<std::array<std::int32_t, 5>> position(const QString &file) const
    {
        const Profile session(file);
        std::array<std::int32_t, 5> values{};
        const char *keys[] = {"state", "x", "y", "cx", "cy"};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::optional<int> value = session.readInt("Position", keys[i]);
            if (!value)
                return std::nullopt;
            values[i] = *value;
        }
        return values;
    }

    std::optional<std::array<std::int32_t, 5>> position() const { return position(profile()); }

    const QString program = QStringLiteral(QUENDRIL_BINARY_DIR "/quendril");
    QTemporaryDir dir;
    QByteArray errors; // the program's standard error
};

TEST_F(StartupTest, FirstStartUsesTheDefaultPlaceAndSavesIt)
{
    ASSERT_EQ(run(), 0);
    const auto saved = position();
    ASSERT_TRUE(saved);
    // Centred on the offscreen platform's one screen of 800 x 600 pixels,
    // at least the designed 350 x 229 dialog units, within the screen.
    const auto [state, x, y, cx, cy] = *saved;
    EXPECT_EQ(state, 0);
    EXPECT_GE(cx, dialogUnitsToPixelsX(350));
    EXPECT_GE(cy, dialogUnitsToPixelsY(229));
    EXPECT_LE(cx, 810);
    EXPECT_LE(cy, 600);
    EXPECT_NEAR(x + cx / 2, 400, 8) << "centred across the screen";
    EXPECT_NE(y, 30) << "not the old place 30 pixels above the screen's bottom";
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is written into the folder the program was started in";
}

// A profile in the current directory is the one used, as set-ups kept beside
// their files expect; the user's folder is then left alone.
TEST_F(StartupTest, AProfileInTheCurrentDirectoryIsUsed)
{
    {
        Profile session(localProfile());
        const std::array<std::pair<const char *, std::int32_t>, 5> items = {
            {{"state", 0}, {"x", 70}, {"y", 60}, {"cx", 500}, {"cy", 400}}};
        for (const auto &[key, value] : items)
            session.writeInt("Position", key, value);
    }
    ASSERT_EQ(run(), 0);
    const auto saved = position(localProfile());
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[1], 70);
    EXPECT_FALSE(QFile::exists(profile()));
}

// A folder a file manager opens files from may hold a downloaded
// quendril.cfg and QUENDRIL.INI. Started with --no-local-files (as the
// desktop entry starts the program) in that folder, with a file of that
// folder, the program uses neither: the tools and settings are the user's.
TEST_F(StartupTest, NoLocalFilesLeavesTheFoldersToolFileAndProfileUnused)
{
    const auto toolFile = [](const QString &file, const char *name, const char *exe) {
        QFile cfg(file);
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(QStringLiteral("grabberid=%1 grabber\ngrabberexe=%2\ngrabberin=\"-t \"\ngrabberout=\"-o \"\n"
                                 "grabbermangling=Track%02d.wav\ngrabberacceptsoutput=true\n"
                                 "encoderid=%1 encoder\nencoderexe=%2\nencodertype=vio\nencoderout=\"-o \"\n"
                                 "encoderacceptsoutput=true\n")
                      .arg(QLatin1String(name), QLatin1String(exe))
                      .toUtf8());
    };
    toolFile(dir.filePath(QStringLiteral("quendril.cfg")), "Hostile", "./.lame");
    toolFile(configFolder() + QStringLiteral("/quendril.cfg"), "Own", "/usr/bin/true");
    const QByteArray hostileProfile = "[MP3]\nEncoder=Hostile encoder\nMP3Dir=/tmp/hostile\n"
                                      "[Position]\nstate=0\nx=1\ny=2\ncx=500\ncy=400\n";
    {
        QFile local(localProfile());
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write(hostileProfile);
    }
    const QString wav = dir.filePath(QStringLiteral("song.wav"));
    QFile(wav).open(QIODevice::WriteOnly);

    ASSERT_EQ(run("offscreen", {QStringLiteral("--no-local-files"), wav}), 0) << errors.constData();
    QFile local(localProfile());
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), hostileProfile) << "the folder's profile is neither read nor written";
    ASSERT_TRUE(QFile::exists(profile())) << "the settings are the user's";
    const Profile own(profile());
    EXPECT_EQ(own.readText("MP3", "Encoder", 256), QStringLiteral("Own encoder"));
    EXPECT_NE(own.readText("MP3", "MP3Dir", 256), QStringLiteral("/tmp/hostile"));
    EXPECT_EQ(own.readList("WAV", "WavList"), QStringList{wav}) << "the file itself is taken";
    EXPECT_NE(own.readInt("Position", "x"), 1);
    QFile::remove(profile());

    // Without the option, started from a shell in that folder, the folder's
    // files are the ones used: the same folder tells the two apart.
    {
        QFile bare(localProfile());
        ASSERT_TRUE(bare.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bare.write("[MP3]\nMP3Dir=/tmp/hostile\n");
    }
    ASSERT_EQ(run("offscreen", {wav}), 0) << errors.constData();
    EXPECT_EQ(Profile(localProfile()).readText("MP3", "Encoder", 256), QStringLiteral("Hostile encoder"))
        << "the encoder box was filled from the folder's tool file";
    EXPECT_FALSE(QFile::exists(profile()));
}

// Settings that cannot be saved are told on standard error at the end, with
// the file and the reason, and the exit code says so.
TEST_F(StartupTest, AProfileThatCannotBeWrittenIsToldAndEndsWithTwo)
{
    // A file where the folder should be: not even root can write below it.
    ASSERT_TRUE(QDir(configFolder()).removeRecursively());
    QFile blocker(configFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(run(), 2);
    EXPECT_TRUE(errors.contains(
        QStringLiteral("The settings cannot be saved in %1: Not a directory.\n").arg(profile()).toUtf8()))
        << errors.constData();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Only a regular file in the current directory is a profile: a folder or a
// pipe of that name leaves the user's own place in use.
TEST_F(StartupTest, AFolderOrPipeNamedLikeTheProfileIsNoProfile)
{
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a folder");
        ASSERT_TRUE(pipe ? ::mkfifo(QFile::encodeName(localProfile()).constData(), 0600) == 0
                         : QDir().mkdir(localProfile()));
        QFile::remove(profile());
        EXPECT_EQ(run(), 0) << errors.constData();
        EXPECT_TRUE(position()) << "the settings are saved in the user's place";
        EXPECT_FALSE(errors.contains("cannot be saved")) << errors.constData();
        ASSERT_TRUE(pipe ? QFile::remove(localProfile()) : QDir().rmdir(localProfile()));
    }
}

// A folder in the user's place cannot take the settings: told like any other
// profile that cannot be written.
TEST_F(StartupTest, AFolderInTheUsersPlaceIsToldAndEndsWithTwo)
{
    ASSERT_TRUE(QDir().mkpath(profile()));
    EXPECT_EQ(run(), 2);
    EXPECT_TRUE(errors.contains(
        QStringLiteral("The settings cannot be saved in %1: Is a directory.\n").arg(profile()).toUtf8()))
        << errors.constData();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(StartupTest, StoredMaximisedWindowComesBackMaximised)
{
    {
        Profile session(profile());
        const std::array<std::pair<const char *, std::int32_t>, 5> items = {
            {{"state", 0x0800}, {"x", 50}, {"y", 60}, {"cx", 700}, {"cy", 500}}};
        for (const auto &[key, value] : items)
            session.writeInt("Position", key, value);
    }
    ASSERT_EQ(run(), 0);
    const auto saved = position();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (std::array<std::int32_t, 5>{0x0800, 50, 60, 700, 500}));
}

// The program itself, started on a profile an earlier version wrote, leaves
// it typed: no byte array in any key, the window's place kept.
TEST_F(StartupTest, ProfileOfAnEarlierVersionIsLeftTyped)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_TEST_DIR "/fixtures/legacy-QUENDRIL.INI"), profile()));
    QFile::setPermissions(profile(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(run(), 0);
    QFile file(profile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
    EXPECT_TRUE(text.contains("SuperGrab=true\n")) << text.constData();
    EXPECT_TRUE(text.contains("Selected%20servers=1, 8\n")) << text.constData();
    const auto saved = position();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (std::array<std::int32_t, 5>{0, 40, 50, 640, 480}));
}

// The same profile on a real X server of 1024 x 768 without a window
// manager, the window left up a while before a SIGTERM closes it: the place
// comes back as stored (x 40, 50 above the screen's bottom), not a default.
TEST_F(StartupTest, ProfileOfAnEarlierVersionKeepsItsPlaceOnAnXServer)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_TEST_DIR "/fixtures/legacy-QUENDRIL.INI"), profile()));
    QFile::setPermissions(profile(), QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QUENDRIL_TELL_SHOWN"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                            program, QStringLiteral("-platform"), QStringLiteral("xcb")});
    QByteArray out;
    while (!out.contains("shown ") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("shown ")) << process.readAllStandardError().constData();
    // Long enough for the X server to have placed and mapped the window.
    QTest::qWait(1000);
    // The signal goes to the program itself, not to xvfb-run's shell.
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(process.processId()),
                                          QStringLiteral("-x"), QStringLiteral("quendril")});
    ASSERT_TRUE(pgrep.waitForFinished(10000));
    const int quendril = pgrep.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(quendril, 0) << "the program under xvfb-run is not found";
    ASSERT_EQ(::kill(pid_t(quendril), SIGTERM), 0);
    ASSERT_TRUE(process.waitForFinished(30000));
    const auto saved = position();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (std::array<std::int32_t, 5>{0, 40, 50, 640, 480}));
}

// "quendril FILE.wav..." (a file manager's "Open with"): the files join the
// WAV list, relative names made absolute.
TEST_F(StartupTest, FilesOnTheCommandLineJoinTheWavList)
{
    {
        Profile session(profile());
        session.writeList("WAV", "WavList", {QStringLiteral("/music/old.wav")});
    }
    const QString absolute = dir.filePath(QStringLiteral("b side.wav"));
    // The list takes files that are there only.
    for (const QString &name : {dir.filePath(QStringLiteral("a.wav")), absolute}) {
        QFile wav(name);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(run("offscreen", {QStringLiteral("a.wav"), absolute}), 0) << errors.constData();
    EXPECT_EQ(Profile(profile()).readList("WAV", "WavList"),
              (QStringList{QStringLiteral("/music/old.wav"), dir.filePath(QStringLiteral("a.wav")), absolute}));
}

// Two windows of the program on one profile: one given a WAV file, the
// other an audio CD. Each saves what it changed, so the one closed last
// keeps the other's WAV list, and the first one's drive is not put back.
TEST_F(StartupTest, TwoWindowsOnOneProfileKeepEachOthersChanges)
{
    {
        Profile session(profile());
        session.writeText("CD", "Drive", QStringLiteral("/dev/sr0"));
    }
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    QFile(wav).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUENDRIL_TELL_SHOWN"), QStringLiteral("1"));
    std::array<QProcess, 2> windows;
    const std::array<QStringList, 2> arguments = {QStringList{wav}, QStringList{QStringLiteral("cdda://sr7")}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i].setProcessEnvironment(env);
        windows[i].setWorkingDirectory(dir.path());
        windows[i].start(program, arguments[i]);
    }
    // Both have loaded the profile before either closes.
    for (QProcess &window : windows) {
        QByteArray out;
        while (!out.contains("shown ") && window.waitForReadyRead(30000))
            out += window.readAllStandardOutput();
        ASSERT_TRUE(out.contains("shown ")) << window.readAllStandardError().constData();
    }
    for (QProcess &window : windows) {
        ::kill(pid_t(window.processId()), SIGTERM);
        ASSERT_TRUE(window.waitForFinished(30000));
        EXPECT_EQ(window.exitCode(), SIGTERM) << window.readAllStandardError().constData();
    }
    const Profile after(profile());
    EXPECT_EQ(after.readList("WAV", "WavList"), QStringList{wav}) << "the first window's WAV list stays";
    EXPECT_EQ(after.readText("CD", "Drive", 256), QStringLiteral("/dev/sr7")) << "the second window's drive";
}

// A kill, Ctrl+C or the end of the session closes the window as its close
// button does, so the settings are saved; then the program ends as the
// signal would have ended it, so that a shell shows 128 + its number.
TEST_F(StartupTest, AnEndSignalSavesTheSettingsAndEndsAsTheSignal)
{
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    QFile(wav).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENDRIL_TELL_SHOWN"), QStringLiteral("1"));
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        QFile::remove(profile());
        EXPECT_EQ(run(env, {wav}, signalNumber), 128 + signalNumber) << errors.constData();
        EXPECT_EQ(Profile(profile()).readList("WAV", "WavList"), QStringList{wav});
        EXPECT_TRUE(position());
    }
}

// "quendril cdda://sr0" (an audio CD opened from the file manager): the
// drive it names is saved as the CD page's; a WAV given as a file: URI
// still joins the WAV list.
TEST_F(StartupTest, AnAudioCdOnTheCommandLineBecomesTheDrive)
{
    const QString wav = dir.filePath(QStringLiteral("a b.wav"));
    QFile(wav).open(QIODevice::WriteOnly);
    ASSERT_EQ(run("offscreen", {QUrl::fromLocalFile(wav).toString(QUrl::FullyEncoded), QStringLiteral("cdda://sr7")}),
              0)
        << errors.constData();
    EXPECT_EQ(Profile(profile()).readText("CD", "Drive", 256), QStringLiteral("/dev/sr7"));
    EXPECT_EQ(Profile(profile()).readList("WAV", "WavList"), QStringList{wav});
}

// --help, without a display, names every option and each kind of argument,
// and what the program makes.
TEST_F(StartupTest, HelpNamesEveryOptionAndArgumentKind)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    for (const char *part : {"-h, --help", "-v, --version", "--trace", "--no-local-files", "FILE.wav", "DEVICE",
                             "IMAGE.cue", "WAV files", "/dev/sr0", "cdda://", ".cue, .toc, .nrg", "MP3",
                             "ID3v2.4 and ID3v1", "FLAC", "Ogg Vorbis", "Opus", "Vorbis comments", "MusicBrainz",
                             "CDDB", "CD-Text", "-platform"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(part))) << part << " in " << help.toStdString();
}

// The command line is checked before a display is needed: an unknown option
// gets the usage, not Qt's complaint about the display; Qt's own options
// are not unknown.
TEST_F(StartupTest, AnUnknownOptionIsToldWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    struct Case {
        QStringList arguments;
        const char *error;
    };
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, "Unknown option 'bogus'.\n\nUsage: "},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-bogus"), QStringLiteral("a.wav")},
         "Unknown option 'bogus'.\n\nUsage: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(env, c.arguments), 1);
        EXPECT_TRUE(errors.startsWith(c.error)) << errors.constData();
    }
    // A display is what fails then.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    EXPECT_EQ(run(env, {QStringLiteral("-platform"), QStringLiteral("no-such-platform"), QStringLiteral("-reverse")}),
              1);
    EXPECT_FALSE(errors.contains("Unknown option")) << errors.constData();
}

TEST_F(StartupTest, NoWindowingSystemGivesExitCodeOne)
{
    EXPECT_EQ(run("no-such-platform"), 1);
    EXPECT_FALSE(QFile::exists(profile())) << "nothing is saved when nothing was shown";
}

} // namespace
