// How the window answers during a run: 2,000 WAV files of one second through
// the real lame with one encoder per core and the settings a new profile has,
// while a probe thread asks the main thread, every 20 ms, for a posted event
// (the time until it is delivered) and every 100 ms for a tab switch (posted,
// then the page turned and the window painted: the time from the post to the
// painted window). Baseline: the same probes on the same idle window while
// `xargs -P <cores>` runs the same lame commands at the same priority, so the
// machine carries the same load and only the program's own main-thread work
// differs. Target: a tab switch within 2x of the baseline.
//
//   bench_responsiveness [files, default 2000] [runs, default 1]

#include "app/clientWindow.h"
#include "app/conversionControl.h"
#include "app/notebook.h"
#include "core/report.h"
#include "tools/ui/mp3Page.h"
#include "ui/dialogs/controls.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

#include "bench/support/benchTools.h"
#include "bench/support/cdWav.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kLameOptions = "--nohist -b 128 -q 7";
constexpr int kPostEveryMs = 20;
// Counted in posts, so the tab-switch interval follows from kPostEveryMs: 5 x 20 ms is one switch
// about every 100 ms, with four plain posts in between.
constexpr int kSwitchEvery = 5; // of the posts, every fifth a tab switch

// One second of 16-bit stereo 44.1 kHz: a tone.
QByteArray oneSecondWav()
{
    // 44100 frames of two 16-bit channels, 4 bytes a frame; the loop below divides by 4 to get the
    // frames back.
    const quint32 dataSize = 176400;
    QByteArray bytes = cdWavHeader(dataSize);
    auto le16 = [&bytes](quint16 v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    for (quint32 i = 0; i < dataSize / 4; ++i) {
        // A sawtooth of 440 Hz from -4000 to 3999. The sum is unsigned: at i = 0 it wraps below
        // zero and the cast to qint16 brings back -4000; at i = 1 it is 79 - 4000 = -3921. The
        // largest product, 44099 * 8000, still fits 32 bits.
        const auto v = quint16(qint16(((i * 440) % 44100) * 8000 / 44100 - 4000));
        le16(v);
        le16(v);
    }
    return bytes;
}

// A probe posted by the probe thread; delivered on the main thread.
class Probe final : public QEvent {
public:
    static QEvent::Type kind()
    {
        // Registered once, on the first call, from whichever thread makes it: the probe thread
        // building a Probe or the main thread comparing types. Initialisation of a local static is
        // thread-safe, so both see the same number.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    Probe(long long postedAt, bool isTabSwitch) : QEvent(kind()), posted(postedAt), tabSwitch(isTabSwitch) {}
    long long posted;
    bool tabSwitch;
};

// Lives on the main thread, where Qt delivers what the probe thread posts to it. The sample
// vectors and the flag are therefore touched by the main thread alone and need no lock.
class ProbeTarget final : public QObject {
public:
    explicit ProbeTarget(ClientWindow &client) : client_(client) {}
    std::vector<double> posts, switches; // ms
    // While false, probes are still handled and tabs still turn, but no time is stored.
    bool recording = false;

    bool event(QEvent *event) override
    {
        if (event->type() != Probe::kind())
            return QObject::event(event);
        const auto *probe = static_cast<Probe *>(event);
        // Time spent in the queue only: the clock was read just before posting and is read again
        // here, before any other work.
        if (!probe->tabSwitch) {
            if (recording)
                posts.push_back(double(monotonicNanoseconds() - probe->posted) / 1e6);
            return true;
        }
        // A click on a tab: the page turns and the window is painted.
        page_ = page_ == WavPage ? Mp3Page : WavPage;
        // The page alternates, so each probe asks for a page other than the one before; the first
        // goes from WavPage to Mp3Page.
        client_.notebook()->turnToPage(client_.pageId(page_));
        // repaint() paints before it returns, where update() would only queue the painting and
        // leave it out of the time taken below.
        client_.window()->repaint();
        if (recording)
            switches.push_back(double(monotonicNanoseconds() - probe->posted) / 1e6);
        return true;
    }

private:
    ClientWindow &client_;
    PageRow page_ = WavPage;
};

// Posts probes until stopped.
class ProbeThread {
public:
    // The thread starts inside this initialiser and reads stop_ at once, so stop_ has to stay
    // declared before thread_. The target must outlive this object.
    explicit ProbeThread(ProbeTarget &target)
        : thread_([this, &target] {
              for (int n = 1; !stop_; ++n) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(kPostEveryMs));
                  // Qt owns and deletes the event once posted. The thread doesn't wait for
                  // delivery, so a blocked main thread collects probes: five posted 20 ms apart at
                  // the start of a 100 ms block wait about 100, 80, 60, 40 and 20 ms.
                  QCoreApplication::postEvent(&target, new Probe(monotonicNanoseconds(), n % kSwitchEvery == 0));
              }
          })
    {
    }
    // The join takes up to one sleep, and one last probe may be posted after stop_ is set.
    // Destroying a thread that is still joinable would end the program.
    ~ProbeThread()
    {
        stop_ = true;
        thread_.join();
    }
    // The thread's lambda holds this, so a copy could not take it over.
    ProbeThread(const ProbeThread &) = delete;
    ProbeThread &operator=(const ProbeThread &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed; a
    // value set by the user stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int cores = std::max(1, QThread::idealThreadCount());
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "lame is not installed (scripts/setup installs it)\n");
        return 1;
    }

    QTemporaryDir root;
    // The relative copy of quendril.cfg below lands in this folder, which is removed with root at
    // the end.
    if (!root.isValid() || !QDir::setCurrent(root.path()))
        return 1;
    QDir(root.path()).mkpath(QStringLiteral("in"));
    QDir(root.path()).mkpath(QStringLiteral("mp3"));
    const QString mp3Dir = root.filePath(QStringLiteral("mp3"));
    if (!QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"), QStringLiteral("quendril.cfg")))
        return 1;
    // One file under many names: the list takes each name once.
    const QString first = root.filePath(QStringLiteral("in/track 0000.wav"));
    {
        // The inner block closes the file, so its bytes are written out before links to it are
        // made and read.
        QFile file(first);
        const QByteArray bytes = oneSecondWav();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    QStringList inputs{first};
    QFile names(root.filePath(QStringLiteral("names")));
    if (!names.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < count; ++i) {
        const QString input = root.filePath(QStringLiteral("in/track %1.wav").arg(i, 4, 10, QLatin1Char('0')));
        if (i > 0) {
            // Hard links: 2,000 inputs take the disk space of one. Index 0 is skipped because it
            // is the first file itself.
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(input).constData()) != 0)
                return 1;
            inputs << input;
        }
        // Two lines a file, such as ".../in/track 0007.wav" and ".../mp3/track 0007.mp3", which
        // xargs -n 2 takes as one lame command's input and output.
        names.write(
            (input + u'\n' + mp3Dir + u'/' + QFileInfo(input).completeBaseName() + QStringLiteral(".mp3\n")).toUtf8());
    }
    // Flushes the list, which the shell reads later through its own handle.
    names.close();

    ClientWindow client;
    if (!client.create())
        return 1;
    // A hidden window would not be painted by repaint(), and the tab switches would cost too
    // little.
    client.window()->show();
    report::attachLines([](const QString &) {},
                        [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    QEventLoop *runLoop = nullptr;
    QObject::connect(&client.conversion().job(), &conversion::ConversionJob::finished, &client, [&runLoop] {
        // The quit goes through a zero timer because finished may come while convert() is still
        // running, before exec(); a direct quit would then be lost. runLoop is null outside a run,
        // and the handler does nothing.
        if (runLoop)
            QTimer::singleShot(0, runLoop, &QEventLoop::quit);
    });
    QWidget *mp3 = client.pageDialog(Mp3Page);
    findControl<DropDownList>(mp3, 202)->setEntryText(QStringLiteral("LAME MP3 (CBR)"));
    findControl<QLineEdit>(mp3, 208)->setText(mp3Dir);
    findControl<QSpinBox>(mp3, 213)->setValue(cores);
    // Read, not set: the baseline's nice and ionice below follow what the profile has.
    const bool lowPriority = findControl<QCheckBox>(mp3, 205)->isChecked();
    client.wavPage()->addPaths(inputs);

    const QString lame =
        (lowPriority ? QStringLiteral("nice -n 18 ionice -c 3 lame %1") : QStringLiteral("nice -n -1 lame %1"))
            .arg(kLameOptions);
    // The names contain spaces, so xargs must split at line ends only. "names" is found through
    // the shell's working directory, root.
    const QString xargs = QStringLiteral("xargs -d '\\n' -n 2 -P %1 %2 <names").arg(cores).arg(lame);

    ProbeTarget target(client);
    std::vector<double> runPosts, runSwitches, basePosts, baseSwitches;
    double runSeconds = 0, baseSeconds = 0;
    for (int run = 0; run < runs; ++run) {
        // The program's run.
        {
            // Emptied before each half, so that the count afterwards shows what this half made.
            emptyDirectory(mp3Dir);
            target.posts.clear();
            target.switches.clear();
            QEventLoop loop;
            runLoop = &loop;
            QElapsedTimer timer;
            timer.start();
            // Declared after the loop and the timer, so it is destroyed first and the thread is
            // joined on the early return too.
            const ProbeThread probes(target);
            target.recording = true;
            client.convert();
            loop.exec();
            target.recording = false;
            runSeconds += double(timer.nsecsElapsed()) / 1e9;
            runLoop = nullptr;
            // Waits until no program is left before the files are counted and xargs starts;
            // otherwise the two loads could overlap. This time is in neither the wall time nor the
            // samples.
            while (client.conversion().programsRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (QDir(mp3Dir).entryList(QDir::Files).size() != count) {
                std::fprintf(stderr, "the run did not make its %d MP3 files\n", count);
                return 1;
            }
            runPosts.insert(runPosts.end(), target.posts.begin(), target.posts.end());
            runSwitches.insert(runSwitches.end(), target.switches.begin(), target.switches.end());
        }
        // The same load from xargs, the window idle.
        {
            emptyDirectory(mp3Dir);
            target.posts.clear();
            target.switches.clear();
            QProcess shell;
            shell.setWorkingDirectory(root.path());
            shell.setProgram(QStringLiteral("/bin/sh"));
            shell.setArguments({QStringLiteral("-c"), xargs});
            // Without these, QProcess would read the encoders' output on the main thread and add
            // work to the baseline.
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.setStandardErrorFile(QProcess::nullDevice());
            QEventLoop loop;
            // An event loop rather than waitForFinished(), which would block the main thread and
            // keep the probes from being delivered.
            QObject::connect(&shell, &QProcess::finished, &loop, &QEventLoop::quit);
            QElapsedTimer timer;
            timer.start();
            const ProbeThread probes(target);
            target.recording = true;
            shell.start();
            loop.exec();
            target.recording = false;
            baseSeconds += double(timer.nsecsElapsed()) / 1e9;
            if (shell.exitCode() != 0 || QDir(mp3Dir).entryList(QDir::Files).size() != count) {
                std::fprintf(stderr, "xargs did not make its %d MP3 files\n", count);
                return 1;
            }
            // Samples of all runs are pooled, so the percentiles below are taken over single
            // probes, not over runs.
            basePosts.insert(basePosts.end(), target.posts.begin(), target.posts.end());
            baseSwitches.insert(baseSwitches.end(), target.switches.begin(), target.switches.end());
        }
    }

    std::printf("responsiveness: %d WAV files of 1 s, %d encoders, low priority %s, %d run(s)\n", count, cores,
                lowPriority ? "on" : "off", runs);
    std::printf("  wall: program %.2f s, xargs -P %d %.2f s, ratio %.3fx\n", runSeconds / runs, cores,
                baseSeconds / runs, runSeconds / baseSeconds);
    // Compares percentile with percentile: medians of 12 ms and 8 ms give 1.50x. A baseline of
    // zero prints 0.00x instead of dividing by it.
    const auto row = [](const char *name, const std::vector<double> &program, const std::vector<double> &base,
                        const char *goal) {
        const double pm = percentile(program, 0.5), bm = percentile(base, 0.5);
        const double p95 = percentile(program, 0.95), b95 = percentile(base, 0.95);
        std::printf("  %-12s during the run: median %7.2f ms  95%% %7.2f ms  max %7.2f ms  (%zu)\n", name, pm, p95,
                    percentile(program, 1.0), program.size());
        std::printf("  %-12s under xargs:    median %7.2f ms  95%% %7.2f ms  max %7.2f ms  (%zu)\n", name, bm, b95,
                    percentile(base, 1.0), base.size());
        std::printf("  %-12s ratio: median %.2fx  95%% %.2fx%s\n", name, bm > 0 ? pm / bm : 0.0,
                    b95 > 0 ? p95 / b95 : 0.0, goal);
    };
    row("posted event", runPosts, basePosts, "");
    row("tab switch", runSwitches, baseSwitches, "  (target at most 2x)");
    std::fflush(stdout);
    return 0;
}
