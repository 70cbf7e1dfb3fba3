#include "app/application.h"

#include "app/clientWindow.h"
#include "app/commandLine.h"
#include "app/conversionControl.h"
#include "app/endSignals.h"
#include "app/frameWindow.h"
#include "app/notebook.h"
#include "app/pages.h"
#include "app/translations.h"
#include "app/windowPosition.h"
#include "cd/cdDrives.h"
#include "cd/ui/cdPage.h"
#include "core/profile.h"
#include "core/report.h"
#include "core/version.h"
#include "names/lookupThread.h"
#include "ui/dialogs/dialogUnits.h"
#include "wav/ui/wavPage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fontconfig/fontconfig.h>
#include <optional>
#include <thread>

namespace {

// For bench/startup.cpp (QUENDRIL_EXIT_AFTER_PAINT): the first paint of any
// widget starts a zero timer, which runs once that frame is painted whole and
// handed to the display; it tells when, on the monotonic clock, and closes.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget *window) : QObject(window), window_(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, window_, [window = window_] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("painted %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            window->close();
        });
        return false;
    }

private:
    QWidget *window_;
};

[[noreturn]] void endProcess(int exitCode)
{
    // The worker thread and a running CDDB job are not waited for: the
    // process just ends. Destroying a running QThread would abort instead.
    // A conversion has been stopped and tidied by the window's close.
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

// A profile that cannot be written loses every setting: say so, with the
// file and the system's reason. True when it cannot.
bool reportUnwritableProfile(const QString &profile)
{
    const QString problem = profileWriteProblem(profile);
    if (problem.isEmpty())
        return false;
    showError(QCoreApplication::translate("Application", "The settings cannot be saved in %1: %2.")
                  .arg(QFileInfo(profile).absoluteFilePath(), problem));
    return true;
}

} // namespace

void openCommandLineInputs(ClientWindow &client, const CommandLineInputs &inputs)
{
    // Files given on the command line join the WAV list, which is then shown;
    // an audio CD or disc image named there becomes the drive, the CD page is
    // shown and the disc is read.
    if (!inputs.files.isEmpty()) {
        if (wav::WavPage *wav = client.wavPage()) {
            wav->addPaths(inputs.files);
            client.notebook()->turnToPage(client.pageId(WavPage));
        }
    }
    if (!inputs.drive.isEmpty()) {
        // The disc is named with the CDDB page's settings: every page is
        // there before it is read.
        client.pageDialog(AboutPage);
        if (cd::CdPage *cd = client.cdPage()) {
            cd->setDrive(inputs.drive);
            client.notebook()->turnToPage(client.pageId(CdPage));
            QTimer::singleShot(0, cd, &cd::CdPage::refresh);
        }
    }
}

