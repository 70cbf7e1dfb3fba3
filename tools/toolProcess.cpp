#include "tools/toolProcess.h"

#include "core/strings.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWatchInterval = 500; // ms between looks at a Windows program's title
constexpr const char kCompletedTitle[] = "Completed:";

// From <linux/ioprio.h>, which not every header set has.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

// Sets the started program's priority from the request's class and delta; a
// higher delta is a higher priority, so it lowers the nice value.
void setChildPriority(ToolPriority priority, std::int32_t delta)
{
    // Runs in the child between fork and exec: system calls only.
    if (priority == ToolPriority::idle) {
        ::setpriority(PRIO_PROCESS, 0, std::clamp(19 - delta, -20, 19));
        ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
    } else if (delta != 0) {
        errno = 0;
        const int inherited = ::getpriority(PRIO_PROCESS, 0);
        // Raising a priority needs a privilege; without it the nice value
        // stays as inherited.
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, 0, std::clamp(inherited - delta, -20, 19));
    }
}

// The errno behind a start QProcess could not do: it only has the text.
int errnoFromMessage(const QString &message)
{
    for (int error = 1; error < 134; ++error) {
        if (message.endsWith(QString::fromLocal8Bit(std::strerror(error))))
            return error;
    }
    return EIO;
}

// Checks that the executable can be run the way execve would see it, so a
// failure reports the system's error number.
int checkExecutable(const QString &executable, QString &path)
{
    if (executable.isEmpty())
        return ENOENT;
    if (executable.contains(u'/')) {
        path = executable;
    } else {
        // Only the search path is looked in, as a shell would.
        path = QStandardPaths::findExecutable(executable);
        if (path.isEmpty())
            return ENOENT;
    }
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0)
        return errno;
    if (QFileInfo(path).isDir())
        return EACCES;
    return 0;
}

// A line of output as a reader of the error line wants it: without the
// terminal's control sequences (ESC [ ... final byte). An erase sequence
// ("ESC [ K") ends what a program drew on a line; text after it was printed
// over the cleared rest (lame's statistics, then its error on the other
// stream), so the last piece that holds more than blanks is taken.
QByteArray plainLastPiece(QByteArrayView line)
{
    QByteArray piece, last;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
            qsizetype end = i + 2;
            while (end < line.size() && !(line[end] >= '@' && line[end] <= '~'))
                ++end;
            const char final = end < line.size() ? line[end] : '\0';
            if ((final == 'K' || final == 'J') && !piece.trimmed().isEmpty()) {
                last = piece;
                piece.clear();
            }
            i = end;
            continue;
        }
        if (line[i] != '\033')
            piece += line[i];
    }
    return piece.trimmed().isEmpty() ? last.trimmed() : piece.trimmed();
}

// What the child executes, made before the fork: the path and arguments as
// bytes (QProcess would pass them through UTF-8 and lose a byte that is no
// UTF-8) and, when set, the whole environment.
struct ExecImage {
    QByteArray path;
    std::vector<std::string> arguments; // without the program name
    std::vector<std::string> environment;
    std::vector<char *> argv;
    std::vector<char *> envp;

    void seal()
    {
        argv.push_back(path.data());
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    // In the child: only returns when the program cannot be executed; then
    // QProcess's own exec of the same path fails the same way and reports it.
    void exec() const
    {
        if (environment.empty())
            ::execv(argv[0], argv.data());
        else
            ::execve(argv[0], argv.data(), envp.data());
    }
};

} // namespace

ToolProcess::ToolProcess(const LaunchRequest &request, QObject *parent)
    : QObject(parent), request_(request), win32_(request.kind == LaunchKind::win32os2)
{
}

