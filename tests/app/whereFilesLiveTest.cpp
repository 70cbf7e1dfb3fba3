// Where the program keeps its files: the profile, the tool definition file,
// and the folders a run uses when the pages leave them empty. Each test has
// a fresh home and XDG folders of its own (see the test main).

#include "app/windowRunFixture.h"

#include "app/conversionControl.h"
#include "app/runDirectories.h"
#include "core/profile.h"
#include "ui/dialogs/dialogs.h"

#include <QLabel>
#include <QStandardPaths>
#include <sys/stat.h>

using namespace runtest;

namespace {

// Read from the environment at each call, so the expected paths follow the folder the running test
// was given. With the variable unset this is an empty string, and the paths built on it would
// begin at the root.
QString configHome()
{
    return QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
}

// Makes the parent folders, then replaces what the file held. A failed ASSERT leaves only this
// helper, not the calling test, which goes on with the failure recorded. The file is closed on
// return, so callers can read it at once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives each test an empty current directory. That directory belongs to the whole process, so it
// has to be put back for the tests that follow.
class WhereFilesLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time dir deletes it.
    void TearDown() override { QDir::setCurrent(previous); }

    // The closing slash matters: the tool file's path is made by appending the bare file name, as
    // in a + "quendril.cfg".
    QString folder(const char *name) const { return dir.filePath(QString::fromLatin1(name)) + QLatin1Char('/'); }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(WhereFilesLive, TheProfileIsInTheCurrentDirectoryOnlyWhenOneIsThere)
{
    const QString user = configHome() + QStringLiteral("/quendril/QUENDRIL.INI");
    EXPECT_EQ(profilePath(), user);
    EXPECT_TRUE(QFileInfo(configHome() + QStringLiteral("/quendril")).isDir()) << "the folder is made";
    // An empty string means no problem. The file itself does not exist yet; it is enough that it
    // could be made.
    EXPECT_EQ(profileWriteProblem(user), QString());
    {
        // The inner block ends the profile before the file is looked for, so nothing it holds back
        // until its end can be missed.
        Profile profile; // the default place
        profile.writeInt("CD", "n", 1);
    }
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("QUENDRIL.INI"))));

    // A folder of that name is no profile.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("QUENDRIL.INI"))));
    EXPECT_EQ(profilePath(), user);
    // The folder has to go first, or the file of the same name could not be created below.
    ASSERT_TRUE(QDir().rmdir(dir.filePath(QStringLiteral("QUENDRIL.INI"))));

    writeFile(dir.filePath(QStringLiteral("QUENDRIL.INI")), "[CD]\n");
    // The answer is the bare relative name, not the absolute path, so it depends on the current
    // directory staying as it is.
    EXPECT_EQ(profilePath(), QStringLiteral("QUENDRIL.INI"));
}

TEST_F(WhereFilesLive, AProfileThatCannotBeWrittenGivesTheReason)
{
    // A plain file stands where the path needs a folder, which is a different failure from the
    // missing folder tested next.
    writeFile(dir.filePath(QStringLiteral("file")), "x");
    EXPECT_EQ(profileWriteProblem(dir.filePath(QStringLiteral("file/QUENDRIL.INI"))),
              QStringLiteral("Not a directory"));
    EXPECT_EQ(profileWriteProblem(dir.filePath(QStringLiteral("missing/QUENDRIL.INI"))),
              QStringLiteral("No such file or directory"));
    // The folder exists and the file does not: a profile still to be created counts as writable.
    EXPECT_EQ(profileWriteProblem(dir.filePath(QStringLiteral("QUENDRIL.INI"))), QString());
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    EXPECT_EQ(profileWriteProblem(dir.filePath(QStringLiteral("folder"))), QStringLiteral("Is a directory"));
    // Nobody reads from this pipe, so an ordinary blocking open for writing would wait forever.
    // The reason has to come from the kind of file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    EXPECT_EQ(profileWriteProblem(dir.filePath(QStringLiteral("pipe"))), QStringLiteral("Not a regular file"));
}

