/*
 * Runs real scripts and system programs through a Launcher and checks what it tells about them,
 * then what the tool output window makes of their output, and last the text helpers both depend
 * on. A LauncherTest builds a LaunchRequest, starts it and runs the event loop until its EndLog
 * has received the ends, since an end is told only by the finished signal. Tests with a window
 * install it on the launcher before they start a program. The splitter and title tests need no
 * process: they feed bytes directly, whole and one at a time, because output can arrive cut
 * anywhere.
 */
#include "tools/launcher.h"
#include "core/report.h"
#include "tools/toolOutput.h"
#include "tools/ui/sessionWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kScripts = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/tools/scripts/");

std::string script(const char *name)
{
    return (kScripts + QLatin1String(name)).toStdString();
}

// The ends a launcher tells, in order.
class EndLog final {
public:
    struct End {
        AppHandle app;
        int exitCode;
    };
    std::vector<End> ends;

    // The connection is tied to the launcher and ends with it. It writes into this object, so the
    // log must stay at its address while the launcher can still signal.
    explicit EndLog(Launcher &launcher)
    {
        QObject::connect(&launcher, &Launcher::finished, &launcher, [this](AppHandle app, int exitCode) {
            ends.push_back({app, exitCode});
        });
    }

    // Runs the event loop until count ends have been logged in all, not count new ones; a test
    // that wants to count afresh clears ends first. False when the time is up.
    bool waitForEnds(std::size_t count, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return ends.size() >= count; }, timeout);
    }
};

// Turns a request into one for a win32os2 program and changes nothing else. Such a program gets
// the log switch in its environment and has its terminal title watched.
LaunchRequest win32(LaunchRequest request)
{
    request.kind = LaunchKind::win32os2;
    return request;
}

// A launcher with a log of its ends, the error lines reported meanwhile and a directory for what
// the scripts write. Each test gets a fresh one.
class LauncherTest : public ::testing::Test {
protected:
    // Ordinary report lines are dropped and error lines collected, so a test can check which
    // failures were told to the user.
    void SetUp() override
    {
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
    }

    // The attached function writes into this fixture, so it must be detached before the fixture
    // goes.
    void TearDown() override { report::detachLines(); }

    // A launch of executable with the arguments of a command text.
    LaunchRequest request(const std::string &executable, const std::string &parameters,
                          ToolPriority priority = ToolPriority::regular, std::int32_t delta = 0)
    {
        LaunchRequest launch;
        launch.executable = executable;
        launch.arguments = splitArgumentBytes(parameters);
        // The same parameters are handed over a second time as text, which becomes part of the
        // program's tab title.
        launch.commandText = parameters;
        launch.priority = priority;
        launch.priorityDelta = delta;
        return launch;
    }

    // Runs a program to its end and returns its exit code.
    std::intptr_t run(const LaunchRequest &launch)
    {
        // Clears the ends of earlier programs, so entry 0 can only be this one's. When no end
        // comes in time, the result is -1, which is no exit code a program can give.
        ended.ends.clear();
        const AppHandle app = launcher.start(launch);
        EXPECT_GT(app, 0);
        EXPECT_TRUE(ended.waitForEnds(1));
        if (ended.ends.empty())
            return -1;
        EXPECT_EQ(ended.ends[0].app, app);
        return ended.ends[0].exitCode;
    }

