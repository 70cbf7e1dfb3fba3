// Start-up as a user sees it: wall time from starting the process until the
// first frame of its window is painted and handed to the X server, and peak
// resident memory, against a bare Qt Widgets window timed the same way. The
// program is timed with an empty profile and with 5,000 and 100,000 WAV files
// in its list (the headers are read after the first paint). Runs on Xvfb
// (started through xvfb-run when there is no display) unless QT_QPA_PLATFORM
// names another platform. The starts of all of them take turns, round after
// round. Target: within 1.3x of the bare window, also with 100,000 files.
//
//   bench_startup [runs] [path to quendril] [list sizes, default 0,5000,100000]
//   bench_startup --bare | --bare-empty   (the baseline windows themselves)

#include "core/profile.h"

#include "bench/support/benchTools.h"
#include "bench/support/cdWav.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Tells when the first frame was painted, as the program does under
// QUENDRIL_EXIT_AFTER_PAINT: the first paint event of any widget starts a zero
// timer, which runs once that frame is painted whole and flushed.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget *window) : QObject(window), window_(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, window_, [window = window_] {
            std::printf("painted %lld\n", monotonicNanoseconds());
            window->close();
        });
        return false;
    }

private:
    QWidget *window_;
};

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
    new FirstPaint(&window);
    window.show();
    QApplication::exec();
    std::fflush(stdout);
    std::_Exit(0);
}

// A profile in the scratch folder listing `count` WAV files of one second
// each, made there too.
bool makeProfile(const std::string &folder, int count)
{
    const QString dir = QString::fromStdString(folder);
    if (!QDir().mkpath(dir + QStringLiteral("/wav")))
        return false;
    const QByteArray header = cdWavHeader(176400);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // The header only: the samples are never read at start-up.
        const std::string path = folder + "/wav/track" + std::to_string(i) + ".wav";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, header.constData(), std::size_t(header.size())) != ssize_t(header.size()) ||
            ::close(fd) != 0)
            return false;
        files << QString::fromStdString(path);
    }
    const QString ini = dir + QStringLiteral("/QUENDRIL.INI");
    QFile::remove(ini);
    Profile profile(ini);
    if (count > 0)
        profile.writeList("WAV", "WavList", files);
    return true;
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
    const std::size_t mark = output.rfind("painted ");
    if (mark == std::string::npos) {
        std::fprintf(stderr, "%s: no first paint told (status %d)\n", args[0], status);
        return false;
    }
    const long long shown = std::atoll(output.c_str() + mark + 8);
    sample.milliseconds = double(shown - start) / 1e6;
    sample.peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One kind of start: its command, the folder it runs in (whose QUENDRIL.INI
// is the profile it reads and writes) and what its starts took.
struct Subject {
    std::string name;
    std::vector<std::string> command;
    std::string folder;
    int count = -1; // WAV files in its profile; -1 for a baseline
    std::vector<double> times;
    long peakKiB = 0;
    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

bool runIn(Subject &subject, bool keep)
{
    if (chdir(subject.folder.c_str()) != 0)
        return false;
    Sample sample{};
    if (!runOnce(subject.command, sample)) {
        std::fprintf(stderr, "%s: a start failed\n", subject.name.c_str());
        return false;
    }
    if (keep) {
        subject.times.push_back(sample.milliseconds);
        subject.peakKiB = std::max(subject.peakKiB, sample.peakKiB);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--bare-empty") == 0)
        return bareWindow(argc, argv, false);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("readlink /proc/self/exe");
        return 1;
    }
    self[length] = '\0';

    // On a real X server: xvfb-run starts one for this run.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY")) {
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                                 const_cast<char *>("-screen 0 1280x1024x24"), self};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "xcb", 1);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Absolute: the programs run in a scratch folder.
    const std::string quendril =
        std::filesystem::absolute(argc > 2 ? argv[2] : QUENDRIL_BINARY_DIR "/quendril").string();
    std::vector<int> sizes{0, 5000, 100000};
    if (argc > 3) {
        sizes.clear();
        std::stringstream list(argv[3]);
        for (std::string item; std::getline(list, item, ',');)
            sizes.push_back(std::atoi(item.c_str()));
    }

    // Each program runs in a scratch directory, whose QUENDRIL.INI is the
    // profile it reads and writes.
    char scratch[] = "/tmp/quendril-bench-XXXXXX";
    if (!mkdtemp(scratch) || chdir(scratch) != 0) {
        std::perror("scratch directory");
        return 1;
    }
    setenv("QUENDRIL_EXIT_AFTER_PAINT", "1", 1);
    std::printf("platform %s\n", std::getenv("QT_QPA_PLATFORM"));

    // Every kind of start once to fill the file cache, then round after
    // round one start of each, in an order that turns from round to round:
    // what the machine does meanwhile (a clock lowered, the display server
    // still tidying up after the last client) weighs on all alike.
    std::vector<Subject> subjects;
    subjects.push_back({"empty window", {self, "--bare-empty"}, scratch, -1, {}, 0});
    subjects.push_back({"bare window", {self, "--bare"}, scratch, -1, {}, 0});
    for (const int count : sizes) {
        const std::string folder = std::string(scratch) + "/" + std::to_string(count);
        subjects.push_back({"quendril, " + std::to_string(count) + " WAVs", {quendril}, folder, count, {}, 0});
    }
    // The profiles are made by a child of their own: a child's peak memory
    // counts from what its parent held when it was started.
    const pid_t maker = fork();
    if (maker == 0) {
        for (const Subject &subject : subjects) {
            if (subject.count >= 0 && !makeProfile(subject.folder, subject.count)) {
                std::perror("WAV files");
                _exit(1);
            }
        }
        _exit(0);
    }
    int made = 0;
    if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0)
        return 1;
    for (Subject &subject : subjects) {
        // The first start also stores the window's place: the later ones
        // start as a user's every start after the first does.
        if (!runIn(subject, false))
            return 1;
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            if (!runIn(subjects[(i + std::size_t(run)) % subjects.size()], true))
                return 1;
        }
    }
    const Subject &empty = subjects[0];
    const Subject &bare = subjects[1];
    for (const Subject &subject : subjects) {
        std::printf("%-24s median %8.1f ms   peak RSS %8ld KiB   (%d runs)\n", subject.name.c_str(), subject.median(),
                    subject.peakKiB, runs);
        if (subject.count < 0)
            continue;
        std::printf("  ratio to the bare window    time %.2fx   memory %.2fx   (target 1.30x)\n",
                    subject.median() / bare.median(), double(subject.peakKiB) / double(bare.peakKiB));
        std::printf("  ratio to the empty window   time %.2fx   memory %.2fx\n", subject.median() / empty.median(),
                    double(subject.peakKiB) / double(empty.peakKiB));
    }
    int status = 0;

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return status;
}
