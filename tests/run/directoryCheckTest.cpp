// A named MP3 or temporary directory the tools cannot write into is reported
// at Convert, before anything starts, instead of every tool failing on it.

#include "run/runFixture.h"

#include <cerrno>
#include <cstring>

using namespace runtest;

namespace {

enum class Problem { Missing, IsAFile };

struct DirectoryCase {
    const char *name;
    bool mp3; // else the temporary directory
    Problem problem;
    const char *message; // %1 the directory as the run took it, %2 the system's text
};

class DirectoryCheck : public RunFixture, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryCheck, UnusableDirectoryIsReportedAndNothingStarts)
{
    const DirectoryCase &c = GetParam();
    startProgram();
    addWavFile(QStringLiteral("a.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");
    const QString dir = root_.filePath(QStringLiteral("unusable"));
    if (c.problem == Problem::IsAFile) {
        QFile file(dir);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.mp3)
        setMp3Directory(dir);
    else
        setTempDirectory(dir);
    const std::map<QString, QString> before = untouchable();

    convert();

    const int error = c.problem == Problem::Missing ? ENOENT : ENOTDIR;
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_.front(),
              QString::fromLatin1(c.message).arg(dir + QLatin1Char('/'), QString::fromLocal8Bit(std::strerror(error))));
    EXPECT_TRUE(log().empty()) << "a tool was started";
    EXPECT_EQ(untouchable(), before);
    EXPECT_FALSE(QFileInfo(dir).isDir()) << "the run made the directory";
}

INSTANTIATE_TEST_SUITE_P(
    Directories, DirectoryCheck,
    ::testing::Values(
        DirectoryCase{"Mp3Missing", true, Problem::Missing, "The MP3 directory %1 cannot be used: %2."},
        DirectoryCase{"Mp3IsAFile", true, Problem::IsAFile, "The MP3 directory %1 cannot be used: %2."},
        DirectoryCase{"TempMissing", false, Problem::Missing, "The temporary directory %1 cannot be used: %2."},
        DirectoryCase{"TempIsAFile", false, Problem::IsAFile, "The temporary directory %1 cannot be used: %2."}),
    [](const auto &row) { return std::string(row.param.name); });

// The next Convert after a mended directory runs as usual.
TEST_F(DirectoryCheck, RunGoesThroughOnceTheDirectoryExists)
{
    startProgram();
    addWavFile(QStringLiteral("a.wav"));
    const QString dir = root_.filePath(QStringLiteral("later"));
    setMp3Directory(dir);
    convert();
    ASSERT_EQ(errors_.size(), 1u);

    ASSERT_TRUE(QDir().mkpath(dir));
    errors_.clear();
    convert();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(dir), QStringList({QStringLiteral("a.mp3")}));
}

} // namespace
