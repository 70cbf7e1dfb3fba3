/*
 * Estimates an encoder's output size from its size ratio, or from the bitrate when it has none.
 */
#include "tools/encodedSize.h"

#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"

#include <limits>

std::uint32_t estimateEncodedSize(const EncoderEntry &encoder, std::uint32_t byteCount, std::uint32_t bytesPerSecond,
                                  std::uint16_t kbps)
{
    return estimateEncodedSize(encoder.encodersizeratio, byteCount, bytesPerSecond, kbps);
}

std::uint32_t estimateEncodedSize(double sizeRatio, std::uint32_t byteCount, std::uint32_t bytesPerSecond,
                                  std::uint16_t kbps)
{
    // Written as a negation so that NaN also takes the bitrate rule.
    if (!(sizeRatio > 0))
        return estimateMp3Size(byteCount, bytesPerSecond, kbps);
    const long double size = (long double)byteCount * (long double)sizeRatio + 0.5L;
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    // Compared before the cast, because converting an out-of-range floating value is undefined.
    if (size >= (long double)most)
        return most;
    return std::uint32_t(size);
}
