#pragma once

// What the benchmarks share besides their WAV files (cdWav.h): clocks, a
// percentile of the runs, and a folder emptied between runs.

#include <QDir>
#include <QString>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

// The monotonic clock in nanoseconds, as the program prints it for the
// start-up measurements.
inline long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

inline double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The value below which the share p of the values lie (0.5: the median).
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

inline void emptyDirectory(const QString &path)
{
    QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}
