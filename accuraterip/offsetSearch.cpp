#include "accuraterip/offsetSearch.h"

namespace accuraterip {

namespace {

// Sample i of the read (may lie outside it: silence there).
std::uint32_t sampleAt(const TrackSamples &track, std::int64_t i)
{
    return i >= 0 && std::size_t(i) < track.samples.size() ? track.samples[std::size_t(i)] : 0;
}

} // namespace

std::uint32_t shiftedChecksum(const TrackSamples &track, int offset)
{
    const SampleWindow window = countedSamples(track.trackSamples, track.place);
    std::uint32_t sum = 0;
    const std::int64_t base = std::int64_t(track.trackStart) + offset - 1;
    for (std::uint64_t m = window.begin; m <= window.end; ++m)
        sum += std::uint32_t(m) * sampleAt(track, base + std::int64_t(m));
    return sum;
}

std::vector<OffsetMatch> matchingOffsets(const TrackSamples &track, const DbarAnswer &answer, int index, int range)
{
    std::vector<OffsetMatch> matches;
    if (index < 0 || range < 0)
        return matches;
    const SampleWindow window = countedSamples(track.trackSamples, track.place);
    if (window.begin > window.end)
        return matches;
    auto confidenceOf = [&](std::uint32_t checksum) {
        int confidence = 0;
        for (const Pressing &pressing : answer.pressings)
            if (std::size_t(index) < pressing.tracks.size() && pressing.tracks[std::size_t(index)].checksum == checksum)
                confidence += pressing.tracks[std::size_t(index)].confidence;
        return confidence;
    };
    // With C(o) = sum over m in [a, b] of m * x[s + o + m - 1] and T(o) the
    // plain sum of the same samples:
    //   C(o + 1) = C(o) - a * x[s + o + a - 1] + (b + 1) * x[s + o + b] - T(o + 1)
    //   T(o + 1) = T(o) - x[s + o + a - 1] + x[s + o + b]
    // all modulo 2^32, as the checksum itself.
    const auto a = std::uint32_t(window.begin);
    const auto b = std::uint32_t(window.end);
    const std::int64_t s = std::int64_t(track.trackStart);
    std::uint32_t checksum = shiftedChecksum(track, -range);
    std::uint32_t plain = 0;
    for (std::uint64_t m = window.begin; m <= window.end; ++m)
        plain += sampleAt(track, s - range + std::int64_t(m) - 1);
    for (int o = -range;; ++o) {
        if (const int confidence = confidenceOf(checksum); confidence > 0)
            matches.push_back({o, confidence, checksum});
        if (o == range)
            break;
        const std::uint32_t leaving = sampleAt(track, s + o + a - 1);
        const std::uint32_t entering = sampleAt(track, s + o + b);
        plain = plain - leaving + entering;
        checksum = checksum - a * leaving + (b + 1) * entering - plain;
    }
    return matches;
}

} // namespace accuraterip
