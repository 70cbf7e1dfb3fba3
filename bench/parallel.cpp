// Encoders at once with the settings a new user has (the tool output as it
// shows by default, low priority as stored): WAV files through the real lame
// with the shipped quendril.cfg ("LAME MP3 (CBR)", 128 kb/s), through the real
// main window and launcher, against the same lame commands at the same
// priority (nice 18 and the idle I/O class when low priority is on) from
// `xargs -P` or a shell loop:
//   - 16 files of 60 s with one encoder per core, against xargs -P <cores>;
//   - the same with one encoder, against a shell loop;
//   - 500 files of 1 s with one encoder per core, against xargs -P <cores>:
//     the program's own cost per file (starts, ends, tool output) shows.
// With "ReplayGain tags" (on for a new user) the program also measures each
// WAV's loudness as lame encodes it: the baseline then measures each WAV
// beside its lame with the same meter (bench_parallel --measure FILE, at the
// program's own priority, as the program's measuring thread has it). Each
// mode runs with ReplayGain tags on, and off against lame alone.
// Prints the times, the ratios and the cores used.
//
//   bench_parallel [runs per mode, default 3] [short files, default 500]

#include "app/clientWindow.h"
#include "app/conversionControl.h"
#include "core/report.h"
#include "loudness/loudnessMeter.h"
#include "tools/ui/mp3Page.h"
#include "ui/dialogs/controls.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"
#include "wav/wavInfo.h"
#include "wav/wavTableModel.h"

#include "bench/support/benchTools.h"
#include "bench/support/cdWav.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kLongFiles = 16;
constexpr int kLongSeconds = 60;
// What the program hands lame for these settings (the shipped entry's
// before piece, the names, the bitrate piece, the low quality piece).
constexpr const char *kLameOptions = "--nohist -b 128 -q 7";

