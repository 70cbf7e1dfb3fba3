// The conversion run's own overhead: 12 tracks through tool scripts that only
// sleep (grab 0.2 s, encode 0.3 s), through the real main window and
// launcher, with "Encoders at once" set to 1 (super grab off and on) and to N
// (both again). Prints the wall time beside the ideal schedule of each: one
// encoder without super grab n(g + e), with it g + (n - 1) max(g, e) + e; N
// encoders beside the one grabber: each encode starts when its grab has ended
// and an encoder is free (the grabber never waits while N >= e / g).
//
//   bench_pipeline [runs per mode, default 3] [N, default 4]

#include "app/clientWindow.h"
#include "app/conversionControl.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "core/report.h"
#include "ui/dialogs/controls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include "bench/support/benchTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Drives the real window as a user would, but with stub tools in a temporary directory. main
// writes two sleep scripts and a quendril.cfg naming them, creates the ClientWindow, fills its
// controls and track list, then calls convert() and waits in a local event loop until the
// conversion job reports finished. TimedApplication sits in the same event loop and collects the
// launcher's event times in steps, which main clears for each mode. The directories, scripts and
// configuration are put in place before the window is created.
constexpr int kTracks = 12;
constexpr double kGrab = 0.2;
constexpr double kEncode = 0.3;

// Times the steps of the run: the handling of each program's end (the
// launcher's finished, told from the event loop), which includes starting
// the next programs.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    std::vector<double> steps; // ms
    const QObject *launcher = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Queued signal deliveries arrive as MetaCall events, so these two tests pick out the
        // launcher's. While launcher is still null no receiver matches, and every event takes the
        // untimed path.
        if (receiver != launcher || event->type() != QEvent::MetaCall)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        return result;
    }
};

// The ideal end of the run: grabs back to back, each encode as soon as its
// grab has ended and one of the encoders is free; with one encoder and no
// super grab, the next grab waits for the encode.
double idealSchedule(int encoders, bool superGrab)
{
    if (encoders == 1 && !superGrab)
        return kTracks * (kGrab + kEncode);
    if (encoders == 1)
        return kGrab + (kTracks - 1) * std::max(kGrab, kEncode) + kEncode;
    std::vector<double> free(std::size_t(encoders), 0.0);
    double end = 0;
    for (int n = 1; n <= kTracks; ++n) {
        auto soonest = std::min_element(free.begin(), free.end());
        const double start = std::max(n * kGrab, *soonest);
        *soonest = start + kEncode;
        end = std::max(end, *soonest);
    }
    return end;
}

bool writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The scripts are run directly by path, so they need the interpreter line here and the owner's
    // execute bit set below. The file is closed first, since Linux refuses to execute a file that
    // is still open for writing.
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int many = argc > 2 ? std::max(2, std::atoi(argv[2])) : 4;

    QTemporaryDir root;
    if (!root.isValid() || !QDir::setCurrent(root.path()))
        return 1;
    QDir(root.path()).mkpath(QStringLiteral("temp"));
    QDir(root.path()).mkpath(QStringLiteral("mp3"));
    // Called as "grab TRACK DIR/Track" and "encode IN OUT".
    const QString grab = root.filePath(QStringLiteral("grab")), encode = root.filePath(QStringLiteral("encode"));
    if (!writeScript(grab, QStringLiteral("sleep %1 && : >\"$2\"").arg(kGrab)) ||
        // An encoder that leaves its file empty wrote nothing: one byte.
        !writeScript(encode, QStringLiteral("sleep %1 && printf x >\"$2\"").arg(kEncode)))
        return 1;
    QFile cfg(QStringLiteral("quendril.cfg"));
    if (!cfg.open(QIODevice::WriteOnly))
        return 1;
    cfg.write(QStringLiteral("grabberid=sleep\ngrabberexe=%1\ngrabbermangling=Track\ngrabberacceptsoutput=true\n"
                             "grabbernodrive=true\n"
                             "encoderid=sleep\nencoderexe=%2\nencoderacceptsoutput=true\n")
                  .arg(grab, encode)
                  .toUtf8());
    cfg.close();

    ClientWindow client;
    if (!client.create())
        return 1;
    report::attachLines([](const QString &) {},
                        [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    app.launcher = &client.launcher();
    QEventLoop *runLoop = nullptr;
    QObject::connect(&client.conversion().job(), &conversion::ConversionJob::finished, &client, [&runLoop] {
        if (runLoop)
            QTimer::singleShot(0, runLoop, &QEventLoop::quit);
    });

    QWidget *cd = client.pageDialog(CdPage);
    QWidget *mp3 = client.pageDialog(Mp3Page);
    findControl<DropDownList>(cd, 117)->setEntryText(QStringLiteral("sleep"));
    findControl<DropDownList>(mp3, 202)->setEntryText(QStringLiteral("sleep"));
    findControl<QLineEdit>(cd, 120)->setText(root.filePath(QStringLiteral("temp")));
    findControl<QLineEdit>(mp3, 208)->setText(root.filePath(QStringLiteral("mp3")));
    findControl<QCheckBox>(mp3, 205)->setChecked(false);
    std::vector<cd::TrackTableModel::Row> tracks;
    for (int n = 1; n <= kTracks; ++n)
        tracks.push_back({QStringLiteral("%1 Track").arg(n, 2, 10, QLatin1Char('0')),
                          makeAudioTrackRecord(std::uint32_t(n), 0, 1, 176400, 2)});
    client.cdPage()->trackList().model().setRows(std::move(tracks));
    client.cdPage()->trackList().list()->setAllSelected(true);

    auto *encoders = findControl<QSpinBox>(mp3, 213);
    if (!encoders)
        return 1;
    std::printf("pipeline: %d tracks, grab %.1f s, encode %.1f s, median of %d runs\n", kTracks, kGrab, kEncode, runs);
    for (const auto &[atOnce, superGrab] : {std::pair{1, false}, {1, true}, {many, false}, {many, true}}) {
        findControl<QCheckBox>(cd, 118)->setChecked(superGrab);
        encoders->setValue(atOnce);
        if (encoders->value() != atOnce) {
            std::fprintf(stderr, "\"Encoders at once\" does not take %d here\n", atOnce);
            return 1;
        }
        const double ideal = idealSchedule(atOnce, superGrab);
        std::vector<double> times;
        app.steps.clear();
        for (int run = 0; run < runs; ++run) {
            emptyDirectory(root.filePath(QStringLiteral("mp3")));
            QEventLoop loop;
            runLoop = &loop;
            QElapsedTimer timer;
            timer.start();
            client.convert();
            loop.exec();
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
            runLoop = nullptr;
            while (client.conversion().programsRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // The log, cue sheet and playlist beside them are not counted.
            if (QDir(root.filePath(QStringLiteral("mp3"))).entryList({QStringLiteral("*.mp3")}, QDir::Files).size() !=
                kTracks) {
                std::fprintf(stderr, "the run did not make %d MP3 files\n", kTracks);
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        const double wall = times[times.size() / 2];
        std::sort(app.steps.begin(), app.steps.end());
        std::printf("  encoders %d  super grab %-3s  wall %.3f s  ideal %.3f s  ratio %.3fx\n", atOnce,
                    superGrab ? "on" : "off", wall, ideal, wall / ideal);
        std::printf("                  step after a program's end (next start included): median %.2f ms, max %.2f ms\n",
                    app.steps[app.steps.size() / 2], app.steps.back());
    }
    std::fflush(stdout);
    // The page dialogs' window stays valid until here; end without tearing
    // down the launcher's finished programs.
    return 0;
}
