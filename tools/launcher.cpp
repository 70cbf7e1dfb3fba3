#include "tools/launcher.h"

#include "core/messages.h"
#include "core/report.h"
#include "tools/toolOutput.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kWatchInterval = 500; // ms between looks at a Windows program's title
constexpr int kKillDelay = 2000;    // ms from SIGTERM to SIGKILL
constexpr const char kCompletedTitle[] = "Completed:";

// From <linux/ioprio.h>, which not every header set has.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

// One started program, from its start until its end notification is posted.
class Program final : public QObject {
public:
    Program(AppHandle handle, const LaunchRequest &request, bool win32)
        : handle_(handle), executable_(request.executable.str()), notificationWindow_(request.notificationWindow),
          win32_(win32)
    {
    }
    Q_DISABLE_COPY_MOVE(Program)

    // Starts the process; false with the errno of the failure.
    bool start(const LaunchRequest &request, int &error);

    bool terminate();
    bool running() const { return process_.state() != QProcess::NotRunning && !ended_; }
    void setView(std::unique_ptr<SessionView> view) { view_ = std::move(view); }

private:
    void readOutput();
    void watchTitle();
    void ended(int exitCode, QProcess::ExitStatus status);
    void signalGroup(int signal);

    AppHandle handle_;
    std::string executable_;
    QPointer<QObject> notificationWindow_;
    bool win32_;
    bool ended_ = false;
    QProcess process_{this};
    std::unique_ptr<SessionView> view_;
    LineSplitter lines_;
    TerminalTitleFilter title_;
    QTimer *watch_ = nullptr;
    QTimer *kill_ = nullptr;
};

AppHandle lastHandle = 0;
std::map<AppHandle, Program *> programs; // main thread only
std::unique_ptr<SessionViewFactory> viewFactory;

// Sets the started program's priority from the request's class and delta; a
// higher delta is a higher priority, so it lowers the nice value.
void setChildPriority(std::uint32_t priorityClass, std::int32_t delta)
{
    // Runs in the child between fork and exec: system calls only.
    if (priorityClass == PRTYC_IDLETIME) {
        ::setpriority(PRIO_PROCESS, 0, std::clamp(19 - delta, -20, 19));
        ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
    } else if (priorityClass == PRTYC_REGULAR && delta != 0) {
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

bool Program::start(const LaunchRequest &request, int &error)
{
    const QString executable = QString::fromUtf8(request.executable.c_str());
    QString path;
    error = checkExecutable(executable, path);
    if (error != 0)
        return false;

    process_.setProgram(path);
    process_.setArguments(splitArguments(request.parameters.view()));
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (win32_) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NOWIN32LOG"), QStringLiteral("anything"));
        process_.setProcessEnvironment(environment);
    }
    const std::uint32_t priorityClass = request.priorityClass;
    const std::int32_t delta = request.priorityDelta;
    process_.setChildProcessModifier([priorityClass, delta] {
        // A session of its own: terminating the program reaches the
        // processes it started (a wrapper's Windows or DOS program) as well,
        // and it has no controlling terminal to stop on.
        ::setsid();
        setChildPriority(priorityClass, delta);
    });

    connect(&process_, &QProcess::readyRead, this, &Program::readOutput);
    connect(&process_, &QProcess::finished, this, &Program::ended);

    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(-1)) {
        error = errnoFromMessage(process_.errorString());
        return false;
    }

    if (win32_) {
        watch_ = new QTimer(this);
        watch_->setInterval(kWatchInterval);
        connect(watch_, &QTimer::timeout, this, &Program::watchTitle);
        watch_->start();
    }
    return true;
}

void Program::readOutput()
{
    const QByteArray chunk = process_.readAll();
    const QByteArray text = title_.filter(chunk);
    if (!view_)
        return;
    if (win32_ && title_.takeTitleChanged())
        view_->setSessionTitle(QString::fromUtf8(title_.title()));
    lines_.feed(text, [this](QByteArrayView line, bool open) { view_->addLine(QString::fromUtf8(line), open); });
}

void Program::watchTitle()
{
    if (title_.title().startsWith(kCompletedTitle)) {
        watch_->stop();
        terminate();
    }
}

void Program::signalGroup(int signal)
{
    // The program leads its own process group; it is not reaped before
    // QProcess reports its end, so the group id cannot have been reused.
    const pid_t pid = pid_t(process_.processId());
    if (pid <= 0)
        return;
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

bool Program::terminate()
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

void Program::ended(int exitCode, QProcess::ExitStatus status)
{
    if (ended_)
        return;
    ended_ = true;
    if (watch_)
        watch_->stop();
    if (kill_)
        kill_->stop();
    readOutput();
    if (view_) {
        lines_.finish([this](QByteArrayView line, bool open) { view_->addLine(QString::fromUtf8(line), open); });
        view_.reset();
    }
    programs.erase(handle_);
    const int code = status == QProcess::CrashExit ? 128 + exitCode : exitCode;
    postProgramMessage(notificationWindow_.data(), msg::WM_APPTERMINATENOTIFY, handle_, code);
    deleteLater();
}

AppHandle startProgram(const LaunchRequest &request, bool win32)
{
    const AppHandle handle = ++lastHandle;
    auto program = std::make_unique<Program>(handle, request, win32);
    int error = 0;
    if (!program->start(request, error)) {
        showError("Could not start %s. errno = %d", request.executable.c_str(), error);
        return 0;
    }
    programs.emplace(handle, program.get());
    if (viewFactory) {
        const QString title =
            QString::fromUtf8(request.executable.c_str()) + u' ' + QString::fromUtf8(request.parameters.c_str());
        program->setView(viewFactory->openSession(title, [handle] { terminateApp(handle); }));
    }
    program.release(); // deletes itself once its end is posted
    return handle;
}

} // namespace

AppHandle startSessionProgram(const LaunchRequest &request)
{
    return startProgram(request, false);
}

AppHandle startWin32Program(const LaunchRequest &request)
{
    return startProgram(request, true);
}

bool terminateApp(AppHandle app)
{
    const auto found = programs.find(app);
    return found != programs.end() && found->second->terminate();
}

bool isAppRunning(AppHandle app)
{
    const auto found = programs.find(app);
    return found != programs.end() && found->second->running();
}

void setSessionViewFactory(std::unique_ptr<SessionViewFactory> factory)
{
    viewFactory = std::move(factory);
}
