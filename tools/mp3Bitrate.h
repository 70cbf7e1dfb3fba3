#pragma once

#include <cstdint>
#include <string_view>

// The bitrate in kbit/s: the leading decimal digits of the first 7 characters
// of the text, kept to 16 bits; "Default" or any text not starting with a
// digit gives 0.
std::uint16_t bitrateFromText(std::string_view text);

// Estimated MP3 size in bytes of byteCount bytes of source audio at
// bytesPerSecond, encoded at kbps: N / (R / (B * 125)) rounded half up;
// 0 when either rate is 0, and at most 0xFFFFFFFF.
std::uint32_t estimateMp3Size(std::uint32_t byteCount, std::uint32_t bytesPerSecond, std::uint16_t kbps);