TEST_F(WhereFilesLive, TheToolFileIsSearchedInTheCurrentDirectoryThenTheXdgFoldersThenTheInstallation)
{
    // The variable is a list separated by colons, and its order is the search order. Neither
    // folder is created here: the list names places to look whether or not they exist.
    qputenv(
        "XDG_CONFIG_DIRS",
        (dir.filePath(QStringLiteral("etc1")) + QLatin1Char(':') + dir.filePath(QStringLiteral("etc2"))).toLocal8Bit());
    const QStringList folders = toolFileFolders();
    // One current directory, one user folder, two system folders and one installation folder make
    // 5. An ASSERT, because the lines below index the list.
    ASSERT_EQ(folders.size(), 5);
    EXPECT_EQ(folders[0], QDir::currentPath() + QLatin1Char('/'));
    EXPECT_EQ(folders[1], configHome() + QStringLiteral("/quendril/"));
    EXPECT_EQ(folders[2], dir.filePath(QStringLiteral("etc1/quendril/")));
    EXPECT_EQ(folders[3], dir.filePath(QStringLiteral("etc2/quendril/")));
    // cleanPath resolves the ".." in the text and drops a closing slash, so the slash is added
    // again: /x/bin gives /x/share/quendril/.
    EXPECT_EQ(folders[4],
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quendril")) +
                  QLatin1Char('/'));
}

TEST_F(WhereFilesLive, TheFirstToolFileFoundIsReadAndEveryProblemNamesThePlaces)
{
    const QString a = folder("a"), b = folder("b"), c = folder("c");
    const QString places = a + QStringLiteral(", ") + b + QStringLiteral(", ") + c;
    const QByteArray both = "grabberid=G\ngrabberexe=g\nencoderid=E\nencoderexe=e\n";
    struct Case {
        const char *name;
        // The functions capture the folder names and file text by reference, so they may only run
        // while this test's locals exist.
        std::function<void()> setUp;
        QString file;
        QString problem;
        std::size_t grabbers, encoders;
    };
    // The rows run in order on the same three folders and build on each other. From the third row
    // on, the file in a hides the complete one still in b: an incomplete or unreadable file is
    // reported, not skipped, and the message lists only a because the search ended there.
    const Case cases[] = {
        {"none", [] {}, QString(),
         QStringLiteral("No tool definition file quendril.cfg found; looked in %1.").arg(places), 0, 0},
        {"the first wins",
         [&] {
             // Both b and c hold a file. One grabber in the result, not two, shows that the files
             // are not merged.
             writeFile(b + QStringLiteral("quendril.cfg"), both);
             writeFile(c + QStringLiteral("quendril.cfg"), "grabberid=Other\ngrabberexe=o\n");
         },
         b + QStringLiteral("quendril.cfg"), QString(), 1, 1},
        {"no encoder", [&] { writeFile(a + QStringLiteral("quendril.cfg"), "grabberid=G\ngrabberexe=g\n"); },
         a + QStringLiteral("quendril.cfg"),
         QStringLiteral("The tool definition file %1quendril.cfg defines no encoder; looked in %1.").arg(a), 1, 0},
        {"no grabber", [&] { writeFile(a + QStringLiteral("quendril.cfg"), "encoderid=E\nencoderexe=e\n"); },
         a + QStringLiteral("quendril.cfg"),
         QStringLiteral("The tool definition file %1quendril.cfg defines no grabber; looked in %1.").arg(a), 0, 1},
        {"neither", [&] { writeFile(a + QStringLiteral("quendril.cfg"), "# nothing\n"); },
         a + QStringLiteral("quendril.cfg"),
         QStringLiteral("The tool definition file %1quendril.cfg defines no grabber and no encoder; looked in %1.")
             .arg(a),
         0, 0},
        {"unreadable",
         [&] {
             // The row before left a plain file here, and mkpath cannot make a folder over it.
             QFile::remove(a + QStringLiteral("quendril.cfg"));
             QDir().mkpath(a + QStringLiteral("quendril.cfg"));
         },
         a + QStringLiteral("quendril.cfg"),
         QStringLiteral("The tool definition file %1quendril.cfg cannot be read: not a regular file; looked in %1.")
             .arg(a),
         0, 0},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        each.setUp();
        const ToolLists lists = readToolLists({a, b, c});
        EXPECT_EQ(lists.file, each.file);
        EXPECT_EQ(lists.problem, each.problem);
        EXPECT_EQ(lists.grabbers.size(), each.grabbers);
        EXPECT_EQ(lists.encoders.size(), each.encoders);
    }
}

