#pragma once

#include <cstdint>
#include <string>

// Reads the properties of a RIFF WAVE file for the WAV page and for encoders
// that take their bitrate per channel.

// Results of openWavFile other than a handle.
inline constexpr int kWavOpenFailed = -1; // the file cannot be opened
inline constexpr int kWavNotWave = -2;    // it is no WAV file we can read

// Format tags.
inline constexpr std::uint32_t WAVE_FORMAT_PCM = 0x0001;
inline constexpr std::uint32_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// What openWavFile hands back on success.
struct WavHeader {
    std::uint32_t sampleRate = 0;    // samples per second
    std::uint32_t channels = 0;      // the 16-bit value, widened
    std::uint32_t bitsPerSample = 0; // the 16-bit value, widened
    std::uint32_t formatTag = 0;     // 1 for PCM; an extensible file reports its sub-format's tag
    // Bytes per second as the header states them. For a compressed format
    // (ADPCM) this is the rate of the stored bytes, not channels x bits x
    // rate / 8 of the decoded samples.
    std::uint32_t byteRate = 0;
    // Bytes of sample data: the data chunk's size, so chunks after the samples
    // do not count; the rest of the file when that size is unknown (a
    // streamed file), larger than the file, or wrapped past 4 GiB.
    // dataLength is cut to 32 bits by saturating:
    // a file whose data reaches 4 GiB or more reports 0xFFFFFFFF, never a
    // wrapped small value; dataLength64 is the exact count.
    std::uint32_t dataLength = 0;
    std::uint64_t dataLength64 = 0;
};

// Opens the file, walks its chunks to the format chunk and then to the data
// chunk, and leaves the file open, positioned at the first sample byte.
// Returns a handle greater than 0 (a file descriptor) and fills header; or
// kWavOpenFailed (-1) when the file cannot be opened, kWavNotWave (-2) when it
// is no WAV file. On -1 and -2 header is left unchanged and no file stays open.
int openWavFile(const std::string &path, WavHeader &header);

// What readWavHeader found.
enum class WavRead {
    NotOpened, // no regular file there, or it cannot be opened
    NotWave,   // a regular file, but no WAV file we can read
    Wave,      // header is filled
};

// Reads the header of the file at path without keeping it open, as the WAV
// list does for every file it shows: one open that never waits, one fstat,
// one read of the file's start (more only when chunks before the samples
// fill it), one close. fileSize is set for every regular file opened.
WavRead readWavHeader(const std::string &path, WavHeader &header, std::uint64_t &fileSize);

// Closes a handle returned by openWavFile. Every successful open is followed
// by one close.
void closeWavFile(int handle);
