#include "accuraterip/checksums.h"

#include <QtEndian>
#include <array>

namespace accuraterip {

namespace {

// Eight tables of the reflected polynomial 0xEDB88320 for slicing by eight:
// the checksum keeps up with a disk read.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables makeTables()
{
    CrcTables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t t = 1; t < 8; ++t)
        for (std::size_t i = 0; i < 256; ++i)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables kTables = makeTables();

std::uint32_t updateCrc(std::uint32_t c, const std::byte *p, std::size_t n)
{
    auto u8 = [](std::byte b) { return std::uint32_t(std::to_integer<std::uint8_t>(b)); };
    while (n >= 8) {
        const std::uint32_t one = c ^ (u8(p[0]) | u8(p[1]) << 8 | u8(p[2]) << 16 | u8(p[3]) << 24);
        const std::uint32_t two = u8(p[4]) | u8(p[5]) << 8 | u8(p[6]) << 16 | u8(p[7]) << 24;
        c = kTables[7][one & 0xFF] ^ kTables[6][(one >> 8) & 0xFF] ^ kTables[5][(one >> 16) & 0xFF] ^
            kTables[4][one >> 24] ^ kTables[3][two & 0xFF] ^ kTables[2][(two >> 8) & 0xFF] ^
            kTables[1][(two >> 16) & 0xFF] ^ kTables[0][two >> 24];
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p)
        c = kTables[0][(c ^ u8(*p)) & 0xFF] ^ (c >> 8);
    return c;
}

} // namespace

std::uint32_t crc32(std::uint32_t crc, std::span<const std::byte> bytes)
{
    return ~updateCrc(~crc, bytes.data(), bytes.size());
}

SampleWindow countedSamples(std::uint64_t trackSamples, TrackPlace place)
{
    SampleWindow window{1, trackSamples};
    if (place.first)
        window.begin = kSkippedSamples;
    if (place.last)
        window.end = trackSamples > kSkippedSamples ? trackSamples - kSkippedSamples : 0;
    return window;
}

ChecksumAccumulator::ChecksumAccumulator(std::uint64_t trackSamples, TrackPlace place)
    : window_(countedSamples(trackSamples, place))
{
}

void ChecksumAccumulator::add(std::span<const std::byte> bytes)
{
    crc_ = updateCrc(crc_, bytes.data(), bytes.size());
    std::size_t at = 0;
    if (carried_ > 0) {
        while (carried_ < 4 && at < bytes.size())
            carry_[carried_++] = bytes[at++];
        if (carried_ < 4)
            return;
        addSamples(carry_, 1);
        carried_ = 0;
    }
    const std::size_t whole = (bytes.size() - at) / 4;
    addSamples(bytes.data() + at, whole);
    at += whole * 4;
    for (; at < bytes.size(); ++at)
        carry_[carried_++] = bytes[at];
}

void ChecksumAccumulator::addSamples(const std::byte *bytes, std::size_t count)
{
    // Only the part of the block inside the counted window adds to the sums.
    const std::uint64_t first = multiplier_;
    const std::uint64_t last = multiplier_ + count - 1; // count > 0 below
    multiplier_ += count;
    if (count == 0 || last < window_.begin || first > window_.end)
        return;
    const std::uint64_t from = first < window_.begin ? window_.begin : first;
    const std::uint64_t to = last > window_.end ? window_.end : last;
    const std::byte *p = bytes + (from - first) * 4;
    std::uint32_t low = low_;
    std::uint32_t high = high_;
    for (std::uint64_t m = from; m <= to; ++m, p += 4) {
        // Left in the low half, right in the high half: the value the database multiplies.
        const auto sample = qFromLittleEndian<std::uint32_t>(p);
        const std::uint64_t product = std::uint64_t(sample) * (m & 0xFFFFFFFFu);
        low += std::uint32_t(product);
        high += std::uint32_t(product >> 32);
    }
    low_ = low;
    high_ = high;
}

TrackChecksums ChecksumAccumulator::result() const
{
    return {low_, std::uint32_t(low_ + high_), ~crc_};
}

} // namespace accuraterip
