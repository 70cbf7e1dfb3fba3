#pragma once

#include <cstdint>

struct EncoderEntry;

// The size column's estimate of what an encoder makes of byteCount bytes of
// audio at bytesPerSecond: the bytes times the entry's encodersizeratio
// (rounded half up, at most 0xFFFFFFFF) for an encoder whose size follows
// the audio rather than a bitrate (a lossless one), otherwise the MP3
// estimate at kbps (estimateMp3Size).
std::uint32_t estimateEncodedSize(const EncoderEntry &encoder, std::uint32_t byteCount, std::uint32_t bytesPerSecond,
                                  std::uint16_t kbps);
// The same by the ratio alone: sizeRatio > 0 is the encoder's
// encodersizeratio, 0 the bitrate rule.
std::uint32_t estimateEncodedSize(double sizeRatio, std::uint32_t byteCount, std::uint32_t bytesPerSecond,
                                  std::uint16_t kbps);