bool ToolProcess::start(int &error)
{
    const LaunchRequest &request = request_;
    const QString executable = QString::fromUtf8(request.executable);
    QString path;
    error = checkExecutable(executable, path);
    if (error != 0)
        return false;

    auto image = std::make_shared<ExecImage>();
    image->path = QFile::encodeName(path);
    image->arguments = request.arguments;
    QStringList arguments;
    for (const std::string &argument : request.arguments)
        arguments.append(QFile::decodeName(QByteArray::fromStdString(argument)));
    process_.setProgram(path);
    process_.setArguments(arguments);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (win32_) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NOWIN32LOG"), QStringLiteral("anything"));
        process_.setProcessEnvironment(environment);
        // The inherited environment as its bytes, the same as QProcess's.
        for (char **entry = environ; *entry; ++entry) {
            if (!std::string_view(*entry).starts_with("NOWIN32LOG="))
                image->environment.emplace_back(*entry);
        }
        image->environment.emplace_back("NOWIN32LOG=anything");
    }
    image->seal();
    const ToolPriority priority = request.priority;
    const std::int32_t delta = request.priorityDelta;
    const pid_t parent = ::getpid();
    process_.setChildProcessModifier([priority, delta, image, parent] {
        // A session of its own: terminating the program reaches the
        // processes it started (a wrapper's Windows or DOS program) as well,
        // and it has no controlling terminal to stop on.
        ::setsid();
        // The program ends with this one, however this one ends: killed, it
        // could not terminate it. A parent already gone before the request
        // took hold is caught by the check after it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        setChildPriority(priority, delta);
        image->exec();
    });

    connect(&process_, &QProcess::readyRead, this, &ToolProcess::readOutput);
    connect(&process_, &QProcess::finished, this, &ToolProcess::processEnded);

    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(-1)) {
        error = errnoFromMessage(process_.errorString());
        return false;
    }
    pid_ = pid_t(process_.processId());

    if (win32_) {
        watch_ = new QTimer(this);
        watch_->setInterval(kWatchInterval);
        connect(watch_, &QTimer::timeout, this, &ToolProcess::watchTitle);
        watch_->start();
    }
    return true;
}

void ToolProcess::readOutput()
{
    const QByteArray chunk = process_.readAll();
    const QByteArray text = title_.filter(chunk);
    if (win32_ && title_.takeTitleChanged())
        emit titleChanged(QString::fromUtf8(title_.title()));
    // Split also without a window: the last line tells why a program
    // failed, and the progress is read from the lines.
    lines_.feed(text, [this](QByteArrayView line, bool open) { takeLine(line, open); });
}

void ToolProcess::takeLine(QByteArrayView line, bool open)
{
    if (const QByteArray plain = plainLastPiece(line); !plain.isEmpty()) {
        const std::string_view bytes(plain.constData(), std::size_t(plain.size()));
        lastLine_ = QString::fromStdString(cutUtf8(bytes, Launcher::kMaxLastLine));
    }
    emit outputLine(QString::fromUtf8(line), open);
    const std::optional<int> percent = progress_.readLine(line);
    if (percent && *percent != lastPercent_) {
        lastPercent_ = *percent;
        emit progress(*percent);
    }
}

void ToolProcess::watchTitle()
{
    if (title_.title().startsWith(kCompletedTitle)) {
        watch_->stop();
        terminate();
    }
}

void ToolProcess::signalGroup(int signal)
{
    // The program leads its own process group; it is not reaped before
    // QProcess reports its end, so the group id cannot have been reused.
    const pid_t pid = pid_t(process_.processId());
    if (pid <= 0)
        return;
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

bool ToolProcess::terminate()
{
    if (!running())
        return false;
    signalGroup(SIGTERM);
    if (!kill_) {
        kill_ = new QTimer(this);
        kill_->setSingleShot(true);
        connect(kill_, &QTimer::timeout, this, [this] {
            if (running())
                signalGroup(SIGKILL);
        });
        kill_->start(kKillDelay);
    }
    return true;
}

void ToolProcess::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (ended_)
        return;
    ended_ = true;
    if (watch_)
        watch_->stop();
    if (kill_)
        kill_->stop();
    readOutput();
    lines_.finish([this](QByteArrayView line, bool open) { takeLine(line, open); });
    emit ended(status == QProcess::CrashExit ? 128 + exitCode : exitCode);
}

ToolProcess::~ToolProcess()
{
    // Only a launcher going away destroys a running program: it is killed,
    // and its end, which QProcess reports while it waits for it, is no one's
    // news any more.
    disconnect(&process_, nullptr, this, nullptr);
    if (running())
        signalGroup(SIGKILL);
}
