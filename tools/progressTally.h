#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The run's progress over all its files, for the bar beside the status line.
// Each file weighs its bytes of audio and goes through its steps (a CD track:
// grab and encode; a WAV-list file: encode); a step's share of the file is
// its percentage. Times are milliseconds of a steady clock, handed in so the
// counting is the same in a test.
class ProgressTally final {
public:
    struct File {
        std::uint64_t bytes = 0;
        int steps = 1;
    };

    void begin(std::vector<File> files, std::int64_t nowMs);
    // How far the file's step (from 0) has come, 0 to 100; the steps before
    // it count as done.
    void setStep(std::size_t file, int step, int percent);
    // The file is made: it counts whole.
    void finish(std::size_t file);
    // The file is done with and not made (failed, stopped, skipped): it
    // counts nothing, neither as a file done nor with its bytes.
    void drop(std::size_t file);
    // The run has ended: the clock stops.
    void end(std::int64_t nowMs);

    int files() const { return int(files_.size()); }
    int filesDone() const;
    std::uint64_t bytes() const;
    std::uint64_t bytesDone() const;
    // 0 to 1000: the bytes done of all bytes (the files done when all are empty).
    int permille() const;
    std::int64_t elapsedMs(std::int64_t nowMs) const;
    // Elapsed time scaled by what is left; nothing until something is done.
    std::optional<std::int64_t> remainingMs(std::int64_t nowMs) const;

    // "3 of 16 files, 45 of 160 MB, 0:12 elapsed, 0:30 left" (without the time left
    // until it can be told).
    QString text(std::int64_t nowMs) const;

private:
    struct State {
        File file;
        double done = 0; // 0 to 1
        bool finished = false;
        bool made = false;
    };
    double fraction() const;

    std::vector<State> files_;
    std::int64_t startMs_ = 0;
    std::optional<std::int64_t> endMs_;
};

// "m:ss", or "h:mm:ss" from an hour on.
QString durationText(std::int64_t ms);
