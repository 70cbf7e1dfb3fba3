/*
 * Exercises the profile functions: text, binary and flag items, and files that are damaged,
 * read-only or out of reach. Most tests write in one ProfileSession, let its scope end and read
 * through a second session on the same path, so the values have to survive a close and a reopen.
 * The permission tests run their checks through asUnprivileged(), because root is not held back by
 * file modes.
 */
#include "core/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty directory and no
// profile in it.
class ProfileTest : public ::testing::Test {
protected:
    QString path(const char *name = "QUENDRIL.INI") const { return dir.filePath(QString::fromLatin1(name)); }

    // A file that cannot be opened gives the same empty array as an empty file, so callers compare
    // the result with known bytes or an earlier reading.
    QByteArray fileBytes(const QString &file) const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(ProfileTest, StringItemsKeepTextAndCountTheirNul)
{
    {
        ProfileSession profile(path());
        ASSERT_TRUE(profile);
        // A length of 0 marks NUL-terminated text; binary items pass their byte count instead. In
        // the reads, the last argument makes the same choice, true for text.
        EXPECT_TRUE(writeProfileItem(profile.get(), "CD", "TempDir", "/tmp/grab/", 0));
        // The comma and the semicolon must come back as plain text, although INI readers may take
        // them for a list separator and a comment.
        EXPECT_TRUE(writeProfileItem(profile.get(), "CDDB", "Selected servers", "a, b; c", 0));
    }
    ProfileSession profile(path());
    ASSERT_TRUE(profile);
    // The stored size includes the NUL, the count a read returns does not: "/tmp/grab/" has 10
    // characters, so 11 here and 10 below.
    EXPECT_EQ(queryProfileSize(profile.get(), "CD", "TempDir"), 11u);

    char buffer[64];
    EXPECT_EQ(readProfileItem(profile.get(), "CD", "TempDir", buffer, sizeof buffer, true), 10u);
    EXPECT_STREQ(buffer, "/tmp/grab/");
    EXPECT_EQ(readProfileItem(profile.get(), "CDDB", "Selected servers", buffer, sizeof buffer, true), 7u);
    EXPECT_STREQ(buffer, "a, b; c");

    // A read is cut to the buffer, NUL included.
    char small[5];
    EXPECT_EQ(readProfileItem(profile.get(), "CD", "TempDir", small, sizeof small, true), 4u);
    EXPECT_STREQ(small, "/tmp");

    // A missing key reads as an empty string.
    std::memset(buffer, 'x', sizeof buffer);
    // The buffer is filled with 'x' first, so the empty string can only come from a NUL the read
    // wrote itself.
    EXPECT_EQ(readProfileItem(profile.get(), "CD", "Missing", buffer, sizeof buffer, true), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(queryProfileSize(profile.get(), "CD", "Missing"), 0u);
}

TEST_F(ProfileTest, StringCutNeverSplitsUtf8Character)
{
    {
        ProfileSession profile(path());
        writeProfileString(profile.get(), "CD", "Artist", QString::fromUtf8("Bj\xc3\xb6rk"));
    }
    ProfileSession profile(path());
    char buffer[4]; // room for "Bj" and half of the o-umlaut
    // Three bytes fit before the NUL: B, j and 0xC3, the first byte of the two-byte umlaut. The
    // read drops that lone byte and returns 2.
    EXPECT_EQ(readProfileItem(profile.get(), "CD", "Artist", buffer, sizeof buffer, true), 2u);
    EXPECT_STREQ(buffer, "Bj");
    // With enough room the full name comes back, so the cut happens in the read and not in what
    // was stored.
    EXPECT_EQ(readProfileString(profile.get(), "CD", "Artist", 64), QString::fromUtf8("Bj\xc3\xb6rk"));
}

TEST_F(ProfileTest, EmptyStringDeletesKey)
{
    ProfileSession profile(path());
    ASSERT_TRUE(writeProfileItem(profile.get(), "MP3", "Custom", "--preset", 0));
    ASSERT_EQ(queryProfileSize(profile.get(), "MP3", "Custom"), 9u);
    EXPECT_TRUE(writeProfileItem(profile.get(), "MP3", "Custom", "", 0));
    char buffer[16] = "junk";
    EXPECT_EQ(readProfileItem(profile.get(), "MP3", "Custom", buffer, sizeof buffer, true), 0u);
    EXPECT_EQ(queryProfileSize(profile.get(), "MP3", "Custom"), 0u);

    // The key is written again so that the null pointer, too, is tried on an item that exists.
    ASSERT_TRUE(writeProfileItem(profile.get(), "MP3", "Custom", "x", 0));
    EXPECT_TRUE(writeProfileItem(profile.get(), "MP3", "Custom", nullptr, 0));
    EXPECT_EQ(queryProfileSize(profile.get(), "MP3", "Custom"), 0u);
}

TEST_F(ProfileTest, BinaryItemsNeedTheirExactSize)
{
    // Zero bytes, 0xFF and a line feed are in here because they would be lost or would break a
    // line if the value were handled as plain text.
    const std::array<unsigned char, 8> eight = {1, 0, 0, 0, 0xFF, 0, 0x0A, 0};
    const std::int32_t four = 0x0800;
    {
        ProfileSession profile(path());
        ASSERT_TRUE(writeProfileItem(profile.get(), "Position", "wide", eight.data(), eight.size()));
        ASSERT_TRUE(writeProfileItem(profile.get(), "Position", "state", &four, sizeof four));
    }
    ProfileSession profile(path());
    EXPECT_EQ(queryProfileSize(profile.get(), "Position", "wide"), 8u);
    EXPECT_EQ(queryProfileSize(profile.get(), "Position", "state"), 4u);

    // The stored item has 8 bytes and the buffer 4. A binary read does not cut as a text read
    // does; it returns 0, and 77 shows that nothing was copied.
    std::int32_t value = 77;
    EXPECT_EQ(readProfileItem(profile.get(), "Position", "wide", &value, sizeof value, false), 0u);
    EXPECT_EQ(value, 77) << "a failed binary read leaves the buffer alone";

    EXPECT_EQ(readProfileItem(profile.get(), "Position", "state", &value, sizeof value, false), 4u);
    EXPECT_EQ(value, 0x0800);

    std::array<unsigned char, 8> back{};
    EXPECT_EQ(readProfileItem(profile.get(), "Position", "wide", back.data(), back.size(), false), 8u);
    EXPECT_EQ(back, eight);

    EXPECT_EQ(readProfileItem(profile.get(), "Position", "none", &value, sizeof value, false), 0u);
}

TEST_F(ProfileTest, FlagsAreOneByte)
{
    {
        ProfileSession profile(path());
        writeProfileFlag(profile.get(), "CD", "SuperGrab", true);
        // "yes" takes 4 bytes with its NUL, so readProfileFlag() falls back to the default it is
        // given, here false.
        writeProfileItem(profile.get(), "CD", "Use CDDB", "yes", 0); // not a one-byte item
    }
    ProfileSession profile(path());
    EXPECT_EQ(queryProfileSize(profile.get(), "CD", "SuperGrab"), 1u);
    EXPECT_TRUE(readProfileFlag(profile.get(), "CD", "SuperGrab", false));
    EXPECT_FALSE(readProfileFlag(profile.get(), "CD", "Use CDDB", false));
    EXPECT_TRUE(readProfileFlag(profile.get(), "CD", "Missing", true));
}

// Profiles that cannot be used: no crash, defaults stay, an existing file is
// left as it was.
TEST_F(ProfileTest, UnusableProfilesAreLeftAlone)
{
    // Opening does not create missing parent directories; it returns null.
    EXPECT_EQ(openProfile(dir.filePath(QStringLiteral("no/such/dir/QUENDRIL.INI"))), nullptr);
    EXPECT_EQ(openProfile(dir.path()), nullptr) << "a directory is no profile";

    // A failed open hands back null, so the functions have to accept it: the write reports false,
    // the reads and the size query report 0, and the binary read leaves the buffer as it was.
    ProfileHandle none = nullptr;
    char buffer[8] = "keep";
    EXPECT_FALSE(writeProfileItem(none, "CD", "Drive", "x", 0));
    EXPECT_EQ(readProfileItem(none, "CD", "Drive", buffer, sizeof buffer, false), 0u);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(readProfileItem(none, "CD", "Drive", buffer, sizeof buffer, true), 0u);
    EXPECT_EQ(queryProfileSize(none, "CD", "Drive"), 0u);
    closeProfile(none);
}

TEST_F(ProfileTest, GarbageFileIsNeverRewritten)
{
    // The second sample gives its length, 11, because it starts with a NUL at which the
    // constructor would otherwise stop.
    const std::array<QByteArray, 4> garbage = {
        QByteArray("just some words\nand no keys at all\n"),
        QByteArray("\x00\x01\x02\xff\xfe[[[=\n\x7f", 11),
        QByteArray("[Position\nx=@ByteArray(\\x\nstate=@Variant(\xde\xad)\n"),
        QByteArray(4096, '\xff'),
    };
    for (const QByteArray &bytes : garbage) {
        QFile out(path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        {
            // The open may succeed or fail on such a file. Results are ignored on purpose, since
            // only surviving the calls and keeping the bytes matter here.
            ProfileSession profile(path());
            std::int32_t value = 5;
            readProfileItem(profile.get(), "Position", "x", &value, sizeof value, false);
            char text[32];
            readProfileItem(profile.get(), "Position", "state", text, sizeof text, true);
            queryProfileSize(profile.get(), "Position", "state");
            // Writes to a file that did not parse must not replace it.
            if (profile) {
                const std::int32_t four = 4;
                writeProfileItem(profile.get(), "Position", "x", &four, sizeof four);
            }
        }
        // The comparison comes after the session's scope has ended, so a write held back until the
        // close would be caught too.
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
    // The temporary directory belongs to root and is open to its owner only; the child could not
    // create files in it without this change.
    if (chown(dir.toLocal8Bit().constData(), nobody, nobody) != 0)
        return "chown failed";
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once setuid() has given up root, the process may no longer change
        // it. Status 99 keeps this failure apart from a failed check, which exits with 1.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(99);
        const std::string failure = check();
        // Only the exit status reaches the parent, so the child prints the reason itself.
        if (!failure.empty())
            std::fprintf(stderr, "%s\n", failure.c_str());
        std::fflush(nullptr);
        // _exit() runs no destructors or exit handlers, so the child neither deletes the parent's
        // temporary directory nor goes on with the remaining tests. It does not flush stdio
        // either, hence the call above.
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return "fork failed";
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first. A child
    // killed by a signal also ends up here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99)
        return "could not become an unprivileged user";
    return WEXITSTATUS(status) == 0 ? std::string() : "the unprivileged check failed (see above)";
}

TEST_F(ProfileTest, ReadOnlyFileIsReadButNotChanged)
{
    // The check returns its failure as text because a GoogleTest failure recorded in the forked
    // child would not reach the parent's results.
    const std::string failure = asUnprivileged(dir.path(), [this]() -> std::string {
        {
            ProfileSession profile(path());
            if (!writeProfileItem(profile.get(), "CD", "Drive", "/dev/sr0", 0))
                return "could not write a fresh profile";
        }
        if (chmod(path().toLocal8Bit().constData(), 0444) != 0)
            return "chmod failed";
        const QByteArray before = fileBytes(path());
        {
            ProfileSession profile(path());
            if (!profile)
                return "a read-only profile did not open";
            if (readProfileString(profile.get(), "CD", "Drive", 64) != QStringLiteral("/dev/sr0"))
                return "a read-only profile could not be read";
            if (writeProfileItem(profile.get(), "CD", "Drive", "/dev/sr1", 0))
                return "a write to a read-only profile reported success";
        }
        if (fileBytes(path()) != before)
            return "a read-only profile was changed";
        // With no permission bits even the owner cannot read the file, but the owner may still
        // change the mode back afterwards.
        if (chmod(path().toLocal8Bit().constData(), 0000) != 0)
            return "chmod failed";
        if (openProfile(path()) != nullptr)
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
            ProfileSession profile(file);
            if (!writeProfileItem(profile.get(), "WAV", "WavList", "a.wav", 0))
                return "could not write a fresh profile";
        }
        const QByteArray lockedDir = dir.filePath(QStringLiteral("locked")).toLocal8Bit();
        // Mode 0555 lets files in the directory be opened but none be created, renamed or removed.
        // The profile itself stays writable, so a save that replaces the file through a temporary
        // one is what this blocks.
        if (chmod(lockedDir.constData(), 0555) != 0)
            return "chmod failed";
        const QByteArray before = fileBytes(file);
        {
            // Both a refused open and a refused write are accepted; what counts is that the old
            // contents remain.
            ProfileSession profile(file);
            if (profile)
                writeProfileItem(profile.get(), "WAV", "WavList", "b.wav", 0);
        }
        // The outcome is kept until the directory is writable again, because an ordinary user
        // could not delete the file inside it when the temporary directory is cleaned up.
        std::string result;
        if (fileBytes(file) != before)
            result = "a profile in a locked directory was changed";
        else if (openProfile(dir.filePath(QStringLiteral("locked/OTHER.INI"))) != nullptr)
            result = "a profile that cannot be created opened";
        chmod(lockedDir.constData(), 0755);
        return result;
    });
    EXPECT_EQ(failure, "");
}

} // namespace
