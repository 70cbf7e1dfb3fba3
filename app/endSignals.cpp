#include "app/endSignals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler, which can reach nothing else. It is
// set and cleared only while no handler is installed.
std::atomic<int> writeEnd{-1};

void onEndSignal(int signalNumber)
{
    // The first one starts the close; from now on these signals do what
    // they do by default, so a second one ends the process at once.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int other : kEndSignals)
        sigaction(other, &byDefault, nullptr);
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(std::function<void()> close, QObject *parent) : QObject(parent), close_(std::move(close))
{
    // Close-on-exec: the grabbers and encoders get neither end.
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("quendril: signal pipe");
        return;
    }
    readEnd_ = ends[0];
    writeEnd.store(ends[1]);
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kEndSignals)
        sigaddset(&action.sa_mask, signalNumber);
    // A read or write the signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        sigaction(kEndSignals[i], &action, &previous_[i]);
}

EndSignals::~EndSignals()
{
    if (readEnd_ < 0)
        return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        sigaction(kEndSignals[i], &previous_[i], nullptr);
    ::close(writeEnd.exchange(-1));
    ::close(readEnd_);
}

void EndSignals::readPipe()
{
    unsigned char byte = 0;
    while (::read(readEnd_, &byte, 1) == 1) {
        if (received_ == 0)
            received_ = byte;
    }
    // Once: the close may run the event loop while it waits for the
    // programs of a run, and this would come again.
    if (received_ != 0 && close_) {
        const std::function<void()> close = std::move(close_);
        close_ = nullptr;
        close();
    }
}

void EndSignals::endBy(int signalNumber)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signalNumber);
    // Not reached for these signals; should it be, the same code a shell
    // would show.
    std::_Exit(128 + signalNumber);
}