    // Runs a script whose first argument is the file it writes to, and returns what it wrote. The
    // parameters are joined directly to the quoted file name, so unless they are empty they have
    // to begin with a blank; otherwise their first word would become part of that name. The old
    // file is removed first, so a script that writes nothing cannot pass with earlier output.
    QByteArray runAndRead(const char *name, const std::string &parameters,
                          ToolPriority priority = ToolPriority::regular, std::int32_t delta = 0)
    {
        QFile::remove(outFile());
        EXPECT_EQ(run(request(script(name), quoteArgument(outFile().toStdString()) + parameters, priority, delta)), 0);
        QFile file(outFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QString outFile() const { return temp.filePath(QStringLiteral("out")); }

    Launcher launcher;
    // Declared after the launcher because its initializer connects to it.
    EndLog ended{launcher};
    QStringList errors;
    QTemporaryDir temp;
};

TEST_F(LauncherTest, FinishedCarriesTheExitCode)
{
    struct Case {
        const char *script;
        const char *parameters;
        int exitCode;
    };
    // 255 is the largest exit status a process can give. A program that dies of a signal is told
    // as 128 plus the signal's number, as shells do it.
    const Case cases[] = {
        {"exit.sh", "0", 0},
        {"exit.sh", "3", 3},
        {"exit.sh", "255", 255},
        {"crash.sh", "", 128 + SIGSEGV},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.parameters);
        EXPECT_EQ(run(request(script(c.script), c.parameters)), c.exitCode);
    }
    // A crash or a nonzero exit code is a normal end, not an error to report.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LauncherTest, HandlesArePositiveAndUniqueAndEachProgramEndsOnce)
{
    // Started first but ending last, so the log below shows the ends in the order they happen and
    // not in the order of the starts.
    const AppHandle slow = launcher.start(request(script("exit.sh"), "4 1"));
    const AppHandle fast = launcher.start(request(script("exit.sh"), "5"));
    ASSERT_GT(slow, 0);
    ASSERT_GT(fast, 0);
    EXPECT_NE(slow, fast);
    EXPECT_TRUE(launcher.isRunning(slow));

    ASSERT_TRUE(ended.waitForEnds(2));
    QTest::qWait(100); // a second end of either would be told by now
    ASSERT_EQ(ended.ends.size(), 2u);
    EXPECT_EQ(ended.ends[0].app, fast);
    EXPECT_EQ(ended.ends[0].exitCode, 5);
    EXPECT_EQ(ended.ends[1].app, slow);
    EXPECT_EQ(ended.ends[1].exitCode, 4);
    EXPECT_FALSE(launcher.isRunning(slow));
    // Once its end is told, a handle is no longer good for anything: nothing is signalled and the
    // call says so.
    EXPECT_FALSE(launcher.terminate(slow));
}

// True when the process is gone or a zombie nobody has reaped yet.
bool processEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    // The program name stands in parentheses and may itself hold blanks or a closing parenthesis,
    // so the state is looked for after the last one. In "12 (a b) S 1" it is the letter two places
    // after it, S.
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

TEST_F(LauncherTest, TerminateEndsTheProgramAndItsChildren)
{
    QFile::remove(outFile());
    const AppHandle app = launcher.start(request(script("sleep.sh"), quoteArgument(outFile().toStdString())));
    ASSERT_GT(app, 0);
    QFile pidFile(outFile());
    // The file holds the process id of the script's child. Until it has content there is no child
    // whose end could be checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pidFile.size() > 0; }, 5000));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    EXPECT_FALSE(processEnded(child));

    EXPECT_TRUE(launcher.terminate(app));
    ASSERT_TRUE(ended.waitForEnds(1, 5000));
    EXPECT_EQ(ended.ends[0].app, app);
    EXPECT_EQ(ended.ends[0].exitCode, 128 + SIGTERM);
    // Checked separately from the program's own end, since the signal has to reach the whole group
    // and the child may go a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(child); }, 2000));
    EXPECT_FALSE(launcher.terminate(app));
    // 0 is what a failed start returns, and the last handle was never given out; neither may
    // signal any process.
    EXPECT_FALSE(launcher.terminate(0));
    EXPECT_FALSE(launcher.terminate(app + 1000));
}

// A program that ends and leaves a worker running: the worker goes with it,
// killed 2 s later when it ignores SIGTERM.
TEST_F(LauncherTest, WhatAProgramLeavesRunningEndsWithIt)
{
    // The first worker goes on SIGTERM, the second ignores it.
    for (const char *mode : {"", " stubborn"}) {
        SCOPED_TRACE(mode);
        QFile::remove(outFile());
        // The program's exit code is told as it was, whatever becomes of the worker it left.
        EXPECT_EQ(run(request(script("forks.sh"), quoteArgument(outFile().toStdString()) + mode)), 0);
        QFile pidFile(outFile());
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const pid_t worker = pid_t(pidFile.readAll().trimmed().toInt());
        ASSERT_GT(worker, 0);
        // Six seconds leave room for the 2 s before the kill, with time to spare on a busy
        // machine.
        const bool gone = QTest::qWaitFor([&] { return processEnded(worker); }, 6000);
        EXPECT_TRUE(gone) << "the worker outlived its program";
        if (!gone)
            ::kill(worker, SIGKILL);
    }
}

// The program and what it started go with the launcher, and no end is told
// to anyone.
TEST_F(LauncherTest, DestroyingTheLauncherKillsWhatStillRuns)
{
    QFile::remove(outFile());
    // A launcher of its own, as the one of the fixture cannot be destroyed within the test.
    auto own = std::make_unique<Launcher>();
    bool told = false;
    QObject::connect(own.get(), &Launcher::finished, own.get(), [&told] { told = true; });
    ASSERT_GT(own->start(request(script("sleep.sh"), quoteArgument(outFile().toStdString()))), 0);
    QFile pidFile(outFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pidFile.size() > 0; }, 5000));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);

    own.reset();
    // Waits, since a killed process takes a moment to disappear from /proc.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(child); }, 2000));
    EXPECT_FALSE(told);
    EXPECT_TRUE(ended.ends.empty());
}

// The other half of the test below, which runs it in a test process of its
// own: starts a program that writes its process id to $QUENDRIL_ORPHAN_PID
// and then waits to be killed. In any other run it has nothing to do.
TEST(LauncherOrphan, Helper)
{
    const QByteArray pidFile = qgetenv("QUENDRIL_ORPHAN_PID");
    // An unset variable is the normal case in a full test run, and the test then passes without
    // starting anything.
    if (pidFile.isEmpty())
        return;
    Launcher launcher;
    LaunchRequest launch;
    launch.executable = "/bin/sh";
    // The shell writes its own id and then becomes sleep through exec, which keeps the id. So the
    // number in the file is the tool's, with no second process in between.
    launch.arguments = {"-c", "echo $$ > " + pidFile.toStdString() + "; exec sleep 60"};
    ASSERT_GT(launcher.start(launch), 0);
    QTest::qWait(60000); // killed long before
}

