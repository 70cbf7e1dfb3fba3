#include "tools/launcher.h"

#include "core/report.h"
#include "tools/toolProcess.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>

Launcher::Launcher(QObject *parent) : QObject(parent)
{
}

Launcher::~Launcher()
{
    // What is left of ended programs' groups does not wait out its grace.
    for (const pid_t group : strayGroups_)
        ::kill(-group, SIGKILL);
    // The programs are children of the launcher; they must not call back
    // into a launcher half destroyed.
    const std::map<AppHandle, ToolProcess *> running = std::move(programs_);
    programs_.clear();
    for (const auto &[handle, program] : running)
        delete program;
    views_.clear(); // before the factory that made them
}

AppHandle Launcher::start(const LaunchRequest &request)
{
    const AppHandle handle = ++lastHandle_;
    auto program = std::make_unique<ToolProcess>(request, this);
    int error = 0;
    if (!program->start(error)) {
        showError(QCoreApplication::translate("Launcher", "Could not start %1. errno = %2 (%3)")
                      .arg(report::text(request.executable.c_str()), QString::number(error),
                           report::text(std::strerror(error))));
        return 0;
    }
    ToolProcess *process = program.release(); // a child of the launcher; deleted once it has ended
    programs_.emplace(handle, process);
    if (viewFactory_) {
        const QString title = QString::fromUtf8(request.executable) + u' ' + QString::fromUtf8(request.commandText);
        SessionView *view =
            views_.emplace(handle, viewFactory_->openSession(title, [this, handle] { terminate(handle); }))
                .first->second.get();
        connect(process, &ToolProcess::outputLine, this,
                [view](const QString &line, bool open) { view->addLine(line, open); });
        connect(process, &ToolProcess::titleChanged, this, [view](const QString &set) { view->setSessionTitle(set); });
    }
    connect(process, &ToolProcess::progress, this, [this, handle](int percent) { emit progress(handle, percent); });
    connect(process, &ToolProcess::ended, this, [this, handle, process](int exitCode) {
        // The session's window closes with its program.
        views_.erase(handle);
        endGroup(process->processId());
        programEnded(handle, exitCode, process->lastLine());
        process->deleteLater();
    });
    return handle;
}

// A program that has ended may have left processes of its own behind (an
// encoder that forks its workers): its whole group is asked to end, and
// killed if it has not 2 s later. The group's id stays taken while any of
// them lives; once they are gone it could be given to a new program, so it
// is only killed while no program of this launcher leads a group of that id.
void Launcher::endGroup(pid_t group)
{
    if (group <= 0 || ::kill(-group, SIGTERM) != 0)
        return; // nothing of the group is left
    strayGroups_.insert(group);
    QTimer::singleShot(ToolProcess::kKillDelay, this, [this, group] {
        strayGroups_.erase(group);
        const bool reused = std::any_of(programs_.begin(), programs_.end(),
                                        [group](const auto &entry) { return entry.second->processId() == group; });
        if (!reused)
            ::kill(-group, SIGKILL);
    });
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

QString Launcher::lastOutputLine(AppHandle app) const
{
    if (const auto ended = endedLines_.find(app); ended != endedLines_.end())
        return ended->second;
    const auto found = programs_.find(app);
    return found != programs_.end() ? found->second->lastLine() : QString();
}

void Launcher::programEnded(AppHandle handle, int exitCode, const QString &lastLine)
{
    programs_.erase(handle);
    endedLines_[handle] = lastLine;
    // Told from the event loop, once QProcess is done with the end, so that
    // a receiver may start the next program or end the run at once.
    QMetaObject::invokeMethod(
        this,
        [this, handle, exitCode] {
            emit finished(handle, exitCode);
            endedLines_.erase(handle);
        },
        Qt::QueuedConnection);
}
