#pragma once

#include "tools/launcher.h"
#include "tools/progress.h"
#include "tools/toolOutput.h"

#include <sys/types.h>

#include <QObject>
#include <QProcess>
#include <QString>
#include <string>

class QTimer;

// One tool as a process: started from its executable and its argument list
// at its priority, in a session (a process group) of its own with no
// controlling terminal; its console output (both streams) read as lines;
// its end told with its exit code. The Launcher gives each one a handle and
// a session view.
class ToolProcess final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolProcess)

public:
    static constexpr int kKillDelay = 2000; // ms from SIGTERM to SIGKILL

    explicit ToolProcess(const LaunchRequest &request, QObject *parent = nullptr);
    // A process still running is killed with its group, and tells no end.
    ~ToolProcess() override;

    // Starts the process; false with the errno of the failure.
    bool start(int &error);

    // SIGTERM to the process group, SIGKILL if the program has not ended
    // 2 s later. False when it does not run.
    bool terminate();
    bool running() const { return process_.state() != QProcess::NotRunning && !ended_; }
    // The program's process id, which is its process group's: also after its end.
    pid_t processId() const { return pid_; }
    // The last line the program printed that holds more than blanks,
    // without its terminal sequences, cut to Launcher::kMaxLastLine bytes.
    const QString &lastLine() const { return lastLine_; }

signals:
    // A line of its output; an open line (ended by "\r" or "\b") is
    // replaced by the line that follows it.
    void outputLine(const QString &line, bool open);
    // The title a win32os2 program set for its session.
    void titleChanged(const QString &title);
    // How far it has come, 0 to 100, each value once as it prints it.
    void progress(int percent);
    // Its end, once all its output has been told: the exit code, 128 + the
    // signal number for a program a signal ended.
    void ended(int exitCode);

private:
    void readOutput();
    void takeLine(QByteArrayView line, bool open);
    void watchTitle();
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void signalGroup(int signal);

    LaunchRequest request_;
    bool win32_;
    bool ended_ = false;
    pid_t pid_ = 0;
    QProcess process_{this};
    QString lastLine_;
    LineSplitter lines_{LineSplitter::LongLines::keepStart};
    TerminalTitleFilter title_;
    ProgressReader progress_;
    int lastPercent_ = -1;
    QTimer *watch_ = nullptr;
    QTimer *kill_ = nullptr;
};
