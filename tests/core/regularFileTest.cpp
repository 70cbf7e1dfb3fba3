/*
 * Checks isRegularFileOrAbsent and openRegularFile against a plain file, a link to it, a named
 * pipe, a directory, a device and a missing name. The first only judges a path; the second opens
 * it and reports a refusal through errno. The opens run in a child process, because opening a pipe
 * without a writer can wait forever.
 */
#include "core/regularFile.h"

#include "support/boundedChild.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegularFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(path("plain.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("[WAV]\n"), 6);
        file.close();
        ASSERT_EQ(::mkfifo(path("pipe.ini").toLocal8Bit().constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(path("plain.ini"), path("link.ini")));
    }
    QString path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir_;
};

TEST_F(RegularFile, isRegularFileOrAbsent)
{
    // A missing name is accepted, but a name below plain.ini is not: there the lookup fails
    // because a file stands where a directory is needed.
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {path("plain.ini"), true},
        {path("link.ini"), true}, // the link is followed
        {path("missing.ini"), true},
        {path("pipe.ini"), false},
        {dir_.path(), false},
        {QStringLiteral("/dev/null"), false},
        {path("plain.ini") + QStringLiteral("/below.ini"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isRegularFileOrAbsent(c.path), c.expected) << c.path.toStdString();
}

TEST_F(RegularFile, openRefusesWhatIsNoRegularFileWithoutWaiting)
{
    const struct {
        std::string path;
        int error; // 0: opens
    } cases[] = {
        {path("plain.ini").toStdString(), 0},
        {path("link.ini").toStdString(), 0},
        {path("missing.ini").toStdString(), ENOENT},
        {path("pipe.ini").toStdString(), EINVAL},
        {"/dev/null", EINVAL},
        {dir_.path().toStdString(), EISDIR},
    };
    for (const auto &c : cases) {
        const int code = exitCodeInChild([&] {
            // Cleared so that an error left by an earlier call cannot pass for the expected one.
            errno = 0;
            const int fd = openRegularFile(c.path);
            if (c.error != 0) {
                return fd == -1 && errno == c.error;
            }
            // Readable, in blocking mode, and not handed on to started tools.
            char byte = 0;
            // The byte is the bracket of the [WAV] line from SetUp. O_NONBLOCK keeps an open from
            // waiting on a pipe, but it must be off in the descriptor that callers get.
            const bool good = fd >= 0 && ::read(fd, &byte, 1) == 1 && byte == '[' &&
                              (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0 && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
            ::close(fd);
            return good;
        });
        EXPECT_EQ(code, 0) << c.path << (code == kChildHung ? ": hung" : "");
    }
}

} // namespace