// The program killed, with no chance to terminate its tools: they end too.
TEST_F(LauncherTest, AProgramEndsWhenTheLauncherIsKilled)
{
    QFile::remove(outFile());
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENDRIL_ORPHAN_PID"), outFile());
    helper.setProcessEnvironment(environment);
    // Starts this same test program again, limited to the helper test, with the variable set that
    // makes it act.
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LauncherOrphan.Helper")});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QFile pidFile(outFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pidFile.size() > 0; }, 20000));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t tool = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(tool, 0);
    EXPECT_FALSE(processEnded(tool));

    ::kill(pid_t(helper.processId()), SIGKILL);
    // SIGKILL cannot be caught, so no destructor runs in the helper and the launcher there has no
    // chance to stop its tool.
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(tool); }, 10000)) << "the tool outlived the program";
    if (!processEnded(tool))
        ::kill(tool, SIGKILL);
}

TEST_F(LauncherTest, ProgramIgnoringTerminateIsKilled)
{
    QFile::remove(outFile());
    const AppHandle app = launcher.start(request(script("stubborn.sh"), quoteArgument(outFile().toStdString())));
    ASSERT_GT(app, 0);
    // Waits for the script's first output, which shows that it is under way before it is told to
    // end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(outFile()).size() > 0; }, 5000));
    ASSERT_TRUE(launcher.terminate(app));
    // Half a second after SIGTERM the program must still count as running: the end is told when it
    // happens, not when it is asked for. Only the later kill brings it, with 128 + 9 = 137.
    QTest::qWait(500);
    EXPECT_TRUE(ended.ends.empty());
    EXPECT_TRUE(launcher.isRunning(app));
    ASSERT_TRUE(ended.waitForEnds(1, 5000));
    EXPECT_EQ(ended.ends[0].exitCode, 128 + SIGKILL);
}

