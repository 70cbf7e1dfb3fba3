// Start-up cost of QUENDRIL beside a bare Qt window: wall time from starting
// the process until it has shown its main window and ended, and its peak
// resident memory. Both programs close right after their window is first
// shown. Target: within 1.5x of the bare window in time and memory.
//
//   bench_startup [runs] [path to quendril]
//   bench_startup --bare   (the bare window itself)

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QUENDRIL"));
    window.resize(440, 370);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    QApplication::exec();
    std::fflush(stdout);
    std::_Exit(0);
}

struct Sample {
    double milliseconds;
    long peakKiB;
};

// One start: spawn, wait, and take the child's own resource usage.
bool runOnce(const std::vector<std::string> &command, Sample &sample)
{
    std::vector<char *> args;
    for (const std::string &arg : command)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto end = std::chrono::steady_clock::now();
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    sample.peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Summary {
    double medianMs;
    long peakKiB;
};

bool measure(const char *name, const std::vector<std::string> &command, int runs, Summary &summary)
{
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        Sample sample{};
        if (!runOnce(command, sample)) {
            std::fprintf(stderr, "%s: run %d failed\n", name, i + 1);
            return false;
        }
        times.push_back(sample.milliseconds);
        peak = std::max(peak, sample.peakKiB);
    }
    std::sort(times.begin(), times.end());
    summary = {times[times.size() / 2], peak};
    std::printf("%-12s median %8.1f ms   peak RSS %8ld KiB   (%d runs)\n", name, summary.medianMs, summary.peakKiB,
                runs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string quendril = argc > 2 ? argv[2] : QUENDRIL_BINARY_DIR "/quendril";
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("readlink /proc/self/exe");
        return 1;
    }
    self[length] = '\0';

    // Each program runs in a scratch directory so the profile it writes
    // goes there, and headless unless a platform is asked for.
    char scratch[] = "/tmp/quendril-bench-XXXXXX";
    if (!mkdtemp(scratch) || chdir(scratch) != 0) {
        std::perror("scratch directory");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    setenv("QUENDRIL_EXIT_AFTER_SHOW", "1", 1);

    Summary bare{};
    Summary program{};
    // One warm-up start of each fills the file cache for both.
    Sample warm{};
    runOnce({self, "--bare"}, warm);
    runOnce({quendril}, warm);
    if (!measure("bare window", {self, "--bare"}, runs, bare) || !measure("quendril", {quendril}, runs, program))
        return 1;

    const double timeRatio = program.medianMs / bare.medianMs;
    const double memoryRatio = double(program.peakKiB) / double(bare.peakKiB);
    std::printf("ratio        time %.2fx   memory %.2fx   (target 1.50x)\n", timeRatio, memoryRatio);

    std::string cleanup = std::string("rm -rf '") + scratch + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", scratch);
    return 0;
}
