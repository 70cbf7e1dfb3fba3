#pragma once

#include "loudness/loudnessMeter.h"

#include <cstdint>
#include <string>

// ReplayGain 2.0 values of a measured loudness, and their texts as the
// taggers of the field (loudgain, rsgain, foobar2000) write them.
namespace loudness {

// The loudness ReplayGain 2.0 plays at.
inline constexpr double kReplayGainReference = -18.0; // LUFS
// The loudness the R128 gains of Opus files are relative to (RFC 7845).
inline constexpr double kR128Reference = -23.0; // LUFS

struct ReplayGain {
    double gain = 0; // dB to apply: reference - loudness; 0 for silence
    double peak = 0; // the true peak, 1.0 being full scale

    friend bool operator==(const ReplayGain &, const ReplayGain &) = default;
};

// Silence gets no gain at all, not the +50 dB or more its few loud enough
// blocks (none) would ask for: a player turning up a silent track only to
// turn down the next helps no one.
ReplayGain replayGainOf(const Loudness &loudness);

// "-6.52 dB", "3.10 dB": two decimals, a sign for a cut only (as loudgain
// and rsgain write it), then " dB"; never "-0.00 dB".
std::string gainText(double gain);
// "0.988525": six decimals.
std::string peakText(double peak);

// The R128 gain of an Opus file in Q7.8 (1/256 dB), relative to -23 LUFS and
// on top of the file's output gain (Q7.8 too, from its header), kept within
// the 16 bits the field has; 0 for silence.
std::int16_t r128GainOf(const Loudness &loudness, std::int16_t outputGain = 0);
// The decimal integer: "-4351".
std::string r128Text(std::int16_t gain);

} // namespace loudness
