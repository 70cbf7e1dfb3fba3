// Start-up cost of QUENDRIL beside a bare Qt window: wall time from starting
// the process until its main window is shown, and its peak resident memory. Both programs close right after their
// window is first shown. Target: within 1.5x of the bare window in time and memory.
//
//   bench_startup [runs] [path to quendril]
//   bench_startup --bare | --bare-empty   (the baseline windows themselves)

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The baseline: a window with one line of text, so that it pays for the
// font set-up as every window showing text does; "--bare-empty" leaves the
// text out to show what that set-up costs.
int bareWindow(int argc, char **argv, bool withText)
{
    QApplication app(argc, argv);
    QWidget window;
    if (withText) {
        auto *label = new QLabel(QStringLiteral("QUENDRIL"), &window);
        label->move(10, 10);
    }
    window.setWindowTitle(QStringLiteral("QUENDRIL"));
    window.resize(440, 370);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::printf("shown %lld\n", monotonicNanoseconds());
        window.close();
    });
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

    // The child says on its standard output when its window is up.
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    const long long start = monotonicNanoseconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return false;

    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const std::size_t mark = output.rfind("shown ");
    if (mark == std::string::npos)
        return false;
    const long long shown = std::atoll(output.c_str() + mark + 6);
    sample.milliseconds = double(shown - start) / 1e6;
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
    std::printf("%-13s median %8.1f ms   peak RSS %8ld KiB   (%d runs)\n", name, summary.medianMs, summary.peakKiB,
                runs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--bare-empty") == 0)
        return bareWindow(argc, argv, false);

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

    Summary empty{};
    Summary bare{};
    Summary program{};
    // One warm-up start of each fills the file cache for all.
    Sample warm{};
    runOnce({self, "--bare-empty"}, warm);
    runOnce({self, "--bare"}, warm);
    runOnce({quendril}, warm);
    if (!measure("empty window", {self, "--bare-empty"}, runs, empty) ||
        !measure("bare window", {self, "--bare"}, runs, bare) || !measure("quendril", {quendril}, runs, program))
        return 1;

    std::printf("ratio to the bare window    time %.2fx   memory %.2fx   (target 1.50x)\n",
                program.medianMs / bare.medianMs, double(program.peakKiB) / double(bare.peakKiB));
    std::printf("ratio to the empty window   time %.2fx   memory %.2fx\n", program.medianMs / empty.medianMs,
                double(program.peakKiB) / double(empty.peakKiB));

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
