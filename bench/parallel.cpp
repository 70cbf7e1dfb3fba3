// Encoders at once: 16 WAV files of 60 s through the real lame with the
// shipped quendril.cfg ("LAME MP3 (CBR)", 128 kb/s), through the real main
// window and launcher: the program's run with one encoder per core against
// `xargs -P <cores> lame` on the same files, and with one encoder against a
// plain shell loop of lame. Prints the times, the ratios and the cores used.
//
//   bench_parallel [runs per mode, default 3]

#include "app/clientWindow.h"
#include "app/conversionControl.h"
#include "core/report.h"
#include "ui/dialogs/controls.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"
#include "wav/wavInfo.h"
#include "wav/wavTableModel.h"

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
#include <functional>
#include <vector>

namespace {

constexpr int kFiles = 16;
constexpr int kSeconds = 60;
// What the program hands lame for these settings (the shipped entry's
// before piece, the names, the bitrate piece, the low quality piece).
constexpr const char *kLameOptions = "--nohist -b 128 -q 7";

// 16-bit stereo 44.1 kHz, a tone with some movement in it.
bool writeWav(const QString &path, int seconds, int seed)
{
    const quint32 dataSize = quint32(seconds) * 176400;
    QByteArray bytes("RIFF");
    auto le32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&bytes](quint16 v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    le32(36 + dataSize);
    bytes.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(2);
    le32(44100);
    le32(176400);
    le16(4);
    le16(16);
    bytes.append("data");
    le32(dataSize);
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

void emptyDirectory(const QString &path)
{
    QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int cores = std::max(1, QThread::idealThreadCount());
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "lame is not installed (scripts/setup installs it)\n");
        return 1;
    }

    QTemporaryDir root;
    if (!root.isValid() || !QDir::setCurrent(root.path()))
        return 1;
    QDir(root.path()).mkpath(QStringLiteral("in"));
    QDir(root.path()).mkpath(QStringLiteral("mp3"));
    const QString mp3Dir = root.filePath(QStringLiteral("mp3"));
    if (!QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"), QStringLiteral("quendril.cfg")))
        return 1;
    QStringList inputs;
    for (int i = 0; i < kFiles; ++i) {
        inputs << root.filePath(QStringLiteral("in/track %1.wav").arg(i, 2, 10, QLatin1Char('0')));
        if (!writeWav(inputs.back(), kSeconds, i))
            return 1;
    }

    ClientWindow client;
    if (!client.create())
        return 1;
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
    findControl<QCheckBox>(mp3, 205)->setChecked(false); // the baselines run at normal priority too
    std::vector<WavInfo> files;
    for (const QString &input : inputs) {
        files.emplace_back();
        files.back().path = QFile::encodeName(input).toStdString();
    }
    client.wavPage()->model().insertFiles(-1, std::move(files));
    auto *encoders = findControl<QSpinBox>(mp3, 213);
    if (!encoders)
        return 1;

    // One run of the program; seconds, negative when it did not make every file.
    const auto programRun = [&](int count) {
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
        return QDir(mp3Dir).entryList(QDir::Files).size() == kFiles ? time : -1.0;
    };
    const auto shellRun = [&](const QString &command) {
        emptyDirectory(mp3Dir);
        const double time = timeShell(root.path(), command);
        return QDir(mp3Dir).entryList(QDir::Files).size() == kFiles ? time : -1.0;
    };
    // The baselines read the input and output names from a list, two lines
    // a file, and call lame at the encoder's priority: the launcher raises it
    // by one where the system allows (nice says so and runs it unchanged where
    // it does not).
    QFile names(root.filePath(QStringLiteral("names")));
    if (!names.open(QIODevice::WriteOnly))
        return 1;
    for (const QString &input : inputs)
        names.write(
            (input + u'\n' + mp3Dir + u'/' + QFileInfo(input).completeBaseName() + QStringLiteral(".mp3\n")).toUtf8());
    names.close();
    const QString lame = QStringLiteral("nice -n -1 lame %1").arg(kLameOptions);
    const QString loop =
        QStringLiteral("while read -r in && read -r out; do %1 \"$in\" \"$out\" || exit 1; done <names").arg(lame);
    const QString xargs = QStringLiteral("xargs -d '\\n' -n 2 -P %1 %2 <names").arg(cores).arg(lame);

    std::printf("parallel: %d WAV files of %d s, lame \"%s\", %d cores, median of %d runs\n", kFiles, kSeconds,
                kLameOptions, cores, runs);
    // The four measured in turn, run after run, so that the machine's state
    // (caches, clock, other load) weighs on each alike.
    std::vector<double> parallelPrograms, parallelBaselines, serialPrograms, serialBaselines;
    for (int run = 0; run < runs; ++run) {
        // Which of a pair goes first changes from run to run: the second
        // of two full loads in a row may find the clock lowered.
        const bool programFirst = run % 2 == 0;
        if (programFirst)
            parallelPrograms.push_back(programRun(cores));
        parallelBaselines.push_back(shellRun(xargs));
        if (!programFirst)
            parallelPrograms.push_back(programRun(cores));
        if (programFirst)
            serialPrograms.push_back(programRun(1));
        serialBaselines.push_back(shellRun(loop));
        if (!programFirst)
            serialPrograms.push_back(programRun(1));
        for (const auto *times : {&parallelPrograms, &parallelBaselines, &serialPrograms, &serialBaselines}) {
            if (times->back() < 0) {
                std::fprintf(stderr, "a run did not make its %d MP3 files\n", kFiles);
                return 1;
            }
        }
    }
    const double parallelProgram = median(parallelPrograms), parallelBaseline = median(parallelBaselines);
    const double serialProgram = median(serialPrograms), serialBaseline = median(serialBaselines);
    std::printf("  %2d encoders   program %.3f s  xargs -P %d %.3f s  ratio %.3fx (target at most 1.1x)\n", cores,
                parallelProgram, cores, parallelBaseline, parallelProgram / parallelBaseline);
    std::printf("   1 encoder    program %.3f s  shell loop %.3f s  ratio %.3fx (target at most 1.05x)\n",
                serialProgram, serialBaseline, serialProgram / serialBaseline);
    std::printf("  speed-up of %d encoders over one: %.2fx\n", cores, serialProgram / parallelProgram);
    std::fflush(stdout);
    return 0;
}
