// Short programs through the launcher with the Tool output window as a new
// profile has it (installed, not shown: "Show tool windows" is off), each
// started when a previous one's end is told by the launcher: one at a time
// against a plain posix_spawn + waitpid loop, and several at once (one per
// core) against posix_spawn keeping as many running.
//
//   bench_launch [programs, default 200]

#include "tools/launcher.h"
#include "tools/ui/sessionWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kPrograms = 200;
constexpr int kRounds = 3;
constexpr const char kProgram[] = "/bin/true";

class Chain final {
public:
    // count programs, at most atOnce of them running.
    Chain(Launcher &launcher, int count, int atOnce = 1) : launcher_(launcher), toStart_(count), running_(0)
    {
        atOnce_ = atOnce;
        connection_ = QObject::connect(&launcher_, &Launcher::finished, &launcher_, [this] {
            --running_;
            if (toStart_ > 0)
                start();
            else if (running_ == 0)
                QCoreApplication::quit();
        });
    }
    void startAll()
    {
        for (int i = 0; i < atOnce_ && toStart_ > 0; ++i)
            start();
    }
    ~Chain() { QObject::disconnect(connection_); }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;

    void start()
    {
        LaunchRequest request;
        request.executable = kProgram;
        if (launcher_.start(request) == 0) {
            std::fprintf(stderr, "start failed\n");
            std::exit(1);
        }
        --toStart_;
        ++running_;
    }

private:
    Launcher &launcher_;
    QMetaObject::Connection connection_;
    int toStart_;
    int running_;
    int atOnce_ = 1;
};

double launcherChain(Launcher &launcher, int count, int atOnce = 1)
{
    Chain chain(launcher, count, atOnce);
    QElapsedTimer timer;
    timer.start();
    chain.startAll();
    QCoreApplication::exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

// count programs, at most atOnce running: a new one as soon as one ends.
double spawnLoop(int count, int atOnce = 1)
{
    QElapsedTimer timer;
    timer.start();
    int running = 0;
    for (int i = 0; i < count; ++i) {
        if (running == atOnce) {
            int status = 0;
            waitpid(-1, &status, 0);
            --running;
        }
        char program[] = "/bin/true";
        char *argv[] = {program, nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "posix_spawn failed\n");
            std::exit(1);
        }
        ++running;
    }
    for (; running > 0; --running) {
        int status = 0;
        waitpid(-1, &status, 0);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int programs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kPrograms;
    const int cores = std::max(1, QThread::idealThreadCount());

    // Warm up both: the first window and the first fork pay for loading.
    Launcher launcher;
    tools::ui::installSessionWindows(launcher);
    launcherChain(launcher, 10);
    spawnLoop(10);

    // The machine may be busy: the best of a few alternating rounds of each.
    for (const int atOnce : {1, cores}) {
        double plain = 1e300;
        double launched = 1e300;
        for (int round = 0; round < kRounds; ++round) {
            plain = std::min(plain, spawnLoop(programs, atOnce));
            launched = std::min(launched, launcherChain(launcher, programs, atOnce));
        }
        std::printf("%d programs, %2d at once, best of %d rounds: launcher %.1f ms (%.3f ms each), posix_spawn %.1f ms "
                    "(%.3f ms each)\n",
                    programs, atOnce, kRounds, launched, launched / programs, plain, plain / programs);
        std::printf("  ratio launcher / plain: %.2fx (target <= 2x)\n", launched / plain);
    }
    return 0;
}