TEST_F(LauncherTest, FailedStartsAreReportedWithTheErrno)
{
    // Files are created without the right to execute them, so this one exists and still cannot be
    // started.
    const QString plainFile = temp.filePath(QStringLiteral("not executable"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();

    // The code is followed by the system's words for it.
    struct Case {
        std::string executable;
        const char *error;
    };
    // The rows cover a missing path, a bare name that is found nowhere, an empty name, a file that
    // is not executable and a directory. Each failure gives handle 0 and exactly one error line.
    const Case cases[] = {
        {"/nonexistent/tool", "2 (No such file or directory)"},
        {"quendril-no-such-tool", "2 (No such file or directory)"},
        {"", "2 (No such file or directory)"},
        {plainFile.toStdString(), "13 (Permission denied)"},
        {temp.path().toStdString(), "13 (Permission denied)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        errors.clear();
        EXPECT_EQ(launcher.start(request(c.executable, "a b")), 0);
        ASSERT_EQ(errors.size(), 1);
        // Only the end of the line is compared, so text may stand before the message.
        EXPECT_TRUE(
            errors[0].endsWith(QString::fromStdString("Could not start " + c.executable + ". errno = " + c.error)))
            << errors[0].toStdString();
    }
    // Lets the event loop run, so an end wrongly told for a failed start would have arrived before
    // the check.
    QTest::qWait(50);
    EXPECT_TRUE(ended.ends.empty());
}

TEST_F(LauncherTest, HostileFileNamesArriveAsOneUnchangedArgument)
{
    // Holds what a shell would expand, split or run, and what quoting could get wrong, such as a
    // backslash at the end. Unchanged names show that no shell stands between the launcher and the
    // program.
    const std::vector<std::string> names = {
        "plain.wav",
        "with blanks  and  more.wav",
        "it's a \"quoted\" name.wav",
        "$HOME `id` $(id); rm -rf * | cat > x & .wav",
        "back\\slash\\",
        "Motörhead – Ace of Spades ♠.wav",
        "-starts-with-dash",
        "\\\"",
    };
    std::string parameters;
    for (const std::string &name : names)
        parameters += ' ' + quoteArgument(name);
    // An empty quoted word and a run of blanks between words.
    parameters += " \"\"   last";

    const QByteArray written = runAndRead("args.sh", parameters);
    // Each argument the script writes ends with a NUL, so the split leaves one empty piece at the
    // end, which is taken off first.
    QList<QByteArray> arguments = written.split('\0');
    ASSERT_EQ(arguments.takeLast(), QByteArray());
    // Three more than the names: the empty quoted word, "last", and the line about NOWIN32LOG that
    // the script adds. A run of blanks between words adds none.
    ASSERT_EQ(arguments.size(), qsizetype(names.size() + 3));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(arguments[qsizetype(i)].toStdString(), names[i]);
    EXPECT_EQ(arguments[qsizetype(names.size())], QByteArray());
    EXPECT_EQ(arguments[qsizetype(names.size()) + 1], "last");
    EXPECT_EQ(arguments.last(), "NOWIN32LOG=unset");
}

TEST_F(LauncherTest, Win32ProgramGetsTheLogSwitchInItsEnvironment)
{
    QFile::remove(outFile());
    const AppHandle app = launcher.start(win32(request(script("args.sh"), quoteArgument(outFile().toStdString()))));
    ASSERT_GT(app, 0);
    ASSERT_TRUE(ended.waitForEnds(1));
    EXPECT_EQ(ended.ends[0].exitCode, 0);
    QFile file(outFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length is given because the array would otherwise end at the NUL: 19 characters and the
    // NUL make 20. The script got no argument besides its file, so this is all it writes.
    EXPECT_EQ(file.readAll(), QByteArray("NOWIN32LOG=anything\0", 20));
}

// Whether this process may lower its children's nice value below its own.
bool mayRaisePriority(int inherited)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(setpriority(PRIO_PROCESS, 0, inherited - 1) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(LauncherTest, ChildRunsAtTheRequestedPriority)
{
    const int own = getpriority(PRIO_PROCESS, 0);
    // A lower nice value means a higher priority, and going below one's own usually needs a
    // privilege. Without it the program is expected to run at the inherited value, and the start
    // still succeeds.
    const int raised = mayRaisePriority(own) ? own - 1 : own;
    struct Case {
        ToolPriority priority;
        std::int32_t delta;
        int nice;
        const char *ioClass;
    };
    // The delta raises the priority, so it is taken off the nice value: idle starts at 19, and
    // with a delta of 1 it gives 18. Regular starts at the value of the test process itself.
    const Case cases[] = {
        {ToolPriority::idle, 0, 19, "idle"},
        {ToolPriority::idle, 1, 18, "idle"},
        {ToolPriority::regular, 0, own, nullptr},
        {ToolPriority::regular, 1, raised, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.priority == ToolPriority::idle ? "idle" : "regular") + "/" +
                     std::to_string(c.delta));
        // The script prints its nice value on the first line and its I/O class on the second.
        const QList<QByteArray> lines = runAndRead("priority.sh", "", c.priority, c.delta).split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].toInt(), c.nice);
        // For a regular program the class depends on the system it runs on, so the only thing
        // checked is that it is not idle.
        if (c.ioClass)
            EXPECT_EQ(lines[1].trimmed(), c.ioClass);
        else
            EXPECT_NE(lines[1].trimmed(), "idle");
    }
    // The priority must be set in the child alone; set in the launcher's process, it would slow
    // down or speed up the whole program.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
}

TEST_F(LauncherTest, CompletedTitleEndsAWin32Program)
{
    struct Case {
        const char *parameters;
        bool ends;
    };
    // Only a title that begins with "Completed:", in exactly this case, ends the program. The same
    // word further on in the title is taken as progress.
    const Case cases[] = {
        {"\"Completed: done\"", true},
        {"\"Completed: done\" 2", true},
        {"\"Encoding... Completed: 50%\"", false},
        {"\"completed: lower case\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameters);
        ended.ends.clear();
        const AppHandle app = launcher.start(win32(request(script("title.sh"), c.parameters)));
        ASSERT_GT(app, 0);
        // That nothing happens can only be shown by waiting a while. The program still runs then,
        // so it is terminated before the next row starts its own.
        if (c.ends) {
            ASSERT_TRUE(ended.waitForEnds(1, 3000));
            EXPECT_EQ(ended.ends[0].app, app);
        } else {
            QTest::qWait(1200);
            EXPECT_TRUE(ended.ends.empty());
            EXPECT_TRUE(launcher.terminate(app));
            ASSERT_TRUE(ended.waitForEnds(1, 5000));
        }
    }
}

TEST_F(LauncherTest, SessionProgramIsNotWatched)
{
    // The same title that ends a win32os2 program, from a regular one: only the kind differs.
    const AppHandle app = launcher.start(request(script("title.sh"), "\"Completed: done\""));
    ASSERT_GT(app, 0);
    QTest::qWait(1200);
    EXPECT_TRUE(launcher.isRunning(app));
    EXPECT_TRUE(launcher.terminate(app));
    ASSERT_TRUE(ended.waitForEnds(1, 5000));
}

// The text of the Tool output window's tab at index tab, kept or drawn.
QString tabText(const tools::ui::ToolOutputWindow &window, int tab)
{
    // Goes by the session's key, because a tab's index changes when programs start or end and its
    // key does not.
    return window.sessionText(window.keyAt(tab));
}

TEST_F(LauncherTest, AToolOutputTabShowsTheOutputAndClosingItTerminates)
{
    tools::ui::ToolOutputWindow *window = tools::ui::installSessionWindows(launcher);
    ASSERT_NE(window, nullptr);
    const std::string executable = script("output.sh");
    const AppHandle app = launcher.start(request(executable, "one \"two words\""));
    ASSERT_GT(app, 0);

    EXPECT_FALSE(window->isVisible()) << "a program starting opens no window";
    ASSERT_EQ(window->tabBar()->count(), 1);
    // The title is the executable, a blank and the parameters as they were written, quotes
    // included.
    EXPECT_EQ(window->tabBar()->tabText(0).toStdString(), executable + " one \"two words\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabText(*window, 0).endsWith(QLatin1String("last")); }, 5000));
    EXPECT_EQ(tabText(*window, 0), QStringLiteral("first line\nprogress 20%\nlast"));
    // The session keeps the text while the window is hidden; the document is filled only when the
    // window is shown, as the next lines check.
    EXPECT_TRUE(window->output()->document()->isEmpty()) << "nothing drawn while the window is hidden";
    window->show();
    EXPECT_EQ(window->output()->toPlainText(), QStringLiteral("first line\nprogress 20%\nlast"));

    // Emits the signal of the tab's close button. The tab is gone at once, while the program's end
    // arrives later through the launcher.
    emit window->tabBar()->tabCloseRequested(0); // by hand
    EXPECT_EQ(window->tabBar()->count(), 0);
    ASSERT_TRUE(ended.waitForEnds(1, 5000));
    EXPECT_EQ(ended.ends[0].app, app);
    EXPECT_EQ(ended.ends[0].exitCode, 128 + SIGTERM);
    window->hide();
}

// A finished program's tab stays, after the running ones; a win32os2
// program's tab follows its title.
TEST_F(LauncherTest, ToolOutputTabsFollowTheTitleAndFinishedOnesGoLast)
{
    tools::ui::ToolOutputWindow *window = tools::ui::installSessionWindows(launcher);
    const AppHandle first = launcher.start(win32(request(script("title.sh"), "\"Completed: in the title bar\"")));
    ASSERT_GT(first, 0);
    // Title and output are told separately, in either order, so the wait covers both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->tabBar()->tabText(0) == QLatin1String("Completed: in the title bar") &&
                   !tabText(*window, 0).isEmpty();
        },
        3000));
    EXPECT_EQ(tabText(*window, 0), QStringLiteral("starting"));
    ASSERT_TRUE(ended.waitForEnds(1, 3000));
    ASSERT_EQ(window->tabBar()->count(), 1);
    EXPECT_FALSE(window->isRunning(window->keyAt(0)));

    // The running program's tab comes before the finished one, and shows
    // nothing of it.
    const std::string executable = script("output.sh");
    const AppHandle second = launcher.start(request(executable, ""));
    ASSERT_GT(second, 0);
    ASSERT_EQ(window->tabBar()->count(), 2);
    // Without parameters the title still has the blank after the executable.
    EXPECT_EQ(window->tabBar()->tabText(0).toStdString(), executable + " ");
    EXPECT_TRUE(window->isRunning(window->keyAt(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabText(*window, 0).endsWith(QLatin1String("last")); }, 5000));
    EXPECT_EQ(tabText(*window, 0), QStringLiteral("first line\nprogress 20%\nlast"));
    EXPECT_TRUE(launcher.terminate(second));
    ASSERT_TRUE(ended.waitForEnds(2, 5000));
    ASSERT_EQ(window->tabBar()->count(), 2);
    // Finished tabs stand in the order in which their programs ended: the second program was in
    // front while it ran, and now goes behind the first.
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("Completed: in the title bar"));
    EXPECT_EQ(window->tabBar()->tabText(1).toStdString(), executable + " ");
    EXPECT_EQ(window->runningCount(), 0);

    window->beginRun();
    EXPECT_EQ(window->tabBar()->count(), 0) << "a new run starts with its own tabs";
}

