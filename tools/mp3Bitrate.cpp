#include "tools/mp3Bitrate.h"

#include <cmath>
#include <limits>

namespace {

// The box text is read into an 8-byte buffer: 7 characters and the NUL.
constexpr std::size_t kBitrateChars = 7;

} // namespace

std::uint16_t bitrateFromText(std::string_view text)
{
    text = text.substr(0, kBitrateChars);
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + unsigned(c - '0');
    }
    return std::uint16_t(value & 0xFFFF);
}

std::uint32_t estimateMp3Size(std::uint32_t byteCount, std::uint32_t bytesPerSecond, std::uint16_t kbps)
{
    // A header claiming 0 bytes per second would divide by zero.
    if (kbps == 0 || bytesPerSecond == 0)
        return 0;
    const long double bytesPerMp3Byte = (long double)bytesPerSecond / ((long double)kbps * 1000.0L * 0.125L);
    const long double size = (long double)byteCount / bytesPerMp3Byte + 0.5L;
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    if (size >= (long double)most)
        return most;
    return std::uint32_t(size);
}
