#include "tools/encodedSize.h"

#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"

#include <limits>

std::uint32_t estimateEncodedSize(const EncoderEntry &encoder, std::uint32_t byteCount, std::uint32_t bytesPerSecond,
                                  std::uint16_t kbps)
{
    if (encoder.encodersizeratio <= 0)
        return estimateMp3Size(byteCount, bytesPerSecond, kbps);
    const long double size = (long double)byteCount * (long double)encoder.encodersizeratio + 0.5L;
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    if (size >= (long double)most)
        return most;
    return std::uint32_t(size);
}
