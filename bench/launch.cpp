// A chain of short programs through the launcher, each started when the
// previous one's end is told by the launcher, with session windows, against a
// plain posix_spawn + waitpid loop.

#include "tools/launcher.h"
#include "tools/ui/sessionWindow.h"

#include <QApplication>
#include <QElapsedTimer>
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
    Chain(Launcher &launcher, int count) : launcher_(launcher), remaining_(count)
    {
        connection_ = QObject::connect(&launcher_, &Launcher::finished, &launcher_, [this] {
            if (--remaining_ > 0)
                start();
            else
                QCoreApplication::quit();
        });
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
    }

private:
    Launcher &launcher_;
    QMetaObject::Connection connection_;
    int remaining_;
};

double launcherChain(Launcher &launcher, int count)
{
    Chain chain(launcher, count);
    QElapsedTimer timer;
    timer.start();
    chain.start();
    QCoreApplication::exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double spawnLoop(int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        char program[] = "/bin/true";
        char *argv[] = {program, nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "posix_spawn failed\n");
            std::exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Warm up both: the first window and the first fork pay for loading.
    Launcher launcher;
    tools::ui::installSessionWindows(launcher);
    launcherChain(launcher, 10);
    spawnLoop(10);

    // The machine may be busy: the best of a few alternating rounds of each.
    double plain = 1e300;
    double launched = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        plain = std::min(plain, spawnLoop(kPrograms));
        launched = std::min(launched, launcherChain(launcher, kPrograms));
    }
    std::printf("%d programs, best of %d rounds: launcher chain %.1f ms (%.3f ms each), posix_spawn loop %.1f ms (%.3f "
                "ms each)\n",
                kPrograms, kRounds, launched, launched / kPrograms, plain, plain / kPrograms);
    std::printf("ratio launcher / plain: %.2f (target <= 2)\n", launched / plain);
    return 0;
}
