/*
 * Pins down how settings are kept in an INI file: what Profile writes, what it accepts when
 * reading, and when it leaves the file alone. Tests put raw text into a temporary file or write
 * through one Profile, let it go out of scope, and then check the bytes on disk or read them
 * through a second Profile, so values have to pass through the file. The permission tests do their
 * work in a check that can run in a child process without root rights. Later tests cover the load
 * and save helpers, and LoadedValues, with which two windows can save to the same profile.
 */
#include "core/profile.h"

#include "support/boundedChild.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a folder of its own. The profile in it does not exist until a test writes it, so
// opening path() first also covers a new file.
class ProfileTest : public ::testing::Test {
protected:
    QString path(const char *name = "QUENDRIL.INI") const { return dir.filePath(QString::fromLatin1(name)); }

    QByteArray fileBytes(const QString &file) const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void writeFile(const QByteArray &bytes) const
    {
        // The file is closed when this helper returns, so the bytes are in place before a test
        // opens a Profile on it. Truncate leaves nothing of an earlier case behind.
        QFile out(path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(ProfileTest, ValuesAreWrittenTypedAndReadBack)
{
    {
        Profile profile(path());
        ASSERT_TRUE(profile);
        profile.writeBool("CD", "SuperGrab", true);
        profile.writeBool("CD", "Use CDDB", false);
        profile.writeInt("Position", "x", 30);
        profile.writeInt("Position", "y", -12);
        profile.writeText("CD", "TempDir", QStringLiteral("/tmp/grab/"));
        profile.writeList("WAV", "WavList", {QStringLiteral("/a.wav"), QStringLiteral("/b.wav")});
        profile.writeRows("CDDB", "Selected servers", {1, 8});
        EXPECT_TRUE(profile.ok());
    }
    // What a person sees in the file, keys with their blanks as INI files write them.
    const QByteArray text = fileBytes(path());
    for (const char *line : {"SuperGrab=true\n", "Use%20CDDB=false\n", "x=30\n", "y=-12\n", "TempDir=/tmp/grab/\n",
                             "WavList=/a.wav, /b.wav\n", "Selected%20servers=1, 8\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    // The INI format of QSettings marks values it cannot store as plain text with an @ form such
    // as @ByteArray(...), so no @ at all means that each value went in as text.
    EXPECT_FALSE(text.contains("@")) << text.constData();

    const Profile profile(path());
    // The fallbacks are the opposite of what was stored, so a read that found nothing could not
    // pass.
    EXPECT_TRUE(profile.readBool("CD", "SuperGrab", false));
    EXPECT_FALSE(profile.readBool("CD", "Use CDDB", true));
    EXPECT_EQ(profile.readInt("Position", "x"), 30);
    EXPECT_EQ(profile.readInt("Position", "y"), -12);
    EXPECT_EQ(profile.readText("CD", "TempDir", 511), QStringLiteral("/tmp/grab/"));
    EXPECT_EQ(profile.readList("WAV", "WavList"), (QStringList{QStringLiteral("/a.wav"), QStringLiteral("/b.wav")}));
    EXPECT_EQ(profile.readRows("CDDB", "Selected servers"), (std::vector<int>{1, 8}));
    EXPECT_TRUE(profile.contains("CD", "SuperGrab"));
    EXPECT_FALSE(profile.contains("CD", "Missing"));
}

// Texts and lists a person or a file system may hand us come back exactly.
TEST_F(ProfileTest, AwkwardTextsSurviveAsTextsAndInLists)
{
    // These texts hold what has a meaning of its own in an INI file: the comma between list items,
    // outer blanks, quotes and escapes, the @ of typed values, the equals sign, semicolon and
    // brackets, besides letters outside ASCII.
    const QStringList texts = {
        QStringLiteral("/music/two, three.wav"),
        QStringLiteral(" leading and trailing "),
        QStringLiteral("quote \" and backslash \\"),
        QStringLiteral("@ByteArray(not one)"),
        QStringLiteral("key=value; # not a comment"),
        QString::fromUtf8("/m\xc3\xbcsik/\xe2\x99\xab.wav"),
        QStringLiteral("[Section]"),
    };
    {
        Profile profile(path());
        for (qsizetype i = 0; i < texts.size(); ++i)
            profile.writeText("CD", QByteArray::number(i).constData(), texts[i]);
        profile.writeList("WAV", "WavList", texts);
        // The one text contains a comma, so a list of one must not come back split into two.
        profile.writeList("WAV", "One", {texts[0]});
    }
    const Profile profile(path());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(profile.readText("CD", QByteArray::number(i).constData(), 511), texts[i]) << i;
    EXPECT_EQ(profile.readList("WAV", "WavList"), texts);
    EXPECT_EQ(profile.readList("WAV", "One"), QStringList{texts[0]}) << "a list of one is stored as a text";
}

TEST_F(ProfileTest, TextsAreCutToTheirWidthOnAWholeCharacter)
{
    writeFile("[CD]\nArtist=Bj\xc3\xb6rk\nTitle=one, two\n");
    const Profile profile(path());
    // The width counts UTF-8 bytes. The name takes 6, because \xc3\xb6 is one letter of two bytes:
    // width 5 drops the k, width 4 ends just after that letter, and width 3 would split it, so
    // only Bj is left.
    const struct {
        std::size_t width;
        const char *expected;
    } rows[] = {{64, "Bj\xc3\xb6rk"}, {6, "Bj\xc3\xb6rk"}, {5, "Bj\xc3\xb6r"}, {4, "Bj\xc3\xb6"}, {3, "Bj"}, {0, ""}};
    for (const auto &row : rows)
        EXPECT_EQ(profile.readText("CD", "Artist", row.width), QString::fromUtf8(row.expected)) << row.width;
    EXPECT_EQ(profile.readText("CD", "Title", 511), QStringLiteral("one, two")) << "unquoted commas are text too";
    EXPECT_EQ(profile.readText("CD", "Missing", 511), QString());
}

TEST_F(ProfileTest, EmptyTextListAndSelectionDeleteTheirKeys)
{
    Profile profile(path());
    profile.writeText("MP3", "Custom", QStringLiteral("--preset"));
    profile.writeList("WAV", "WavList", {QStringLiteral("/a.wav")});
    profile.writeRows("CDDB", "Selected servers", {0});
    ASSERT_TRUE(profile.contains("MP3", "Custom"));
    profile.writeText("MP3", "Custom", QString());
    profile.writeList("WAV", "WavList", {});
    profile.writeRows("CDDB", "Selected servers", {});
    EXPECT_FALSE(profile.contains("MP3", "Custom"));
    EXPECT_FALSE(profile.contains("WAV", "WavList"));
    EXPECT_FALSE(profile.contains("CDDB", "Selected servers"));
}

// Every value of another type, out of range or malformed reads as the
// fallback; the byte-array forms earlier versions wrote read as they meant.
TEST_F(ProfileTest, EachReadChecksWhatItFinds)
{
    // The doubled backslashes leave single ones in the file, where they are read as escapes:
    // flagOn is stored as @ByteArray(\x1), which stands for the single byte 1.
    writeFile("[T]\n"
              "true=true\nTrue=TRUE\nfalse=false\nyes=yes\none=1\nempty=\nlist=true, false\n"
              "flagOn=@ByteArray(\\x1)\nflagOff=@ByteArray(\\0)\nflagTwo=@ByteArray(\\x1\\x1)\n"
              "n30=30\nnNeg=-7\nnPlus=+5\nnBig=99999999999\nnHex=0x10\nnText=12abc\nnFloat=1.5\n"
              "nWord=@ByteArray(\\xe2\\xff\\xff\\xff)\nnThree=@ByteArray(\\x1\\0\\0)\n"
              "bytes=@ByteArray(abc)\nrect=@Rect(1 2 3 4)\n"
              "rows=3, 1, 3\nrowsBad=1, x\nrowsNeg=-1\nrowsBitmap=@ByteArray(\\x2\\x81)\n"
              "gaps=a, , b\n"
              "block=@ByteArray(a\\0b c\\0\\0ignored\\0)\n");
    const Profile profile(path());

    // A flag is the word true (TRUE as well) or false, or a single byte 1 or 0. The digit 1, yes,
    // a list and two bytes are not flags.
    const struct {
        const char *key;
        int expected; // with fallback 2: 0 false, 1 true, 2 the fallback
    } flags[] = {{"true", 1}, {"True", 1},   {"false", 0},   {"yes", 2},     {"one", 2}, {"empty", 2},
                 {"list", 2}, {"flagOn", 1}, {"flagOff", 0}, {"flagTwo", 2}, {"n30", 2}, {"missing", 2}};
    for (const auto &row : flags) {
        // Reading with both fallbacks tells a kept fallback from a value: a value that was really
        // read would fail one of the two checks.
        if (row.expected == 2) {
            EXPECT_TRUE(profile.readBool("T", row.key, true)) << row.key;
            EXPECT_FALSE(profile.readBool("T", row.key, false)) << row.key;
        } else {
            EXPECT_EQ(profile.readBool("T", row.key, row.expected == 0), row.expected == 1) << row.key;
        }
    }

    // A number outside the range is refused, not moved to the nearest limit: 30 within 0 to 29
    // gives nothing, not 29. nWord holds the four bytes e2 ff ff ff, least significant first,
    // which is 0xffffffe2 or -30; the three bytes of nThree are no number.
    const struct {
        const char *key;
        int min, max;
        std::optional<int> expected;
    } numbers[] = {
        {"n30", 0, 100, 30},
        {"n30", 0, 29, std::nullopt},
        {"n30", 31, 100, std::nullopt},
        {"nNeg", -10, 0, -7},
        {"nNeg", 0, 10, std::nullopt},
        {"nPlus", 0, 10, 5},
        {"nBig", INT_MIN, INT_MAX, std::nullopt},
        {"nHex", INT_MIN, INT_MAX, std::nullopt},
        {"nText", INT_MIN, INT_MAX, std::nullopt},
        {"nFloat", INT_MIN, INT_MAX, std::nullopt},
        {"true", INT_MIN, INT_MAX, std::nullopt},
        {"empty", INT_MIN, INT_MAX, std::nullopt},
        {"nWord", INT_MIN, INT_MAX, -30},
        {"nThree", INT_MIN, INT_MAX, std::nullopt},
        {"rect", INT_MIN, INT_MAX, std::nullopt},
        {"missing", INT_MIN, INT_MAX, std::nullopt},
    };
    for (const auto &row : numbers) {
        EXPECT_EQ(profile.readInt("T", row.key, row.min, row.max), row.expected) << row.key;
        // The form with a fallback must agree with the optional one: 42 appears exactly where the
        // other has no value.
        EXPECT_EQ(profile.readInt("T", row.key, row.min, row.max, 42), row.expected.value_or(42)) << row.key;
    }

    EXPECT_EQ(profile.readText("T", "bytes", 511), QString()) << "a byte array is no text";
    EXPECT_EQ(profile.readText("T", "rect", 511), QString());
    // The text reader refuses a byte array and this one gives nothing for a plain value, so a
    // caller has to try both to cover old and new files.
    EXPECT_EQ(profile.readLegacyBytes("T", "bytes"), QByteArray("abc"));
    EXPECT_EQ(profile.readLegacyBytes("T", "n30"), QByteArray());

    // Texts in an old block end with a zero byte: a, then b c, then an empty text that stops the
    // reading before "ignored".
    EXPECT_EQ(profile.readList("T", "block"), (QStringList{QStringLiteral("a"), QStringLiteral("b c")}))
        << "an old list ends at its first empty text";
    EXPECT_EQ(profile.readList("T", "rect"), QStringList());
    EXPECT_EQ(profile.readList("T", "empty"), QStringList());
    EXPECT_EQ(profile.readList("T", "gaps"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(profile.readList("T", "missing"), QStringList());

    // 3, 1, 3 comes back sorted and without the repeat. A single bad item, such as x or -1,
    // discards the whole selection, so 1, x does not give row 1.
    EXPECT_EQ(profile.readRows("T", "rows"), (std::vector<int>{1, 3}));
    EXPECT_EQ(profile.readRows("T", "rowsBad"), std::vector<int>());
    EXPECT_EQ(profile.readRows("T", "rowsNeg"), std::vector<int>());
    // The bytes are 02 and 81. Bit 1 of the first is row 1; bits 0 and 7 of the second are rows 8
    // + 0 and 8 + 7.
    EXPECT_EQ(profile.readRows("T", "rowsBitmap"), (std::vector<int>{1, 8, 15}))
        << "bit i % 8 of byte i / 8, least significant first";
}

// Profiles that cannot be used: no crash, fallbacks, nothing written.
TEST_F(ProfileTest, UnusableProfilesAreLeftAlone)
{
    for (const QString &file : {dir.filePath(QStringLiteral("no/such/dir/QUENDRIL.INI")), dir.path()}) {
        Profile profile(file);
        EXPECT_FALSE(profile) << file.toStdString();
        EXPECT_TRUE(profile.readBool("CD", "SuperGrab", true));
        EXPECT_EQ(profile.readInt("Position", "x"), std::nullopt);
        EXPECT_EQ(profile.readText("CD", "Drive", 511), QString());
        profile.writeText("CD", "Drive", QStringLiteral("x"));
        // Writing to such a profile is still allowed; that nothing was stored shows in ok().
        EXPECT_FALSE(profile.ok());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
}

// A named pipe in the profile's place is refused at once: reading it would
// wait for a writer that never comes, and no window would ever appear.
TEST_F(ProfileTest, APipeIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    const QString fifo = path();
    // The Profile is opened in a child process, so that one that did wait would not block this
    // process in the open itself. The lambda's true is expected as exit code 0.
    EXPECT_EQ(exitCodeInChild([&fifo] {
                  Profile profile(fifo);
                  return !profile && profile.readBool("CD", "SuperGrab", true);
              }),
              0);
}

TEST_F(ProfileTest, GarbageFileIsNeverRewritten)
{
    // The third entry gives its length because it begins with a zero byte: taken as a C string it
    // would be empty.
    const std::array<QByteArray, 5> garbage = {
        QByteArray("just some words\nand no keys at all\n"),
        // Sound where the reads look, garbage in a group they never read.
        QByteArray("[Position]\nx=3\n[WAV]\nno equals sign here\n"),
        QByteArray("\x00\x01\x02\xff\xfe[[[=\n\x7f", 11),
        QByteArray("[Position\nx=@ByteArray(\\x\nstate=@Variant(\xde\xad)\n"),
        QByteArray(4096, '\xff'),
    };
    for (const QByteArray &bytes : garbage) {
        writeFile(bytes);
        {
            Profile profile(path());
            (void)profile.readInt("Position", "x");
            (void)profile.readText("Position", "state", 31);
            // Writes to a file that did not parse must not replace it.
            profile.writeInt("Position", "x", 4);
        }
        EXPECT_EQ(fileBytes(path()), bytes);
    }
}

// Permissions bind only for an unprivileged user: as root the check runs in a
// child process that has become "nobody". The check returns what went wrong.
std::string asUnprivileged(const QString &dir, const std::function<std::string()> &check)
{
    if (geteuid() != 0)
        return check();
    const uid_t nobody = 65534;
    // Run as root, the temporary folder belongs to root, and the child must be able to create
    // files in it, so ownership is handed over before the fork.
    if (chown(dir.toLocal8Bit().constData(), nobody, nobody) != 0)
        return "chown failed";
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        // Code 99 keeps this failure apart from a failed check, which ends with 1.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(99);
        const std::string failure = check();
        // The string cannot cross back to the parent, so the child prints it and passes on only
        // success or failure.
        if (!failure.empty())
            std::fprintf(stderr, "%s\n", failure.c_str());
        // _exit runs no destructors or exit handlers, so the child does not delete the temporary
        // folder the parent still uses. It does not flush stdio either, hence the flush here.
        std::fflush(nullptr);
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return "fork failed";
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99)
        return "could not become an unprivileged user";
    return WEXITSTATUS(status) == 0 ? std::string() : "the unprivileged check failed (see above)";
}

TEST_F(ProfileTest, ReadOnlyFileIsReadButNotChanged)
{
    // The check returns a text instead of using EXPECT, since failures recorded in a forked child
    // would not reach the parent's test result.
    const std::string failure = asUnprivileged(dir.path(), [this]() -> std::string {
        {
            Profile profile(path());
            profile.writeText("CD", "Drive", QStringLiteral("/dev/sr0"));
            if (!profile.ok())
                return "could not write a fresh profile";
        }
        if (chmod(path().toLocal8Bit().constData(), 0444) != 0)
            return "chmod failed";
        const QByteArray before = fileBytes(path());
        {
            Profile profile(path());
            if (!profile)
                return "a read-only profile did not open";
            if (profile.readText("CD", "Drive", 63) != QStringLiteral("/dev/sr0"))
                return "a read-only profile could not be read";
            profile.writeText("CD", "Drive", QStringLiteral("/dev/sr1"));
            if (profile.ok())
                return "a write to a read-only profile reported success";
        }
        if (fileBytes(path()) != before)
            return "a read-only profile was changed";
        // Without read permission the profile must refuse to open, unlike the read-only file
        // above, which opens and reports the trouble only on writing.
        if (chmod(path().toLocal8Bit().constData(), 0000) != 0)
            return "chmod failed";
        if (Profile(path()))
            return "an unreadable profile opened";
        chmod(path().toLocal8Bit().constData(), 0644);
        return {};
    });
    EXPECT_EQ(failure, "");
}

TEST_F(ProfileTest, UnwritableDirectoryKeepsFile)
{
    const std::string failure = asUnprivileged(dir.path(), [this]() -> std::string {
        QDir(dir.path()).mkdir(QStringLiteral("locked"));
        const QString file = dir.filePath(QStringLiteral("locked/QUENDRIL.INI"));
        {
            Profile profile(file);
            profile.writeList("WAV", "WavList", {QStringLiteral("a.wav")});
            if (!profile.ok())
                return "could not write a fresh profile";
        }
        const QByteArray lockedDir = dir.filePath(QStringLiteral("locked")).toLocal8Bit();
        // Here the file stays writable, but its folder allows no new or renamed entries, which a
        // save by way of a temporary file would need.
        if (chmod(lockedDir.constData(), 0555) != 0)
            return "chmod failed";
        const QByteArray before = fileBytes(file);
        {
            Profile profile(file);
            profile.writeList("WAV", "WavList", {QStringLiteral("b.wav")});
        }
        // The outcome is held back until the folder is writable again, because the temporary
        // folder could not otherwise be deleted with the file in it.
        std::string result;
        if (fileBytes(file) != before)
            result = "a profile in a locked directory was changed";
        else if (Profile(dir.filePath(QStringLiteral("locked/OTHER.INI"))))
            result = "a profile that cannot be created opened";
        chmod(lockedDir.constData(), 0755);
        return result;
    });
    EXPECT_EQ(failure, "");
}

} // namespace

namespace {

// The shared readers keep the area's default for whatever does not read as
// a value of the key's type.
TEST_F(ProfileTest, SettingReadersKeepTheDefaultForWhatDoesNotRead)
{
    writeFile("[A]\n"
              "text=stored\nempty=\nnumber=7\nbig=70\nword=yes\nflag=true\nbadflag=2\n"
              "list=one, two, three\nrows=0, 2, 5\nbadrows=1, x\n");
    const Profile profile(path());
    ASSERT_TRUE(profile);
    const struct {
        const char *key;
        const char *fallback;
        const char *read;
    } texts[] = {{"text", "default", "stored"},
                 {"empty", "default", "default"},
                 {"missing", "default", "default"},
                 {"number", "default", "7"}};
    for (const auto &c : texts) {
        // The variable goes in holding its default and is overwritten only by a good read. An
        // empty text counts as nothing read, and 7 is a text like any other to this reader.
        QString value = QString::fromLatin1(c.fallback);
        loadText(profile, "A", c.key, value);
        EXPECT_EQ(value, QString::fromLatin1(c.read)) << c.key;
    }
    QString cut = QStringLiteral("x");
    loadText(profile, "A", "text", cut, 3);
    EXPECT_EQ(cut, QStringLiteral("sto"));

    const struct {
        const char *key;
        int read; // from a default of 3, within [1, 10]
    } numbers[] = {{"number", 7}, {"big", 3}, {"word", 3}, {"missing", 3}};
    for (const auto &c : numbers) {
        int value = 3;
        loadInt(profile, "A", c.key, 1, 10, value);
        EXPECT_EQ(value, c.read) << c.key;
    }
    for (const bool fallback : {false, true}) {
        bool flag = fallback;
        loadBool(profile, "A", "flag", flag);
        EXPECT_TRUE(flag);
        for (const char *key : {"badflag", "word", "missing"}) {
            bool kept = fallback;
            loadBool(profile, "A", key, kept);
            EXPECT_EQ(kept, fallback) << key;
        }
    }

    // A selection names rows of its list only; a malformed one selects none.
    const SelectableList list = loadSelectableList(profile, "A", "list", "rows");
    EXPECT_EQ(list.texts, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    // Of rows 0, 2 and 5 a list of three has only 0 and 2, so 5 is dropped and the others stay,
    // whereas the unreadable 1, x loses its valid row as well.
    EXPECT_EQ(list.selected, (std::vector<int>{0, 2}));
    EXPECT_TRUE(loadSelectableList(profile, "A", "list", "badrows").selected.empty());
}

TEST_F(ProfileTest, ASelectableListIsWrittenAsTwoKeysAndEmptiedDeletesBoth)
{
    {
        Profile profile(path());
        saveSelectableList(profile, "A", "Items", "Chosen", {{QStringLiteral("a"), QStringLiteral("b")}, {1}});
    }
    const QByteArray text = fileBytes(path());
    EXPECT_TRUE(text.contains("Items=a, b\n")) << text.constData();
    EXPECT_TRUE(text.contains("Chosen=1\n")) << text.constData();
    {
        Profile profile(path());
        saveSelectableList(profile, "A", "Items", "Chosen", {});
    }
    const Profile profile(path());
    EXPECT_FALSE(profile.contains("A", "Items"));
    EXPECT_FALSE(profile.contains("A", "Chosen"));
}

} // namespace

// Paths come back byte for byte, UTF-8 or not, wherever a path that is no
// UTF-8 stands; they are stored as texts unless one is no UTF-8.
TEST_F(ProfileTest, PathListsComeBackByteForByte)
{
    const QByteArray ascii("/in/a.wav");
    const QByteArray utf8("/in/Bj\xc3\xb6rk.wav");
    // \xf6 is the same letter in Latin-1. Followed by r it is no valid UTF-8 sequence, so a
    // conversion to QString and back would change the path.
    const QByteArray latin1("/in/Bj\xf6rk.wav");
    const QByteArray overlong("/in/\xc0\xaf.wav"); // "/" in too many bytes: no UTF-8
    const struct {
        std::vector<QByteArray> paths;
        bool texts;
    } cases[] = {
        {{ascii}, true},
        {{ascii, utf8}, true},
        {{latin1}, false},
        {{ascii, utf8, latin1, ascii}, false},
        {{overlong, utf8}, false},
        {{utf8, ascii, overlong}, false},
    };
    for (const auto &c : cases) {
        QFile::remove(path());
        {
            Profile profile(path());
            profile.writePathList("WAV", "WavList", c.paths);
        }
        const QByteArray stored = fileBytes(path());
        EXPECT_EQ(stored.contains("@ByteArray"), !c.texts) << stored.constData();
        const Profile profile(path());
        EXPECT_EQ(profile.readPathList("WAV", "WavList"), c.paths) << stored.constData();
    }
}

namespace {

// One window's settings as its pages load and save them.
struct WindowSettings {
    QString drive = QStringLiteral("/dev/sr0");
    QString mp3Dir = QStringLiteral("~/Music");
    bool superGrab = false;
    int bitrate = 128;
    // Bytes and not QString, so that a path that is no UTF-8 survives the load and save.
    std::vector<QByteArray> wavFiles;
    SelectableList servers;

    // Texts, flag and number keep the field's value when the key does not read, while wavFiles and
    // servers are replaced by whatever comes back, even nothing. A second load into the same
    // object therefore still empties the WAV list.
    void load(const QString &file)
    {
        const Profile profile(file);
        loadText(profile, "CD", "Drive", drive);
        loadText(profile, "MP3", "Mp3Dir", mp3Dir);
        loadBool(profile, "CD", "SuperGrab", superGrab);
        loadInt(profile, "MP3", "Bitrate", 8, 320, bitrate);
        wavFiles = profile.readPathList("WAV", "WavList");
        servers = loadSelectableList(profile, "CDDB", "Servers", "Selected servers");
    }

    // Hands over each field, changed or not; which of them reach the file depends on the
    // LoadedValues in use during the call.
    void save(const QString &file) const
    {
        Profile profile(file);
        profile.writeText("CD", "Drive", drive);
        profile.writeText("MP3", "Mp3Dir", mp3Dir);
        profile.writeBool("CD", "SuperGrab", superGrab);
        profile.writeInt("MP3", "Bitrate", bitrate);
        profile.writePathList("WAV", "WavList", wavFiles);
        saveSelectableList(profile, "CDDB", "Servers", "Selected servers", servers);
    }
};

} // namespace

// Two windows on one profile: each save writes the keys that window changed
// since it loaded, so neither loses what the other saved.
TEST_F(ProfileTest, TwoWindowsOnOneProfileKeepEachOthersChanges)
{
    writeFile("[CD]\nDrive=/dev/sr1\nSuperGrab=false\n"
              "[MP3]\nMp3Dir=/music\nBitrate=192\n"
              "[WAV]\nWavList=/in/a.wav\n"
              "[CDDB]\nServers=gnudb.org, freedb.example\nSelected%20servers=0\n");
    LoadedValues first;
    LoadedValues second;
    WindowSettings a;
    WindowSettings b;
    {
        // A Use of the same record has to cover the load and the later save of a window, so that
        // the save has the loaded values to compare with.
        const LoadedValues::Use use(first);
        a.load(path());
    }
    {
        const LoadedValues::Use use(second);
        b.load(path());
    }
    EXPECT_EQ(a.mp3Dir, QStringLiteral("/music"));
    EXPECT_EQ(b.wavFiles, (std::vector<QByteArray>{"/in/a.wav"}));

    // The first window gets another MP3 folder and a WAV file more, and
    // closes first.
    a.mp3Dir = QStringLiteral("/elsewhere");
    a.wavFiles.emplace_back("/in/b.wav");
    {
        const LoadedValues::Use use(first);
        a.save(path());
    }
    // The second turns Super grab on, picks the other server and closes.
    b.superGrab = true;
    b.servers.selected = {1};
    {
        const LoadedValues::Use use(second);
        // The second window still has /music and a single WAV file from its load. It did not
        // change them, so they must not go over what the first has just saved.
        b.save(path());
    }

    WindowSettings after;
    after.load(path());
    EXPECT_EQ(after.mp3Dir, QStringLiteral("/elsewhere")) << fileBytes(path()).constData();
    EXPECT_EQ(after.wavFiles, (std::vector<QByteArray>{"/in/a.wav", "/in/b.wav"})) << fileBytes(path()).constData();
    EXPECT_TRUE(after.superGrab);
    EXPECT_EQ(after.servers.selected, (std::vector<int>{1}));
    EXPECT_EQ(after.drive, QStringLiteral("/dev/sr1"));
    EXPECT_EQ(after.bitrate, 192);

    // A key both changed: the one saved last counts. Emptying the WAV list
    // is a change too.
    a.drive = QStringLiteral("/dev/sr2");
    b.drive = QStringLiteral("/dev/sr3");
    b.wavFiles.clear();
    {
        const LoadedValues::Use use(first);
        // The first window stores its drive, then the second puts /dev/sr3 over it and an empty
        // list in place of the two stored files. The second never changed mp3Dir, so /elsewhere
        // stays.
        a.save(path());
    }
    {
        const LoadedValues::Use use(second);
        b.save(path());
    }
    after.load(path());
    EXPECT_EQ(after.drive, QStringLiteral("/dev/sr3"));
    EXPECT_TRUE(after.wavFiles.empty());
    EXPECT_EQ(after.mp3Dir, QStringLiteral("/elsewhere"));
}

// What is written whatever was read: a new profile gets every setting, and
// an earlier version's bytes or a hand-edited spelling are written typed
// although the value is the same.
TEST_F(ProfileTest, UnchangedValuesInAnotherFormAndMissingKeysAreWritten)
{
    // Bitrate is the four bytes c0 00 00 00, least significant first, which is 192; the WAV list
    // is one text ended by a zero byte, then an empty one.
    writeFile("[CD]\nSuperGrab=@ByteArray(\\x1)\n[MP3]\nBitrate=@ByteArray(\\xc0\\0\\0\\0)\nMp3Dir=/music\n"
              "[WAV]\nWavList=@ByteArray(/in/a.wav\\0\\0)\n");
    LoadedValues window;
    // In use for the load and the save alike, so the values count as unchanged, and a write is
    // owed to their form or to a missing key.
    const LoadedValues::Use use(window);
    WindowSettings settings;
    settings.load(path());
    EXPECT_TRUE(settings.superGrab);
    EXPECT_EQ(settings.bitrate, 192);
    EXPECT_EQ(settings.wavFiles, (std::vector<QByteArray>{"/in/a.wav"}));
    settings.save(path());
    const QByteArray text = fileBytes(path());
    for (const char *line : {"SuperGrab=true\n", "Bitrate=192\n", "WavList=/in/a.wav\n", "Drive=/dev/sr0\n",
                             "Mp3Dir=/music\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("@")) << text.constData();
}

// A long profile read ahead on a thread is the profile read then: the same
// values, taken by the first reader of the file, the file left as it is.
TEST_F(ProfileTest, AProfileReadAheadReadsAsEver)
{
    QStringList paths;
    // Each path has at least 30 characters, so the list alone comes to more than 600000 bytes.
    for (int i = 0; i < 20000; ++i)
        paths << QStringLiteral("/music/some folder/track %1.wav").arg(i);
    {
        Profile profile(path());
        profile.writeList("WAV", "WavList", paths);
        profile.writeInt("Position", "x", 40);
    }
    const QByteArray before = fileBytes(path());
    // The file has to be longer than this limit, or the test would say nothing about long
    // profiles.
    ASSERT_GT(before.size(), kPrefetchBytes);
    prefetchProfile(path());
    prefetchProfile(path()); // once is enough
    {
        const Profile profile(path());
        EXPECT_EQ(profile.readInt("Position", "x"), 40);
        EXPECT_EQ(profile.readList("WAV", "WavList"), paths);
    }
    // The first Profile has taken what was read ahead, so this one reads the file anew and must
    // agree.
    const Profile again(path());
    EXPECT_EQ(again.readInt("Position", "x"), 40);
    EXPECT_EQ(fileBytes(path()), before);
}