// 16-bit stereo 44.1 kHz, a tone with some movement in it.
bool writeWav(const QString &path, int seconds, int seed)
{
    const quint32 dataSize = quint32(seconds) * 176400;
    QByteArray bytes = cdWavHeader(dataSize);
    auto le16 = [&bytes](quint16 v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    bytes.reserve(qsizetype(44 + dataSize));
    const double tone = 220.0 + 20.0 * seed;
    for (quint32 i = 0; i < dataSize / 4; ++i) {
        const double t = double(i) / 44100.0;
        const auto left = quint16(qint16(7000 * std::sin(2 * M_PI * tone * t) * (0.6 + 0.4 * std::sin(t))));
        const auto right = quint16(qint16(5000 * std::sin(2 * M_PI * tone * 1.5 * t)));
        le16(left);
        le16(right);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Seconds of a shell command, run in directory; negative when it failed.
double timeShell(const QString &directory, const QString &command)
{
    QProcess shell;
    shell.setWorkingDirectory(directory);
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments({QStringLiteral("-c"), command});
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start();
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// One set of files: their folder, the list of names the baselines read
// (two lines a file: input and output), the paths.
struct FileSet {
    QString names;
    QStringList inputs;
};

bool makeFiles(const QString &root, const QString &folder, int count, int seconds, const QString &mp3Dir, FileSet &set)
{
    QDir(root).mkpath(folder);
    set.names = root + u'/' + folder + QStringLiteral(".names");
    QFile names(set.names);
    if (!names.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString input = root + u'/' + folder + QStringLiteral("/track %1.wav").arg(i, 3, 10, QLatin1Char('0'));
        if (!writeWav(input, seconds, i % 16))
            return false;
        set.inputs << input;
        names.write(
            (input + u'\n' + mp3Dir + u'/' + QFileInfo(input).completeBaseName() + QStringLiteral(".mp3\n")).toUtf8());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The baseline's loudness measure of one WAV file.
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return loudness::measureWavFile(argv[2]) ? 0 : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int shortCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    const int cores = std::max(1, QThread::idealThreadCount());
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "lame is not installed (scripts/setup installs it)\n");
        return 1;
    }

    QTemporaryDir root;
    if (!root.isValid() || !QDir::setCurrent(root.path()))
        return 1;
    QDir(root.path()).mkpath(QStringLiteral("mp3"));
    const QString mp3Dir = root.filePath(QStringLiteral("mp3"));
    if (!QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"), QStringLiteral("quendril.cfg")))
        return 1;
    FileSet longFiles, shortFiles;
    if (!makeFiles(root.path(), QStringLiteral("long"), kLongFiles, kLongSeconds, mp3Dir, longFiles) ||
        !makeFiles(root.path(), QStringLiteral("short"), shortCount, 1, mp3Dir, shortFiles))
        return 1;

    ClientWindow client;
    if (!client.create())
        return 1;
    client.show(); // the window as a user has it: the tool output opens beside it
    report::attachLines([](const QString &) {},
                        [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    QEventLoop *runLoop = nullptr;
    QObject::connect(&client.conversion().job(), &conversion::ConversionJob::finished, &client, [&runLoop] {
        if (runLoop)
            QTimer::singleShot(0, runLoop, &QEventLoop::quit);
    });
    QWidget *mp3 = client.pageDialog(Mp3Page);
    findControl<DropDownList>(mp3, 202)->setEntryText(QStringLiteral("LAME MP3 (CBR)"));
    findControl<QLineEdit>(mp3, 208)->setText(mp3Dir);
    // Low priority as stored (on for a new profile): the baselines run at
    // the priority the launcher gives the encoder.
    const bool lowPriority = findControl<QCheckBox>(mp3, 205)->isChecked();
    auto *encoders = findControl<QSpinBox>(mp3, 213);
    auto *replayGain = findControl<QCheckBox>(mp3, 219);
    if (!encoders || !replayGain)
        return 1;

    // One run of the program; seconds, negative when it did not make every file.
    const auto programRun = [&](const FileSet &set, int count, bool measure) {
        replayGain->setChecked(measure);
        client.wavPage()->model().removeRows(0, client.wavPage()->model().rowCount());
        client.wavPage()->addPaths(set.inputs);
        encoders->setValue(count);
        emptyDirectory(mp3Dir);
        QEventLoop loop;
        runLoop = &loop;
        QElapsedTimer timer;
        timer.start();
        client.convert();
        loop.exec();
        const double time = double(timer.nsecsElapsed()) / 1e9;
        runLoop = nullptr;
        while (client.conversion().programsRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return QDir(mp3Dir).entryList(QDir::Files).size() == set.inputs.size() ? time : -1.0;
    };
    const auto shellRun = [&](const FileSet &set, const QString &command) {
        emptyDirectory(mp3Dir);
        const double time = timeShell(root.path(), command + QStringLiteral(" <'") + set.names + u'\'');
        return QDir(mp3Dir).entryList(QDir::Files).size() == set.inputs.size() ? time : -1.0;
    };
    // lame at the encoder's priority: idle (nice 18, idle I/O) with low
    // priority, else raised by one where the system allows (nice says so
    // and runs it unchanged where it does not).
    const QString lame =
        (lowPriority ? QStringLiteral("nice -n 18 ionice -c 3 lame %1") : QStringLiteral("nice -n -1 lame %1"))
            .arg(kLameOptions);
    const QString loop =
        QStringLiteral("while read -r in && read -r out; do %1 \"$in\" \"$out\" || exit 1; done").arg(lame);
    const QString xargs = QStringLiteral("xargs -d '\\n' -n 2 -P %1 %2").arg(cores).arg(lame);
    // The same with each WAV measured beside its lame.
    const QString self = QCoreApplication::applicationFilePath();
    const QString measured =
        QStringLiteral("%1 \"$1\" \"$2\" & '%2' --measure \"$1\" || exit 1; wait $! || exit 1").arg(lame, self);
    const QString loopMeasured =
        QStringLiteral("while read -r in && read -r out; do set -- \"$in\" \"$out\"; %1; done").arg(measured);
    const QString xargsMeasured = QStringLiteral("xargs -d '\\n' -n 2 -P %1 sh -c '%2' sh")
                                      .arg(cores)
                                      .arg(QString(measured).replace(u'\'', QStringLiteral("'\\''")));

    std::printf("parallel: lame \"%s\", %d cores, low priority %s, show tool windows %s, median of %d runs\n",
                kLameOptions, cores, lowPriority ? "on" : "off",
                client.mp3Page() && client.mp3Page()->showToolWindows() ? "on" : "off", runs);
    struct Mode {
        const char *name;
        const FileSet *files;
        int encoders;
        bool measure;
        QString baseline;
        const char *baselineName;
        double target;
        std::vector<double> program, base;
    };
    std::vector<Mode> modes;
    modes.push_back({"16 x 60 s, one encoder per core", &longFiles, cores, false, xargs, "xargs -P", 1.1, {}, {}});
    modes.push_back({"  with ReplayGain", &longFiles, cores, true, xargsMeasured, "xargs -P", 1.1, {}, {}});
    modes.push_back({"16 x 60 s, one encoder", &longFiles, 1, false, loop, "shell loop", 1.05, {}, {}});
    modes.push_back({"  with ReplayGain", &longFiles, 1, true, loopMeasured, "shell loop", 1.05, {}, {}});
    modes.push_back(
        {"short files of 1 s, one encoder per core", &shortFiles, cores, false, xargs, "xargs -P", 1.1, {}, {}});
    modes.push_back({"  with ReplayGain", &shortFiles, cores, true, xargsMeasured, "xargs -P", 1.1, {}, {}});
    // Each measured in turn, run after run, so that the machine's state
    // (caches, clock, other load) weighs on each alike; which of a pair goes
    // first changes from run to run: the second of two full loads in a row
    // may find the clock lowered.
    for (int run = 0; run < runs; ++run) {
        for (Mode &mode : modes) {
            const bool programFirst = run % 2 == 0;
            if (programFirst)
                mode.program.push_back(programRun(*mode.files, mode.encoders, mode.measure));
            mode.base.push_back(shellRun(*mode.files, mode.baseline));
            if (!programFirst)
                mode.program.push_back(programRun(*mode.files, mode.encoders, mode.measure));
            if (mode.program.back() < 0 || mode.base.back() < 0) {
                std::fprintf(stderr, "%s: a run did not make its MP3 files\n", mode.name);
                return 1;
            }
        }
    }
    for (const Mode &mode : modes) {
        const double program = median(mode.program), base = median(mode.base);
        std::printf("  %-42s %4lld files  program %.3f s  %s %.3f s  ratio %.3fx (target at most %.2fx)\n", mode.name,
                    (long long)mode.files->inputs.size(), program, mode.baselineName, base, program / base,
                    mode.target);
    }
    std::printf("  speed-up of %d encoders over one: %.2fx\n", cores,
                median(modes[2].program) / median(modes[0].program));
    std::fflush(stdout);
    return 0;
}
