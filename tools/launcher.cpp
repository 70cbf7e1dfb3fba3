#include "tools/launcher.h"

#include "core/report.h"
#include "tools/progress.h"
#include "tools/toolOutput.h"

#include <QFileInfo>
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

} // namespace

// One started program, from its start until the launcher has been told of its end.
class LaunchedProgram final : public QObject {
public:
    LaunchedProgram(Launcher &launcher, AppHandle handle, const LaunchRequest &request)
        : QObject(&launcher), launcher_(launcher), handle_(handle), executable_(request.executable.str()),
          win32_(request.kind == LaunchKind::win32os2)
    {
    }
    ~LaunchedProgram() override;
    Q_DISABLE_COPY_MOVE(LaunchedProgram)

    // Starts the process; false with the errno of the failure.
    bool start(const LaunchRequest &request, int &error);

    bool terminate();
    bool running() const { return process_.state() != QProcess::NotRunning && !ended_; }
    void setView(std::unique_ptr<SessionView> view) { view_ = std::move(view); }

private:
    void readOutput();
    void outputLine(QByteArrayView line, bool open);
    void watchTitle();
    void ended(int exitCode, QProcess::ExitStatus status);
    void signalGroup(int signal);

    Launcher &launcher_;
    AppHandle handle_;
    std::string executable_;
    bool win32_;
    bool ended_ = false;
    QProcess process_{this};
    std::unique_ptr<SessionView> view_;
    LineSplitter lines_;
    TerminalTitleFilter title_;
    ProgressReader progress_;
    int lastPercent_ = -1;
    QTimer *watch_ = nullptr;
    QTimer *kill_ = nullptr;
};

bool LaunchedProgram::start(const LaunchRequest &request, int &error)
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

    connect(&process_, &QProcess::readyRead, this, &LaunchedProgram::readOutput);
    connect(&process_, &QProcess::finished, this, &LaunchedProgram::ended);

    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(-1)) {
        error = errnoFromMessage(process_.errorString());
        return false;
    }

    if (win32_) {
        watch_ = new QTimer(this);
        watch_->setInterval(kWatchInterval);
        connect(watch_, &QTimer::timeout, this, &LaunchedProgram::watchTitle);
        watch_->start();
    }
    return true;
}

void LaunchedProgram::readOutput()
{
    const QByteArray chunk = process_.readAll();
    const QByteArray text = title_.filter(chunk);
    if (view_ && win32_ && title_.takeTitleChanged())
        view_->setSessionTitle(QString::fromUtf8(title_.title()));
    // Split also without a view: the progress is read from the lines.
    lines_.feed(text, [this](QByteArrayView line, bool open) { outputLine(line, open); });
}

void LaunchedProgram::outputLine(QByteArrayView line, bool open)
{
    if (view_)
        view_->addLine(QString::fromUtf8(line), open);
    const std::optional<int> percent = progress_.readLine(line);
    if (percent && *percent != lastPercent_) {
        lastPercent_ = *percent;
        emit launcher_.progress(handle_, *percent);
    }
}

void LaunchedProgram::watchTitle()
{
    if (title_.title().startsWith(kCompletedTitle)) {
        watch_->stop();
        terminate();
    }
}

void LaunchedProgram::signalGroup(int signal)
{
    // The program leads its own process group; it is not reaped before
    // QProcess reports its end, so the group id cannot have been reused.
    const pid_t pid = pid_t(process_.processId());
    if (pid <= 0)
        return;
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

bool LaunchedProgram::terminate()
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

void LaunchedProgram::ended(int exitCode, QProcess::ExitStatus status)
{
    if (ended_)
        return;
    ended_ = true;
    if (watch_)
        watch_->stop();
    if (kill_)
        kill_->stop();
    readOutput();
    lines_.finish([this](QByteArrayView line, bool open) { outputLine(line, open); });
    view_.reset();
    launcher_.programEnded(handle_, status == QProcess::CrashExit ? 128 + exitCode : exitCode);
    deleteLater();
}

LaunchedProgram::~LaunchedProgram()
{
    // Only a launcher going away destroys a running program: it is killed,
    // and its end, which QProcess reports while it waits for it, is no one's
    // news any more.
    disconnect(&process_, nullptr, this, nullptr);
    if (running())
        signalGroup(SIGKILL);
}

Launcher::Launcher(QObject *parent) : QObject(parent)
{
}

Launcher::~Launcher()
{
    // The programs are children of the launcher; they must not call back
    // into a launcher half destroyed.
    const std::map<AppHandle, LaunchedProgram *> running = std::move(programs_);
    programs_.clear();
    for (const auto &[handle, program] : running)
        delete program;
}

AppHandle Launcher::start(const LaunchRequest &request)
{
    const AppHandle handle = ++lastHandle_;
    auto program = std::make_unique<LaunchedProgram>(*this, handle, request);
    int error = 0;
    if (!program->start(request, error)) {
        showError("Could not start %s. errno = %d", request.executable.c_str(), error);
        return 0;
    }
    programs_.emplace(handle, program.get());
    if (viewFactory_) {
        const QString title =
            QString::fromUtf8(request.executable.c_str()) + u' ' + QString::fromUtf8(request.parameters.c_str());
        program->setView(viewFactory_->openSession(title, [this, handle] { terminate(handle); }));
    }
    program.release(); // a child of the launcher; deletes itself once it has ended
    return handle;
}

bool Launcher::terminate(AppHandle app)
{
    const auto found = programs_.find(app);
    return found != programs_.end() && found->second->terminate();
}

bool Launcher::isRunning(AppHandle app) const
{
    const auto found = programs_.find(app);
    return found != programs_.end() && found->second->running();
}

void Launcher::setSessionViewFactory(std::unique_ptr<SessionViewFactory> factory)
{
    viewFactory_ = std::move(factory);
}

void Launcher::programEnded(AppHandle handle, int exitCode)
{
    programs_.erase(handle);
    // Told from the event loop, once QProcess is done with the end, so that
    // a receiver may start the next program or end the run at once.
    QMetaObject::invokeMethod(
        this, [this, handle, exitCode] { emit finished(handle, exitCode); }, Qt::QueuedConnection);
}
