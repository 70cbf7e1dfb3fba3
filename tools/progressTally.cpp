/*
 * Keeps one completed share from 0 to 1 for each file and derives all totals, the bar position and
 * the time estimate from those shares on demand. begin must come first, since it sets the files
 * and the start time; setStep then raises a share until finish or drop settles the file. end
 * freezes the clock.
 */
#include "tools/progressTally.h"

#include <algorithm>
#include <cmath>

void ProgressTally::begin(std::vector<File> files, std::int64_t nowMs)
{
    files_.clear();
    for (const File &file : files)
        files_.push_back({file, 0, false});
    startMs_ = nowMs;
    endMs_.reset();
}

void ProgressTally::setStep(std::size_t file, int step, int percent)
{
    // Late progress for a settled file is ignored, so it can't revive a dropped one.
    if (file >= files_.size() || files_[file].finished)
        return;
    State &state = files_[file];
    const int steps = std::max(1, state.file.steps);
    // With 2 steps, step 1 at 50 percent gives (1 + 0.5) / 2 = 0.75.
    const double done = (std::clamp(step, 0, steps - 1) + std::clamp(percent, 0, 100) / 100.0) / steps;
    state.done = std::max(state.done, done); // a step never takes back what one before it did
}

void ProgressTally::finish(std::size_t file)
{
    if (file >= files_.size())
        return;
    files_[file].done = 1;
    files_[file].finished = true;
    files_[file].made = true;
}

void ProgressTally::drop(std::size_t file)
{
    if (file >= files_.size())
        return;
    // The file's bytes stay in the total, so with two equal files, one made and one dropped, the
    // bar rests at 500 of 1000.
    files_[file].done = 0;
    files_[file].finished = true;
    files_[file].made = false;
}

void ProgressTally::end(std::int64_t nowMs)
{
    // Only the first call counts; a later one can't stretch the elapsed time.
    if (!endMs_)
        endMs_ = nowMs;
}

int ProgressTally::filesDone() const
{
    return int(std::count_if(files_.begin(), files_.end(), [](const State &s) { return s.made; }));
}

std::uint64_t ProgressTally::bytes() const
{
    std::uint64_t total = 0;
    for (const State &state : files_)
        total += state.file.bytes;
    return total;
}

std::uint64_t ProgressTally::bytesDone() const
{
    double done = 0;
    for (const State &state : files_)
        done += double(state.file.bytes) * state.done;
    // Shares are summed as fractions and rounded once, so rounding errors don't add up over the
    // files.
    return std::uint64_t(std::llround(done));
}

double ProgressTally::fraction() const
{
    if (files_.empty())
        return 0;
    const std::uint64_t total = bytes();
    // Without bytes there are no weights, so each file counts the same.
    if (total == 0) {
        double done = 0;
        for (const State &state : files_)
            done += state.done;
        return done / double(files_.size());
    }
    return double(bytesDone()) / double(total);
}

int ProgressTally::permille() const
{
    // Rounded down, so 999.6 still shows as 999.
    return int(std::clamp(std::floor(fraction() * 1000), 0.0, 1000.0));
}

std::int64_t ProgressTally::elapsedMs(std::int64_t nowMs) const
{
    return std::max<std::int64_t>(0, endMs_.value_or(nowMs) - startMs_);
}

std::optional<std::int64_t> ProgressTally::remainingMs(std::int64_t nowMs) const
{
    const double done = fraction();
    // A zero share would divide by zero below; after the end nothing is left, whatever the share.
    if (done <= 0 || endMs_)
        return endMs_ ? std::optional<std::int64_t>(0) : std::nullopt;
    // 12 s elapsed at a share of 0.25 gives 12 * 0.75 / 0.25 = 36 s.
    return std::int64_t(std::llround(double(elapsedMs(nowMs)) * (1 - done) / done));
}

QString durationText(std::int64_t ms)
{
    // Rounds to the nearest second before splitting, so 59600 ms becomes "1:00" and not "0:60".
    const std::int64_t seconds = std::max<std::int64_t>(0, (ms + 500) / 1000);
    if (seconds >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", (long long)(seconds / 3600), (long long)(seconds / 60 % 60),
                                 (long long)(seconds % 60));
    return QString::asprintf("%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
}

QString ProgressTally::text(std::int64_t nowMs) const
{
    constexpr double kMegabyte = 1000.0 * 1000.0;
    QString text = QStringLiteral("%1 of %2 files, %3 of %4 MB, %5 elapsed")
                       .arg(filesDone())
                       .arg(files())
                       .arg(std::llround(double(bytesDone()) / kMegabyte))
                       .arg(std::llround(double(bytes()) / kMegabyte))
                       .arg(durationText(elapsedMs(nowMs)));
    // After the end remainingMs gives 0 rather than nothing, hence the second test to leave the
    // time out.
    if (const std::optional<std::int64_t> left = remainingMs(nowMs); left && !endMs_)
        text += QStringLiteral(", %1 left").arg(durationText(*left));
    return text;
}