int runQuendril(int argc, char **argv)
{
    // While the connection to the display is made: the drives, the font
    // configuration and the list of fonts (which the first text measured
    // would wait for), and a long profile (where it is depends on
    // --no-local-files).
    prefetchCdDrives();
    std::thread([] { FcInit(); }).detach();
    // The profile read ahead is where the command line says as it stands;
    // once Qt has taken its own options from it, the choice is made again
    // below, and a profile read ahead elsewhere is just not taken.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        setLocalFilesUsed(localFilesRequested(arguments));
        prefetchProfile(profilePath());
    }
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    if (const auto exitCode = checkCommandLine(QApplication::arguments()))
        endProcess(*exitCode);
    QApplication::setApplicationName(QStringLiteral("QUENDRIL"));
    QApplication::setApplicationVersion(QString::fromLatin1(version::kProgram));
    // Before the tool file and the profile are looked for.
    setLocalFilesUsed(localFilesRequested(QApplication::arguments()));
    const QString profile = profilePath();
    // The texts in the user's language when a catalogue for it is installed.
    installTranslations();
    // The desktop entry the window belongs to, for its icon and name in the
    // task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quendril.Quendril"));
    // Only closing the main window ends the program, not the last session
    // window or dialog that happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    // Dialogs opened later use the main window's font as well.
    QApplication::setFont(dialogFont());
    // The worker serves the CD and CDDB pages; without its thread Refresh
    // and Update just have no effect.
    auto *worker = new LookupThread(traceRequested(QApplication::arguments()));
    worker->start();
    auto *frame = new FrameWindow;
    // A first start sizes the window to every page's wish; later starts
    // take the size stored and paint the CD page before the others are built.
    const std::optional<StoredWindowPosition> stored = readWindowPosition(profile);
    const ClientWindow::PagesBuilt built =
        stored ? ClientWindow::PagesBuilt::OthersAfterFirstPaint : ClientWindow::PagesBuilt::AllAtOnce;
    if (!frame->client()->create(*worker, built))
        endProcess(1);
    openCommandLineInputs(*frame->client(), inputsOf(QApplication::arguments()));
    QObject::connect(frame->client(), &ClientWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A kill, Ctrl+C or the session's end closes the window first.
    const EndSignals endSignals([frame] { frame->close(); });

    if (stored)
        placeWindow(frame, *stored);
    else
        placeWindowByDefault(frame);
    reportUnwritableProfile(profile);

    // For the README (scripts/screenshots): a picture of the window at each
    // page, then close.
    if (const QString folder = qEnvironmentVariable("QUENDRIL_SCREENSHOTS"); !folder.isEmpty()) {
        QTimer::singleShot(200, frame, [frame, folder] {
            static constexpr const char *kNames[] = {"cd", "cddb", "wav", "mp3", "about"};
            for (std::size_t row = 0; row < kPageCount; ++row) {
                frame->client()->notebook()->turnToPage(frame->client()->pageId(PageRow(row)));
                QApplication::processEvents();
                const QString file = QStringLiteral("%1/%2.png").arg(folder, QString::fromLatin1(kNames[row]));
                if (!frame->grab().save(file))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            }
            // With QUENDRIL_SCREENSHOT_RUN, a run of the WAV list as well,
            // pictured a second in.
            if (!qEnvironmentVariableIsSet("QUENDRIL_SCREENSHOT_RUN")) {
                frame->close();
                return;
            }
            frame->client()->notebook()->turnToPage(frame->client()->pageId(WavPage));
            frame->client()->convert();
            QTimer::singleShot(1000, frame, [frame, folder] {
                const QString file = folder + QStringLiteral("/run.png");
                if (!frame->grab().save(file))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                frame->client()->stop();
                QTimer::singleShot(500, frame, [frame] { frame->close(); });
            });
        });
    }

    // For start-up measurements (bench/startup.cpp): tell when the window is
    // up, on the monotonic clock, and close it. QUENDRIL_TELL_SHOWN: tell it
    // and go on (for tests that act on the running program from outside).
    const bool exitAfterShow = qEnvironmentVariableIsSet("QUENDRIL_EXIT_AFTER_SHOW");
    if (exitAfterShow || qEnvironmentVariableIsSet("QUENDRIL_TELL_SHOWN")) {
        QTimer::singleShot(0, frame, [frame, exitAfterShow] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("shown %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            if (exitAfterShow)
                frame->close();
        });
    }

    if (qEnvironmentVariableIsSet("QUENDRIL_EXIT_AFTER_PAINT"))
        new FirstPaint(frame);

    QApplication::exec();
    // However the loop ended, no grabber or encoder outlives the process
    // with a file half made (the window's close has done this already).
    frame->client()->conversion().endForClose();
    saveWindowPosition(frame, profile);
    // The window's lines are gone: the report goes to standard error.
    report::detachLines();
    const bool unsaved = reportUnwritableProfile(profile);
    // Ended by a signal: the end its sender expects (a shell shows 130
    // after Ctrl+C), after the same orderly close.
    if (endSignals.received() != 0)
        EndSignals::endBy(endSignals.received());
    endProcess(unsaved ? 2 : 0);
}