// The tool file of the user's folder fills the boxes; the About page names it.
TEST_F(WhereFilesLive, TheWindowUsesTheUsersToolFileAndTheAboutPageNamesIt)
{
    // The current directory is empty, so the search goes on to the user's folder. The file has to
    // be there before the window is created.
    const QString file = configHome() + QStringLiteral("/quendril/quendril.cfg");
    writeFile(file, "grabberid=G\ngrabberexe=g\nencoderid=E\nencoderexe=e\n");
    ClientWindow client;
    ASSERT_TRUE(client.create());
    EXPECT_EQ(client.toolLists().file, file);
    EXPECT_EQ(findControl<QLabel>(client.pageDialog(AboutPage), 420)->text(),
              QStringLiteral("Tool definitions: ") + file);
    // Comes before client goes out of scope, the same order as in the window fixture's TearDown.
    report::detachLines();
}

class WithoutTools : public RunFiles {};

// No tool file: the error line says where it looked, and Convert says why it
// does not start instead of doing nothing.
TEST_F(WithoutTools, TheErrorLineNamesThePlacesAndConvertSaysWhyItCannotStart)
{
    ClientWindow client;
    ASSERT_TRUE(client.create());
    auto *errorLine = findControl<QLabel>(&client, client::kErrorLine);
    const QString expected = QStringLiteral("No tool definition file quendril.cfg found; looked in %1.")
                                 .arg(toolFileFolders().join(QStringLiteral(", ")));
    // section drops the text up to the first ". " and keeps all the rest, later separators
    // included: "x. A. B" gives "A. B". A line without that separator gives an empty string and
    // fails.
    EXPECT_EQ(errorLine->text().section(QStringLiteral(". "), 1), expected);
    EXPECT_EQ(findControl<QLabel>(client.pageDialog(AboutPage), 420)->text(),
              QStringLiteral("Tool definitions: none found"));

    auto *convert = findControl<QToolButton>(&client, client::kConvert);
    QTest::mouseClick(convert, Qt::LeftButton);
    EXPECT_EQ(errorLine->text().section(QStringLiteral(". "), 1), QStringLiteral("Convert cannot start: ") + expected);
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_FALSE(findControl<QToolButton>(&client, client::kStop)->isEnabled());
    report::detachLines();
}

class EmptyDirectories : public WindowRunFixture {};

// Empty MP3 and temporary directories: the MP3 files go to the music folder,
// made when missing; the grabbed WAV files to a private folder under the
// system's temporary location that is gone when the run has ended.
TEST_F(EmptyDirectories, MusicFolderAndAPrivateTemporaryFolder)
{
    // This fills both directory boxes with the test's own folders, so they can only be emptied
    // afterwards.
    startProgram();
    setText(CdPage, 120, QString());
    setText(Mp3Page, 208, QString());
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Stops the test before it writes anything if the music folder lies outside the test's own
    // home.
    ASSERT_TRUE(music.startsWith(QFile::decodeName(qgetenv("HOME")))) << music.toStdString();
    ASSERT_FALSE(QFileInfo::exists(music));
    addWavFile(QStringLiteral("side.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    // side.mp3 comes from the WAV list and 01 One.mp3 from the grabbed track; the other three
    // carry the album's name.
    EXPECT_EQ(dirEntries(music), QStringList({QStringLiteral("01 One.mp3"), QStringLiteral("Test Album.cue"),
                                              QStringLiteral("Test Album.log"), QStringLiteral("Test Album.m3u8"),
                                              QStringLiteral("side.mp3")}));
    const std::vector<Span> programs = rawSpans();
    // The grab and two encodes make three programs. The fixture allows one encoder at a time,
    // which keeps their order fixed for the index below.
    ASSERT_EQ(programs.size(), 3u);
    const QString grabbed = QString::fromStdString(programs[2].subject); // the encode of the grabbed track
    const QString privateFolder = QFileInfo(grabbed).absolutePath();
    EXPECT_TRUE(privateFolder.startsWith(QDir::tempPath() + QStringLiteral("/quendril-"))) << grabbed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(privateFolder)) << "the private folder is removed at the end of the run";
    EXPECT_EQ(client_->conversion().job().running(), false);
    EXPECT_TRUE(dirEntries(root_.path()).contains(QStringLiteral("quendril.cfg")));
    // The one entry is the tool file startProgram wrote, so a stray WAV or MP3 file would raise
    // the count.
    EXPECT_EQ(dirEntries(root_.path()).size(), 1) << "nothing lands in the current directory";
}

} // namespace
