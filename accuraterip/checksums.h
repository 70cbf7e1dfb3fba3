#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace accuraterip {

// 588 samples in a CD frame; the database leaves out five frames at the
// start of the disc (one sample less) and five at its end, where drives
// differ most.
inline constexpr std::uint32_t kSamplesPerFrame = 588;
inline constexpr std::uint32_t kSkippedSamples = 5 * kSamplesPerFrame;

// Where a track sits on the disc, for the samples its checksums leave out.
struct TrackPlace {
    bool first = false; // the disc's first audio track
    bool last = false;  // the disc's last audio track
};

// The multipliers (1 for a track's first sample) its checksums count: the
// first track from 2,940 on, the last track up to its 2,940th sample from
// the end. An empty window (begin > end) for a track shorter than that.
struct SampleWindow {
    std::uint64_t begin = 1;
    std::uint64_t end = 0;
};
SampleWindow countedSamples(std::uint64_t trackSamples, TrackPlace place);

struct TrackChecksums {
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    std::uint32_t crc32 = 0; // of all the track's audio bytes

    friend bool operator==(const TrackChecksums &, const TrackChecksums &) = default;
};

// The checksums of one track computed while its audio is read once: fed the
// 16-bit little-endian stereo bytes of the WAV's data chunk in blocks of any
// size (a sample split between two blocks is carried over).
class ChecksumAccumulator final {
public:
    ChecksumAccumulator(std::uint64_t trackSamples, TrackPlace place);

    void add(std::span<const std::byte> bytes);
    void add(const char *bytes, std::size_t size) { add(std::as_bytes(std::span(bytes, size))); }

    // The checksums of what was added so far.
    TrackChecksums result() const;

    // Samples added so far (a split sample not counted).
    std::uint64_t samples() const { return multiplier_ - 1; }

private:
    void addSamples(const std::byte *bytes, std::size_t count);

    SampleWindow window_;
    std::uint64_t multiplier_ = 1; // of the next sample
    std::uint32_t low_ = 0;        // sum of the products' low halves: v1
    std::uint32_t high_ = 0;       // sum of their high halves: v2 is low + high
    std::uint32_t crc_ = 0xFFFFFFFFu;
    std::byte carry_[4] = {};
    std::size_t carried_ = 0;
};

// CRC-32 (the one of zip and PNG) of bytes, continued from crc (0 to start).
std::uint32_t crc32(std::uint32_t crc, std::span<const std::byte> bytes);

} // namespace accuraterip
