#include "app/application.h"

#include "app/clientWindow.h"
#include "app/commandLine.h"
#include "app/frameWindow.h"
#include "app/pages.h"
#include "app/windowPosition.h"
#include "cddb/worker.h"
#include "core/profile.h"
#include "core/version.h"
#include "resources/dialogUnits.h"
#include "tools/ui/sessionWindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

[[noreturn]] void endProcess(int exitCode)
{
    // Neither the worker thread nor a running job is waited for: the process
    // just ends. Destroying a running QThread would abort instead.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

// Qt gives up with a fatal message when it cannot reach the windowing system;
// that is the program's exit code 1, not an abort.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        endProcess(1);
}

} // namespace

int runQuendril(int argc, char **argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    if (const auto exitCode = checkCommandLine(QApplication::arguments()))
        endProcess(*exitCode);
    QApplication::setApplicationName(QStringLiteral("QUENDRIL"));
    QApplication::setApplicationVersion(QString::fromLatin1(version::kProgram));
    // Only closing the main window ends the program, not the last session
    // window or dialog that happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    // Dialogs opened later use the main window's font as well.
    QApplication::setFont(dialogFont());
    // The worker serves the CD and CDDB pages; without its thread Refresh
    // and Update just have no effect.
    auto *worker = new Worker(traceRequested(QApplication::arguments()));
    worker->start();
    auto *frame = new FrameWindow;
    // Every grabber and encoder gets its console window.
    tools::ui::installSessionWindows(frame->client()->launcher());
    if (!frame->client()->create(pageFactory(*worker, frame->client()->toolLists())))
        endProcess(1);
    QObject::connect(frame->client(), &ClientWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    const QString profile = QString::fromLatin1(kProfileName);
    if (!restoreWindowPosition(frame, profile))
        placeWindowByDefault(frame);

    // For start-up measurements (bench/startup.cpp): tell when the window is
    // up, on the monotonic clock, and close it.
    if (qEnvironmentVariableIsSet("QUENDRIL_EXIT_AFTER_SHOW")) {
        QTimer::singleShot(0, frame, [frame] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("shown %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            frame->close();
        });
    }

    QApplication::exec();
    saveWindowPosition(frame, profile);
    endProcess(0);
}