// A chatty program's output is drawn in batches, not line by line, and only
// while its tab is shown; a line without end is cut; open lines are replaced
// across batches as within one.
TEST(ToolOutputWindow, DrawsTheShownTabInBatchesAndKeepsTheOthersAsText)
{
    tools::ui::ToolOutputWindow window;
    // Counts the changes of the document, which is how drawing shows from outside.
    int changes = 0;
    QObject::connect(window.output()->document(), &QTextDocument::contentsChange, &window, [&changes] { ++changes; });
    const int shown = window.addSession(QStringLiteral("shown"), [] {});
    const int hidden = window.addSession(QStringLiteral("hidden"), [] {});
    window.show();
    ASSERT_EQ(window.keyAt(window.tabBar()->currentIndex()), shown);
    // Showing the window may have changed the document, so counting starts here.
    changes = 0;
    // The loop does not return to the event loop, so a batch that waits for it cannot be drawn in
    // between. The hidden tab gets just as many lines, to show that they cost no drawing.
    for (int i = 0; i < 300000; ++i) {
        window.addLine(shown, QStringLiteral("line %1").arg(i), false);
        window.addLine(hidden, QStringLiteral("other %1").arg(i), false);
    }
    EXPECT_EQ(changes, 0) << "drawn before the batch was due";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.output()->document()->blockCount() > 1; }, 5000));
    // 300000 lines make at most two changes, where drawing line by line would make one for each.
    EXPECT_LE(changes, 2) << "the hidden tab's lines were drawn too";
    EXPECT_EQ(window.output()->document()->blockCount(), tools::ui::SessionText::kMaxLines);
    EXPECT_EQ(window.output()->document()->lastBlock().text(), QStringLiteral("line 299999"));

    // The other tab's text was kept, and is drawn once it is shown.
    window.tabBar()->setCurrentIndex(1);
    // Checked without any waiting, so changing the tab has to draw the kept text at once.
    EXPECT_EQ(window.output()->document()->blockCount(), tools::ui::SessionText::kMaxLines);
    // Only the last lines are kept. Of 300000 lines numbered from 0 the first one left is 290000,
    // so the limit is 10000 lines.
    EXPECT_EQ(window.output()->document()->firstBlock().text(), QStringLiteral("other 290000"));
    EXPECT_EQ(window.output()->document()->lastBlock().text(), QStringLiteral("other 299999"));

    const int third = window.addSession(QStringLiteral("third"), [] {});
    window.tabBar()->setCurrentIndex(2);
    ASSERT_EQ(window.keyAt(2), third);
    window.addLine(third, QString(200 * 1024, QLatin1Char('x')), false);
    window.addLine(third, QStringLiteral("progress 10%"), true);
    // Puts the open line into the document now. The lines added after it belong to the next batch
    // and have to replace text that is already drawn.
    window.drawPending();
    window.addLine(third, QStringLiteral("progress 90%"), true);
    window.addLine(third, QStringLiteral("done"), false);
    window.drawPending();
    const QTextDocument *document = window.output()->document();
    EXPECT_EQ(document->firstBlock().text().size(), tools::ui::SessionText::kMaxLineLength);
    EXPECT_EQ(document->lastBlock().text(), QStringLiteral("done"));
    // The cut line and "done": neither progress text is left, since each open line gave way to the
    // one after it.
    EXPECT_EQ(document->blockCount(), 2);
    EXPECT_EQ(window.sessionText(third), QString(tools::ui::SessionText::kMaxLineLength, QLatin1Char('x')) +
                                             QStringLiteral("\ndone"));
    window.hide();
}

