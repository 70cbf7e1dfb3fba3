// A tool as a process on its own, without a launcher: its argument list
// reaches it byte for byte, its output comes as lines, its progress as it
// prints it, and its end once all of that has been told.

#include "tools/toolProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// The scripts are taken from the source tree, so the tests do not depend on the directory they are
// started in.
const QString kScripts = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/tools/scripts/");

// What a process has signalled, one list for each signal. Ends are a list too, so that a second
// end would show.
struct Told {
    std::vector<std::pair<QString, bool>> lines;
    std::vector<int> percents;
    std::vector<int> ends;
};

LaunchRequest requestFor(const std::string &executable, std::vector<std::string> arguments)
{
    LaunchRequest request;
    request.executable = executable;
    request.arguments = std::move(arguments);
    return request;
}

// Has to be called before start, or early signals could be missed. The lambdas keep a reference to
// told, which must exist for as long as the process may emit.
void listen(ToolProcess &process, Told &told)
{
    QObject::connect(&process, &ToolProcess::outputLine,
                     [&told](const QString &line, bool open) { told.lines.emplace_back(line, open); });
    QObject::connect(&process, &ToolProcess::progress, [&told](int percent) { told.percents.push_back(percent); });
    QObject::connect(&process, &ToolProcess::ended, [&told](int exitCode) { told.ends.push_back(exitCode); });
}

TEST(ToolProcess, ArgumentsReachTheProgramAsTheirBytes)
{
    QTemporaryDir temp;
    const std::string out = temp.filePath(QStringLiteral("out")).toStdString();
    // Blanks, quotes, backslashes, an empty argument and a byte that is no UTF-8.
    const std::vector<std::string> arguments = {"two words", "\"quoted\"", "back\\slash", "", "caf\xE9"};
    // The script takes the output file as its first argument and writes down only the ones after
    // it.
    std::vector<std::string> all = {out};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ToolProcess process(requestFor((kScripts + QStringLiteral("args.sh")).toStdString(), all));
    Told told;
    listen(process, told);
    // Starts at -1 so that the 0 checked below must have been written by start.
    int error = -1;
    ASSERT_TRUE(process.start(error));
    EXPECT_EQ(error, 0);
    EXPECT_GT(process.processId(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.ends.empty(); }, 10000));
    EXPECT_EQ(told.ends, std::vector<int>{0});
    EXPECT_FALSE(process.running());
    EXPECT_GT(process.processId(), 0) << "the group's id is known after the end";

    QFile file(QString::fromStdString(out));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each argument is followed by a NUL, so the empty one shows as two NULs in a row and cannot
    // get lost.
    QByteArray expected;
    for (const std::string &argument : arguments)
        expected += QByteArray::fromStdString(argument) + '\0';
    expected += QByteArray("NOWIN32LOG=unset") + '\0';
    EXPECT_EQ(file.readAll(), expected);
}

TEST(ToolProcess, OutputComesAsLinesAndProgressThenTheEnd)
{
    // The doubled backslashes and percent signs are for the shell's printf. The last text has no
    // newline and is told as a closed line when the program ends.
    ToolProcess process(requestFor(
        "/bin/sh", {"-c", "printf 'start\\n'; printf '  10/100   (10%%)|\\r'; printf '  55/100   (55%%)|\\r\\n'; "
                          "printf 'unfinished'; exit 4"}));
    Told told;
    listen(process, told);
    int error = 0;
    ASSERT_TRUE(process.start(error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.ends.empty(); }, 10000));
    const std::vector<std::pair<QString, bool>> lines = {
        {QStringLiteral("start"), false},
        {QStringLiteral("  10/100   (10%)|"), true},
        {QStringLiteral("  55/100   (55%)|"), true},
        {QStringLiteral("  55/100   (55%)|"), false}, // "\r\n" closes the open line with its text
        {QStringLiteral("unfinished"), false},
    };
    EXPECT_EQ(told.lines, lines);
    // 55 comes once although its line is told twice, first open and then closed.
    EXPECT_EQ(told.percents, (std::vector<int>{10, 55}));
    EXPECT_EQ(told.ends, std::vector<int>{4});
    EXPECT_EQ(process.lastLine(), QStringLiteral("unfinished"));
}

TEST(ToolProcess, TerminateEndsItAndFailedStartsTellTheErrno)
{
    ToolProcess sleeper(requestFor("/bin/sleep", {"30"}));
    // Terminating works only between start and end, so the call is made before, during and after
    // the run. Ending by a signal gives 128 plus its number, here 143.
    Told told;
    listen(sleeper, told);
    int error = 0;
    EXPECT_FALSE(sleeper.terminate()) << "not started";
    ASSERT_TRUE(sleeper.start(error));
    EXPECT_TRUE(sleeper.running());
    EXPECT_TRUE(sleeper.terminate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.ends.empty(); }, 10000));
    EXPECT_EQ(told.ends, std::vector<int>{128 + SIGTERM});
    EXPECT_FALSE(sleeper.terminate());

    ToolProcess missing(requestFor("/nonexistent/tool", {}));
    EXPECT_FALSE(missing.start(error));
    EXPECT_EQ(error, ENOENT);
    // A directory exists but cannot be executed, which gives another errno than a missing file.
    // Both failures are known when start returns.
    ToolProcess directory(requestFor("/tmp", {}));
    EXPECT_FALSE(directory.start(error));
    EXPECT_EQ(error, EACCES);
}

} // namespace
