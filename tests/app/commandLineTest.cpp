// What the command line names, as a terminal or a file manager passes it.

#include "app/commandLine.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(CommandLineInputs, FilesForTheWavListAndAnAudioCdForTheDrive)
{
    const QString cwd = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QStringList files;
        QString drive;
    };
    const Case cases[] = {
        {{QStringLiteral("a.wav"), QStringLiteral("/music/b side.wav")},
         {QStringLiteral("a.wav"), QStringLiteral("/music/b side.wav")},
         {}},
        // Exec=quendril %U: files come as URIs.
        {{QStringLiteral("file:///music/b%20side.wav"), QStringLiteral("file:///music/%23c.wav")},
         {QStringLiteral("/music/b side.wav"), QStringLiteral("/music/#c.wav")},
         {}},
        {{QStringLiteral("/music/#c.wav"), QStringLiteral("x%20y.wav")},
         {QStringLiteral("/music/#c.wav"), QStringLiteral("x%20y.wav")},
         {}},
        // GIO names an audio CD cdda://sr0/, others cdda://dev/sr0 or with
        // the device's whole path.
        {{QStringLiteral("cdda://sr0")}, {}, QStringLiteral("/dev/sr0")},
        {{QStringLiteral("cdda://sr1/")}, {}, QStringLiteral("/dev/sr1")},
        {{QStringLiteral("cdda://dev/sr0")}, {}, QStringLiteral("/dev/sr0")},
        {{QStringLiteral("CDDA:///dev/cdrom")}, {}, QStringLiteral("/dev/cdrom")},
        {{QStringLiteral("cdda://")}, {QStringLiteral("cdda://")}, {}},
        // A device path, and the folder gvfs mounts an audio CD on.
        {{QStringLiteral("/dev/sr0")}, {}, QStringLiteral("/dev/sr0")},
        {{QStringLiteral("/dev/../dev/sr2")}, {}, QStringLiteral("/dev/sr2")},
        {{QStringLiteral("/run/user/1000/gvfs/cdda:host=sr0")}, {}, QStringLiteral("/dev/sr0")},
        {{QStringLiteral("/run/user/1000/gvfs/cdda:host=sr0/")}, {}, QStringLiteral("/dev/sr0")},
        {{QStringLiteral("/run/user/1000/gvfs/cdda:host=")}, {QStringLiteral("/run/user/1000/gvfs/cdda:host=")}, {}},
        {{QStringLiteral("/devices/a.wav")}, {QStringLiteral("/devices/a.wav")}, {}},
        // Both: the files, and the last CD named.
        {{QStringLiteral("cdda://sr0"), QStringLiteral("a.wav"), QStringLiteral("/dev/sr1")},
         {QStringLiteral("a.wav")},
         QStringLiteral("/dev/sr1")},
        // A disc image is the drive, by its absolute path; any case of its suffix.
        {{QStringLiteral("/rips/Album (Disc 1).cue")}, {}, QStringLiteral("/rips/Album (Disc 1).cue")},
        {{QStringLiteral("file:///rips/disc.TOC")}, {}, QStringLiteral("/rips/disc.TOC")},
        {{QStringLiteral("disc.nrg")}, {}, cwd + QStringLiteral("/disc.nrg")},
        {{QStringLiteral("a.wav"), QStringLiteral("/rips/x/../disc.cue")},
         {QStringLiteral("a.wav")},
         QStringLiteral("/rips/disc.cue")},
        {{QStringLiteral("/rips/disc.bin")}, {QStringLiteral("/rips/disc.bin")}, {}},
        // Options are not inputs.
        {{QStringLiteral("--trace"), QStringLiteral("a.wav")}, {QStringLiteral("a.wav")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineInputs inputs = inputsOf(QStringList{QStringLiteral("quendril")} + c.arguments);
        EXPECT_EQ(inputs.files, c.files) << inputs.files.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(inputs.drive, c.drive) << inputs.drive.toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// --no-local-files wherever it stands among the arguments; anything else
// leaves the current directory's files in use.
TEST(CommandLineInputs, NoLocalFilesTurnsTheCurrentDirectorysFilesOff)
{
    const struct {
        QStringList arguments;
        bool local;
    } cases[] = {
        {{QStringLiteral("quendril")}, true},
        {{QStringLiteral("quendril"), QStringLiteral("song.wav")}, true},
        {{QStringLiteral("quendril"), QStringLiteral("--no-local-files")}, false},
        {{QStringLiteral("quendril"), QStringLiteral("-no-local-files"), QStringLiteral("song.wav")}, false},
        {{QStringLiteral("quendril"), QStringLiteral("song.wav"), QStringLiteral("--no-local-files")}, false},
        {{QStringLiteral("quendril"), QStringLiteral("--trace"), QStringLiteral("--no-local-files"),
          QStringLiteral("cdda://sr0")},
         false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(localFilesRequested(c.arguments), c.local) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // The option is no file of the WAV list.
        EXPECT_FALSE(inputsOf(c.arguments).files.contains(QStringLiteral("--no-local-files")));
    }
}

} // namespace
