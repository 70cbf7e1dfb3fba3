// How long the WAV list takes to add, show, save and restore 5,000 files,
// beside the floor of opening and reading as many headers with plain POSIX
// calls.
#include "core/profile.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavFileDialog.h"
#include "wav/ui/wavPage.h"
#include "wav/wavHeader.h"

#include "bench/support/benchTools.h"
#include "bench/support/cdWav.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// File names pad the index to four digits, enough for 0 to 4999; a count above 10,000 would still
// give distinct names, only of uneven length.
constexpr int kFileCount = 5000;

// Answers the page's request for files with a fixed list and no dialog, so adding can be timed
// without anyone at the screen. An empty list serves the page that only restores.
class FixedChoice final : public WavFileChooser {
public:
    explicit FixedChoice(QStringList paths) : paths_(std::move(paths)) {}
    QStringList chooseFiles(QWidget *) override { return paths_; }

private:
    QStringList paths_;
};

// The floor: open, read the 44 header bytes, ask the size, close.
double posixFloor(const QStringList &paths)
{
    // Names are encoded before the clock starts, so the floor holds the system calls and not Qt's
    // string conversion.
    std::vector<std::string> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path).toStdString());
    std::uint64_t total = 0;
    const double ms = millisecondsOf([&] {
        char header[44];
        for (const std::string &name : names) {
            const int fd = ::open(name.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            // Byte 40 is the low byte of the data size, 80 for the 882000 bytes of track 0. Adding
            // it to the total makes use of what was read.
            if (::read(fd, header, sizeof header) == ssize_t(sizeof header))
                total += std::uint8_t(header[40]);
            // Seeking to the end returns the file's size.
            total += std::uint64_t(::lseek(fd, 0, SEEK_END));
            ::close(fd);
        }
    });
    if (total == 0)
        std::printf("(no header read)\n");
    return ms;
}

// The program's header reader alone, for every file.
double headerReader(const QStringList &paths)
{
    std::vector<std::string> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path).toStdString());
    return millisecondsOf([&] {
        for (const std::string &name : names) {
            WavHeader header;
            const int handle = openWavFile(name, header);
            // Only a handle above zero counts as open and is closed; a file that fails still costs
            // its time in the row.
            if (handle > 0)
                closeWavFile(handle);
        }
    });
}

void showPage(PageDialog &page)
{
    page.resize(900, 600);
    page.show();
    // No event loop runs here, so the pending show and paint events are handled now, inside the
    // caller's timing.
    QApplication::processEvents();
}

void printRow(const char *what, double ms, double floorMs)
{
    std::printf("%-38s %9.1f ms   %5.2fx the floor\n", what, ms, ms / floorMs);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed; a platform already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    QStringList paths;
    for (int i = 0; i < kFileCount; ++i) {
        const QString path = dir.filePath(QStringLiteral("track%1.wav").arg(i, 4, 10, QLatin1Char('0')));
        // Real WAV files run to megabytes: a track of a few seconds each.
        const std::uint32_t dataBytes = 176400u * std::uint32_t(5 + i % 20);
        QFile file(path);
        // Only the header is written; resize extends the file with zeros. Track 0 stands for 5
        // seconds, 44 + 882000 bytes, and track 19 for 24.
        if (!file.open(QIODevice::WriteOnly) || file.write(cdWavHeader(dataBytes)) != 44 ||
            !file.resize(44 + qint64(dataBytes))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }

    // Warm the page cache so every run reads the same way.
    posixFloor(paths);
    headerReader(paths);
    const double floorMs = posixFloor(paths);
    std::printf("%d WAV files\n", kFileCount);
    std::printf("%-38s %9.1f ms\n", "floor: POSIX open+read+size+close", floorMs);

    double addMs = 0;
    double saveMs = 0;
    {
        std::unique_ptr<PageDialog> page(createDialog(300));
        auto *wavPage = new wav::WavPage(*page, std::make_unique<FixedChoice>(paths));
        // Loading comes before the clock starts, so the add row covers only choosing, inserting
        // and showing.
        wavPage->load();
        addMs = millisecondsOf([&] {
            wavPage->addFiles();
            showPage(*page);
        });
        saveMs = millisecondsOf([&] { page->page()->save(); });
    }
    double restoreMs = 0;
    {
        // A new dialog, built after the first is destroyed and with nothing to choose, can get its
        // list only from what the save above stored.
        std::unique_ptr<PageDialog> page(createDialog(300));
        new wav::WavPage(*page, std::make_unique<FixedChoice>(QStringList()));
        restoreMs = millisecondsOf([&] {
            page->page()->load();
            showPage(*page);
        });
        page->page()->save();
    }
    // This row is measured here, while its arguments are evaluated, with the files already read
    // several times.
    printRow("openWavFile+closeWavFile alone", headerReader(paths), floorMs);
    printRow("add (read, insert, show)", addMs, floorMs);
    printRow("save to the profile", saveMs, floorMs);
    printRow("restore (read profile, headers, show)", restoreMs, floorMs);
    return 0;
}
