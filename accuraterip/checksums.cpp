#include "accuraterip/checksums.h"

#include <QtEndian>
#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// CRC-32 by carry-less multiplication (Intel's folding of 64 bytes at a time
// with PCLMULQDQ, then a Barrett reduction), about five times the tables'
// speed; state and result as updateCrc's. n is at least 64 and a multiple of
// 16. The constants are x^k mod P for the fold distances, P itself and its
// Barrett quotient, all bit-reflected.
#define QUENDRIL_CLMUL __attribute__((target("pclmul,sse4.1")))

QUENDRIL_CLMUL __m128i load(const std::byte *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// x moved on by the distance k stands for, added to next.
QUENDRIL_CLMUL __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

QUENDRIL_CLMUL std::uint32_t foldCrc(std::uint32_t state, const std::byte *p, std::size_t n)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(state)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; n >= 16; p += 16, n -= 16)
        x1 = fold(x1, k3k4, load(p));
    // 128 bits to 64, then Barrett to 32.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, quotient);
    return std::uint32_t(_mm_extract_epi32(x1, 1));
}

const bool kHasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

std::uint32_t updateCrcFast(std::uint32_t c, const std::byte *p, std::size_t n)
{
#if defined(__x86_64__)
    if (kHasClmul && n >= 64) {
        const std::size_t folded = n & ~std::size_t(15);
        c = foldCrc(c, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    return updateCrc(c, p, n);
}

// The sums of the low and the high halves of sample x multiplier for count
// samples from p, the first multiplied by m.
void sumProductsPlain(const std::byte *p, std::uint64_t m, std::size_t count, std::uint32_t &low, std::uint32_t &high)
{
    for (std::size_t i = 0; i < count; ++i, ++m, p += 4) {
        // Left in the low half, right in the high half: the value the database multiplies.
        const auto sample = qFromLittleEndian<std::uint32_t>(p);
        const std::uint64_t product = std::uint64_t(sample) * (m & 0xFFFFFFFFu);
        low += std::uint32_t(product);
        high += std::uint32_t(product >> 32);
    }
}

#if defined(__x86_64__)
// Eight samples at a time: the 64-bit products of the even and the odd
// lanes added as 32-bit halves, so a low half's carry never reaches the
// high half's sum, as the database counts.
__attribute__((target("avx2"))) void sumProductsAvx2(const std::byte *p, std::uint64_t m, std::size_t count,
                                                     std::uint32_t &low, std::uint32_t &high)
{
    const std::size_t blocks = count / 8;
    __m256i sums = _mm256_setzero_si256();
    __m256i multipliers =
        _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(m))), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i eight = _mm256_set1_epi32(8);
    for (std::size_t b = 0; b < blocks; ++b, p += 32) {
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i even = _mm256_mul_epu32(samples, multipliers);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(samples, 32), _mm256_srli_epi64(multipliers, 32));
        sums = _mm256_add_epi32(sums, _mm256_add_epi32(even, odd));
        multipliers = _mm256_add_epi32(multipliers, eight);
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sums);
    for (int i = 0; i < 8; i += 2) {
        low += lanes[i];
        high += lanes[i + 1];
    }
    sumProductsPlain(p, m + blocks * 8, count - blocks * 8, low, high);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

void sumProducts(const std::byte *p, std::uint64_t m, std::size_t count, std::uint32_t &low, std::uint32_t &high)
{
#if defined(__x86_64__)
    if (kHasAvx2) {
        sumProductsAvx2(p, m, count, low, high);
        return;
    }
#endif
    sumProductsPlain(p, m, count, low, high);
}

} // namespace

std::uint32_t crc32(std::uint32_t crc, std::span<const std::byte> bytes)
{
    return ~updateCrcFast(~crc, bytes.data(), bytes.size());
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
    crc_ = updateCrcFast(crc_, bytes.data(), bytes.size());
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
    sumProducts(bytes + (from - first) * 4, from, std::size_t(to - from + 1), low_, high_);
}

TrackChecksums ChecksumAccumulator::result() const
{
    return {low_, std::uint32_t(low_ + high_), ~crc_};
}

} // namespace accuraterip
