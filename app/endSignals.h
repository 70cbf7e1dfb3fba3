#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the end of the
// session) close the program as closing its main window does, instead of
// ending it with a file half made and the settings unsaved. The handler only
// writes the signal's number into a pipe; the main loop reads it and calls
// close. A second of these signals, while that close still runs, ends the
// process at once. One object at a time; its destructor puts the previous
// handling back.
class EndSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndSignals)

public:
    explicit EndSignals(std::function<void()> close, QObject *parent = nullptr);
    ~EndSignals() override;

    // The signal that asked for the close; 0 while none came.
    int received() const { return received_; }

    // Ends the process as the signal would have ended it, had nothing
    // caught it: the parent sees "killed by" it, a shell shows 128 + its
    // number. Streams are flushed first.
    [[noreturn]] static void endBy(int signalNumber);

private:
    void readPipe();

    std::function<void()> close_;
    QSocketNotifier *notifier_ = nullptr;
    int readEnd_ = -1;
    int received_ = 0;
    std::array<struct sigaction, 3> previous_{}; // of SIGTERM, SIGINT, SIGHUP
};
