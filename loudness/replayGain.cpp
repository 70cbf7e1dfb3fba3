/*
 * Turns a measured loudness into gain and peak values, and these into the texts that are written
 * out. Both gains are a reference level minus the integrated loudness, and both are 0 when there
 * is none.
 */
#include "loudness/replayGain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace loudness {

ReplayGain replayGainOf(const Loudness &loudness)
{
    ReplayGain gain;
    gain.gain = loudness.integrated ? kReplayGainReference - *loudness.integrated : 0.0;
    gain.peak = loudness.truePeak;
    return gain;
}

std::string gainText(double gain)
{
    char text[32];
    // Rounded first, so that -0.004 reads "0.00 dB", never "-0.00 dB".
    double rounded = std::round(gain * 100.0) / 100.0;
    // For -0.004 the rounding gives -0.0, which equals 0.0 but would print its sign; the
    // assignment puts a positive zero in its place.
    if (rounded == 0.0)
        rounded = 0.0;
    std::snprintf(text, sizeof text, "%.2f dB", rounded);
    return text;
}

std::string peakText(double peak)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", std::isfinite(peak) ? peak : 0.0);
    return text;
}

std::int16_t r128GainOf(const Loudness &loudness, std::int16_t outputGain)
{
    if (!loudness.integrated)
        return 0;
    // Clamped while still a double, since converting one out of range to int16_t is undefined. At
    // -6 LUFS with an output gain of 256: -17 * 256 - 256 = -4608.
    const double q78 = std::round((kR128Reference - *loudness.integrated) * 256.0) - outputGain;
    constexpr double low = std::numeric_limits<std::int16_t>::min();
    constexpr double high = std::numeric_limits<std::int16_t>::max();
    return std::int16_t(std::clamp(q78, low, high));
}

std::string r128Text(std::int16_t gain)
{
    return std::to_string(gain);
}

} // namespace loudness