// Hidden, the window leaves its tab bar alone (each change to it measures
// every tab), and has none until it is first shown; shown, or asked for its
// tabs, it has the tabs the sessions have, in their order, the shown tab kept
// where it still is.
TEST(ToolOutputWindow, HiddenItKeepsTheTabsOrderAndBuildsThemWhenShown)
{
    tools::ui::ToolOutputWindow window;
    // Reads the tab bar directly. Calling tabBar() on the window would bring the bar up to date
    // and hide whether it had been left alone.
    const auto texts = [](const QTabBar *tabs) {
        QStringList shown;
        for (int tab = 0; tab < tabs->count(); ++tab)
            shown << tabs->tabText(tab);
        return shown;
    };
    const int a = window.addSession(QStringLiteral("a"), [] {});
    const int b = window.addSession(QStringLiteral("b"), [] {});
    const int c = window.addSession(QStringLiteral("c"), [] {});
    // b ends before a, so the order becomes c, which still runs, then b, then a.
    window.sessionEnded(b);
    window.setSessionTitle(c, QStringLiteral("c done"));
    window.sessionEnded(a);
    EXPECT_EQ(window.findChild<QWidget *>(), nullptr) << "widgets made before the window is shown";
    // Keys can be asked for by position before there is any tab bar, so the order is held by the
    // window and not by its widgets.
    EXPECT_EQ(window.keyAt(0), c);
    EXPECT_EQ(window.keyAt(2), a);
    EXPECT_TRUE(window.isRunning(window.keyAt(0)));

    window.show();
    auto *bar = window.findChild<QTabBar *>(); // the tab bar itself, not brought up to date
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(texts(bar), (QStringList{QStringLiteral("c done"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(bar->tabToolTip(1), QStringLiteral("b"));
    bar->setCurrentIndex(1); // b shown
    window.addLine(b, QStringLiteral("b's line"), false);
    window.drawPending();
    EXPECT_EQ(window.output()->toPlainText(), QStringLiteral("b's line"));

    // Shown, every change goes straight to the tab bar.
    const int d = window.addSession(QStringLiteral("d"), [] {});
    // A new program goes behind those still running and before the finished ones, so d stands
    // between c and b.
    EXPECT_EQ(texts(bar), (QStringList{QStringLiteral("c done"), QStringLiteral("d"), QStringLiteral("b"),
                                       QStringLiteral("a")}));
    window.hide();
    // c and d end while the window is hidden and move behind a, in this order, but only in the
    // window's own list.
    window.sessionEnded(c);
    window.sessionEnded(d);
    EXPECT_EQ(bar->count(), 4);
    // Asked for, the tabs are brought up to date; b is still the tab shown.
    EXPECT_EQ(texts(window.tabBar()),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c done"), QStringLiteral("d")}));
    // b was at index 2 before and is now at index 0. The choice follows the session, not the
    // position.
    EXPECT_EQ(window.keyAt(bar->currentIndex()), b);
    window.show();
    EXPECT_EQ(window.output()->toPlainText(), QStringLiteral("b's line"));
    // A new run: the finished tabs go.
    window.beginRun();
    // All four programs had ended, so no tab is left.
    EXPECT_EQ(bar->count(), 0);
    EXPECT_EQ(window.sessionCount(), 0);
    window.hide();
}

// A megabyte on one line keeps only its start on the way to the window.
TEST_F(LauncherTest, AnEndlessLineIsCutOnItsWayToTheWindow)
{
    tools::ui::ToolOutputWindow *window = tools::ui::installSessionWindows(launcher);
    // The program text is quoted as a single argument for the shell, which then makes 1048576
    // characters without a line end. The sleep keeps the program running, so its tab and its last
    // line can be looked at before the end.
    const AppHandle app = launcher.start(request(
        "/bin/sh", "-c " + quoteArgument("head -c 1048576 /dev/zero | tr '\\0' x; printf '\\nend\\n'; sleep 30")));
    ASSERT_GT(app, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabText(*window, 0).endsWith(QLatin1String("\nend")); }, 10000));
    // The cut line keeps kMaxLine - 1 characters, and the line after it arrives whole.
    EXPECT_EQ(tabText(*window, 0), QString(LineSplitter::kMaxLine - 1, QLatin1Char('x')) + QStringLiteral("\nend"));
    EXPECT_EQ(launcher.lastOutputLine(app), QStringLiteral("end"));
    launcher.terminate(app);
    ASSERT_TRUE(ended.waitForEnds(1, 5000));
}

TEST(ArgumentSplitter, SplitsAtBlanksAndUnquotes)
{
    struct Case {
        const char *parameters;
        QStringList arguments;
    };
    // Quotes may open in the middle of a word, and a missing end quote runs to the end of the
    // text. A backslash escapes only inside quotes, and only a quote or another backslash, so "\n"
    // stays as two characters. Outside it is an ordinary character: in the row ending in \" it
    // stays, and the quote after it opens an empty quoted part. Only a blank separates, a tab does
    // not.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"-b 128 in.wav", {"-b", "128", "in.wav"}},
        {"  lead   and  trail  ", {"lead", "and", "trail"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y z", {"xa by", "z"}},
        {"\"\"", {""}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"c:\\\\dir\\\\\"", {"c:\\dir\\"}},
        {"\"\\n stays\"", {"\\n stays"}},
        {"out\\side \\\"", {"out\\side", "\\"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"tab\tis not a blank", {"tab\tis", "not", "a", "blank"}},
        {"$HOME;`id`*", {"$HOME;`id`*"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(splitArguments(c.parameters), c.arguments);
    }
}

TEST(ArgumentSplitter, QuotedArgumentComesBackUnchanged)
{
    // The empty argument is the one most easily lost: it has to be quoted so that splitting gives
    // one empty word and not none.
    for (const char *argument : {"", "plain", "a b", "\"", "\\", "\\\"", "end\\", "x \"y\" \\z\\ ", "ü ♠ ;$`"}) {
        SCOPED_TRACE(argument);
        const QStringList split = splitArguments(quoteArgument(argument));
        ASSERT_EQ(split.size(), 1);
        EXPECT_EQ(split[0].toStdString(), argument);
    }
    EXPECT_EQ(quoteArgument("a \"b\" c\\d"), "\"a \\\"b\\\" c\\\\d\"");
}

// Feeds the chunks to one splitter, so what it remembers between them is tested too, and then
// finishes it, which gives out a last line without an end. Each line is copied, as the view it
// comes in need not be valid after the call.
std::vector<std::pair<std::string, bool>>
splitLines(const std::vector<QByteArray> &chunks, LineSplitter::LongLines longLines = LineSplitter::LongLines::inPieces)
{
    LineSplitter splitter(longLines);
    std::vector<std::pair<std::string, bool>> lines;
    const auto sink = [&](QByteArrayView line, bool open) {
        lines.emplace_back(line.toByteArray().toStdString(), open);
    };
    for (const QByteArray &chunk : chunks)
        splitter.feed(chunk, sink);
    splitter.finish(sink);
    return lines;
}

TEST(LineSplitter, SplitsAtNewlineReturnAndBackspaceInAnyChunking)
{
    using Lines = std::vector<std::pair<std::string, bool>>;
    struct Case {
        QByteArray output;
        Lines lines;
    };
    // A bool of true marks an open line, one that the next may replace. A carriage return gives
    // out an open line, and a newline right after it gives the same text once more as closed, so "
    // 20%\r\n" comes twice. Four backspaces in a row end only one line, while each bare newline
    // gives an empty one.
    const Case cases[] = {
        {"one\ntwo\n", {{"one", false}, {"two", false}}},
        {"\n\nx\n", {{"", false}, {"", false}, {"x", false}}},
        {" 10%\r 20%\r\ndone\n", {{" 10%", true}, {" 20%", true}, {" 20%", false}, {"done", false}}},
        {"dos\r\nlines\r\n", {{"dos", true}, {"dos", false}, {"lines", true}, {"lines", false}}},
        {"12\b\b\b\b34\n", {{"12", true}, {"34", false}}},
        {"unfinished", {{"unfinished", false}}},
        {"a\r\r\n", {{"a", true}, {"a", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(splitLines({c.output}), c.lines);
        // Fed one byte at a time, a carriage return and its newline arrive in different calls and
        // must still give the same lines.
        std::vector<QByteArray> bytes;
        for (const char byte : c.output)
            bytes.emplace_back(1, byte);
        EXPECT_EQ(splitLines(bytes), c.lines);
    }
}

TEST(LineSplitter, OverlongLineIsPassedOnInPieces)
{
    // Ten characters over the limit give one piece of kMaxLine and one of 10. The line comes in
    // two chunks and its newline in a third, so the length has to be counted across calls.
    const QByteArray line(LineSplitter::kMaxLine + 10, 'x');
    const auto lines = splitLines({line.first(100), line.sliced(100), "\n"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first.size(), std::size_t(LineSplitter::kMaxLine));
    EXPECT_EQ(lines[1].first.size(), 10u);
}

// A tool's console keeps the start of an endless line, in any chunking,
// and the lines after it whole; open lines are cut alike.
TEST(LineSplitter, OverlongLineKeepsItsStartForAConsole)
{
    constexpr qsizetype kept = LineSplitter::kMaxLine - 1;
    // The part to keep and the part to drop are made of different letters, so one character too
    // many or a piece from further on would show.
    const QByteArray line = QByteArray(kept, 'a') + QByteArray(LineSplitter::kMaxLine * 3, 'b');
    // The second row puts one chunk across the limit and another wholly behind it. The third ends
    // the long line with a carriage return, so it is told as open.
    const std::vector<std::vector<QByteArray>> chunkings = {
        {line + "\nnext\n"},
        {line.first(10), line.sliced(10, kept), line.sliced(10 + kept), "\nnext\n"},
        {line + "\rnext\n"},
    };
    for (std::size_t i = 0; i < chunkings.size(); ++i) {
        SCOPED_TRACE(i);
        const auto lines = splitLines(chunkings[i], LineSplitter::LongLines::keepStart);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].first, std::string(std::size_t(kept), 'a'));
        EXPECT_EQ(lines[0].second, i == 2);
        EXPECT_EQ(lines[1], (std::pair<std::string, bool>{"next", false}));
    }
    // A line of exactly the kept length is whole.
    const auto exact = splitLines({QByteArray(kept, 'c') + "\n"}, LineSplitter::LongLines::keepStart);
    // The cut begins with the first character beyond the kept length, so this line must not lose
    // any or gain a second piece.
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].first.size(), std::size_t(kept));
}

TEST(TerminalTitleFilter, TakesTitlesOutOfTheOutput)
{
    struct Case {
        QByteArray output;
        QByteArray text;
        QByteArray title;
    };
    // Sequences 0 and 2 set the title and may end with a BEL or with an escape and a backslash.
    // Sequence 1 is taken out too but sets no title, and other escapes, such as those for bold,
    // pass unchanged. A new escape inside a title drops that title and is itself kept in the text.
    // A title without an end stays out of the text and changes nothing.
    const Case cases[] = {
        {"a\033]0;Completed: done\007b", "ab", "Completed: done"},
        {"\033]2;second\033\\rest", "rest", "second"},
        {"\033]0;first\007\033]0;last\007", "", "last"},
        {"\033]1;icon only\007x", "x", ""},
        {"\033]0;Wine – ♠\007", "", "Wine – ♠"},
        {"\033[1mbold\033[0m", "\033[1mbold\033[0m", ""},
        {"\033\033]0;t\007", "\033", "t"},
        {"\033]0;aborted\033[0m", "\033[0m", ""},
        {"\033]0;no end yet", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        TerminalTitleFilter whole;
        EXPECT_EQ(whole.filter(c.output), c.text);
        EXPECT_EQ(whole.title(), c.title);
        // True once after a change, and the call resets it, so the second call says false even
        // though the title is still there.
        EXPECT_EQ(whole.takeTitleChanged(), !c.title.isEmpty());
        EXPECT_FALSE(whole.takeTitleChanged());

        // The same bytes one at a time: a sequence begun in one call has to be remembered until
        // its end comes in a later one, and no part of it may slip into the text.
        TerminalTitleFilter bytes;
        QByteArray text;
        for (const char byte : c.output)
            text += bytes.filter(QByteArray(1, byte));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(bytes.title(), c.title);
    }
}

} // namespace
