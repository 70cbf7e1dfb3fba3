#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

// The MP3 page's bitrate as the CD and WAV pages see it. The MP3 page
// publishes the text of its bitrate box at every change and raises the
// generation counter; the two lists recompute their MP3 size column when
// they are shown and the counter has moved since they last looked.

// The counter; starts at 0 and only the MP3 page raises it.
unsigned bitrateGeneration();
void raiseBitrateGeneration();

// The MP3 page tells what its bitrate box holds now.
void publishBitrateText(const QString &text);

// The bitrate in kbit/s: the leading decimal digits of the first 7 characters
// of the text, kept to 16 bits; "Default" or any text not starting with a
// digit gives 0.
std::uint16_t bitrateFromText(std::string_view text);

// bitrateFromText of what the MP3 page last published (0 before it has).
std::uint16_t currentBitrate();

// Estimated MP3 size in bytes of byteCount bytes of source audio at
// bytesPerSecond, encoded at kbps: N / (R / (B * 125)) rounded half up;
// 0 when either rate is 0, and at most 0xFFFFFFFF.
std::uint32_t estimateMp3Size(std::uint32_t byteCount, std::uint32_t bytesPerSecond, std::uint16_t kbps);
