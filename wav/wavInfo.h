#pragma once

#include <cstdint>
#include <string>

// What the WAV list shows of one file: read from its header once, and the
// MP3 size estimated again whenever the MP3 page's bitrate changes.
struct WavInfo {
    std::string typeText; // "PCM", "ADPCM", "Float", "ALAW", "MULAW", "DIGI?!" or "Unknown"
    std::string timeText; // "%d:%.2d" minutes and seconds, or "N/A"
    std::uint32_t formatTag = 0;
    std::uint32_t bits = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    // Bytes per second of the stored data: the header's byte rate (for ADPCM
    // the compressed rate); 0 when the header gives none.
    std::uint32_t byteRate = 0;
    // The sample data length of a WAV file, the whole length of any other file.
    std::uint32_t size = 0;
    // Estimated at the MP3 page's bitrate by the list that shows the file.
    std::uint32_t mp3Size = 0;
    // The header was read: the list shows the WAV icon, else the other-file icon.
    bool isWav = false;
    // The file's path as the system's bytes, which need not be UTF-8; the
    // list shows it decoded, with replacement characters where it is not.
    std::string path;
};

// The type text of a WAVE format tag.
const char *wavTypeText(std::uint32_t formatTag);

// Bytes per second of the stored data, the rate the playing time is
// measured at: the header's byte rate.
std::uint32_t wavBytesPerSecond(const WavInfo &info);

// The byte count whose MP3 size is estimated (at wavBytesPerSecond), so the
// estimate follows the playing time: the whole data of PCM, ADPCM, IEEE float,
// A-law and mu-law, 0 for any other format and for a file that is no WAV file.
std::uint32_t wavMp3SourceBytes(const WavInfo &info);

// The fields and texts of a file whose header gave these values.
WavInfo describeWav(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t bits, std::uint32_t sampleRate,
                    std::uint32_t byteRate, std::uint32_t dataLength);

// The fields of a file that is no WAV file (or cannot be read): "Unknown",
// "N/A", its length (0 when it cannot be opened or is no regular file).
WavInfo describeOtherFile(const std::string &path);

// Reads the file's header and fills every field but the MP3 size.
WavInfo readWavInfo(const std::string &path);
