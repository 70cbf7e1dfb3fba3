#pragma once

#include "core/strings.h"

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ToolProcess;
class SessionViewFactory;

// Starts the grabbers and encoders as programs of their own and tells of each
// one's end by the launcher's finished signal. Everything here runs on the
// main thread.

// An application handle: positive and unique among the programs one launcher
// started; 0 is "not started". It is not the process id.
using AppHandle = std::intptr_t;

// How much of the machine a program may take: its share as any other
// program's, raised by the request's delta where the system allows, or only
// what is left idle (the lowest CPU and I/O priority).
enum class ToolPriority { regular, idle };

// How a program is started: a native program in a session of its own, or a
// Windows program through the wrapper named as its executable, whose session
// title is watched.
enum class LaunchKind { native, win32os2 };

// A program to start: its executable (a path, or a name looked up in PATH)
// and its arguments as the bytes it is given.
struct LaunchRequest {
    std::string executable;
    std::vector<std::string> arguments;
    // The arguments as the command text they were made from, for the
    // session's title ("executable command text").
    std::string commandText;
    LaunchKind kind = LaunchKind::native;
    ToolPriority priority = ToolPriority::regular;
    std::int32_t priorityDelta = 0; // 0 for a grabber, 1 for an encoder
};

// The parameter string as the program's arguments: split at blanks; double
// quotes group a word and are removed; inside double quotes \" stands for a
// double quote and \\ for a backslash. Nothing else is special.
QStringList splitArguments(std::string_view parameters);
// The same arguments as the bytes the program is given: a file name that is
// no UTF-8 (a byte such as 0xE9 from another system's encoding) reaches the
// program as the system gave it.
std::vector<std::string> splitArgumentBytes(std::string_view parameters);

// One argument quoted for a parameter string: "..." with " and \ escaped as
// \" and \\, so splitArguments gives it back unchanged.
std::string quoteArgument(std::string_view argument);

// What a session looks like on screen. The launcher owns the session and
// destroys it when the program ends; destroying it closes its window.
class SessionView {
public:
    virtual ~SessionView() = default;

    // A line of the program's output; an open line (one ended by a carriage
    // return or backspace) is replaced by the line that follows it.
    virtual void addLine(const QString &line, bool open) = 0;

    // The title the program set for its session (win32os2 programs).
    virtual void setSessionTitle(const QString &title) = 0;
};

// Makes the session views. The launcher starts without one (no windows);
// the application registers the real one at start-up.
class SessionViewFactory {
public:
    virtual ~SessionViewFactory() = default;

    // A view titled title, shown and activated. closedByUser is called when
    // the user closes the window; the launcher then terminates the program.
    virtual std::unique_ptr<SessionView> openSession(const QString &title, std::function<void()> closedByUser) = 0;
};

// The programs the run starts. A native program runs in a session of its
// own; a win32os2 one gets NOWIN32LOG=anything in its environment and its
// session title is watched: once the title begins with "Completed:" the
// program is terminated. Each program's end is told by finished, from the
// event loop, with its exit code (128 + the signal number for a program a
// signal ended). At a program's end what is left of its process group (the
// processes it started and left running) is terminated as well, SIGKILL 2 s
// after SIGTERM. Destroying the launcher kills what still runs.
class Launcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Launcher)

public:
    explicit Launcher(QObject *parent = nullptr);
    ~Launcher() override;

    // Starts the program and returns its handle, or 0 after reporting
    // "Could not start %s. errno = %d (%s)", the system's words last.
    AppHandle start(const LaunchRequest &request);

    // SIGTERM to the program's process group, SIGKILL if it has not ended
    // 2 s later. False when the handle names no running program. finished
    // follows as for any other end.
    bool terminate(AppHandle app);

    // True while the program of the handle runs: until its end is noticed,
    // just before finished is queued.
    bool isRunning(AppHandle app) const;

    // The last line the program printed that holds more than blanks, cut to
    // kMaxLastLine bytes; empty when it printed none. Known from the start
    // until the program's finished has been emitted, so a receiver of
    // finished can tell why a program failed.
    QString lastOutputLine(AppHandle app) const;
    static constexpr std::size_t kMaxLastLine = 255;

    // The factory of session views (nullptr: none, no windows). Sessions
    // already open keep their views.
    void setSessionViewFactory(std::unique_ptr<SessionViewFactory> factory);

signals:
    void finished(AppHandle handle, int exitCode);
    // The program's output told how far it has come: percent from 0 to 100,
    // each value once, rising as the program prints it. A program that
    // prints no progress (ProgressReader) never tells any.
    void progress(AppHandle handle, int percent);

private:
    friend class ToolProcess;
    void programEnded(AppHandle handle, int exitCode, const QString &lastLine);
    void endGroup(pid_t group);

    AppHandle lastHandle_ = 0;
    std::map<AppHandle, ToolProcess *> programs_;             // from the start until the end is noticed
    std::map<AppHandle, std::unique_ptr<SessionView>> views_; // of the programs that have one
    std::map<AppHandle, QString> endedLines_;                 // from the end until finished is emitted
    std::unique_ptr<SessionViewFactory> viewFactory_;
    std::set<pid_t> strayGroups_; // groups of ended programs that were asked to end
};
