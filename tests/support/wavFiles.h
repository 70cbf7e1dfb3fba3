#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <optional>

// WAV files of the tests' own making: a 44-byte header of the given format
// followed by dataBytes zero bytes (written sparse, so large files are cheap),
// or a PCM file of real samples for the encoders. The header's byte rate is
// channels x bits x rate / 8 unless one is given, as a compressed format
// states its own.
namespace wavtest {

inline QByteArray wavHeaderBytes(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                                 std::uint16_t bits, std::uint32_t dataBytes,
                                 std::optional<std::uint32_t> statedByteRate = std::nullopt)
{
    QByteArray header(44, '\0');
    char *p = header.data();
    const std::uint32_t byteRate =
        statedByteRate.value_or(std::uint32_t(std::uint64_t(channels) * bits * sampleRate / 8));
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<std::uint32_t>(36 + dataBytes, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, p + 16);
    qToLittleEndian<std::uint16_t>(formatTag, p + 20);
    qToLittleEndian<std::uint16_t>(channels, p + 22);
    qToLittleEndian<std::uint32_t>(sampleRate, p + 24);
    qToLittleEndian<std::uint32_t>(byteRate, p + 28);
    qToLittleEndian<std::uint16_t>(std::uint16_t(channels * bits / 8), p + 32);
    qToLittleEndian<std::uint16_t>(bits, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(dataBytes, p + 40);
    return header;
}

inline bool writeWav(const QString &path, std::uint16_t formatTag, std::uint16_t channels, std::uint32_t sampleRate,
                     std::uint16_t bits, std::uint32_t dataBytes,
                     std::optional<std::uint32_t> statedByteRate = std::nullopt)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = wavHeaderBytes(formatTag, channels, sampleRate, bits, dataBytes, statedByteRate);
    return file.write(header) == header.size() && file.resize(header.size() + qint64(dataBytes));
}

// 16-bit PCM at 44.1 kHz: frames frames of a quiet saw tooth, each channel
// its own, for the encoders to have real audio to work on.
inline bool writePcmWav(const QString &path, std::uint16_t channels, std::uint32_t frames)
{
    const std::uint32_t dataBytes = frames * channels * 2u;
    QByteArray bytes = wavHeaderBytes(1, channels, 44100, 16, dataBytes);
    bytes.reserve(bytes.size() + qsizetype(dataBytes));
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint16_t c = 0; c < channels; ++c) {
            const auto sample = std::uint16_t(((i * 37 + c * 11u) % 2000) * 4);
            bytes.append(char(sample & 0xFF));
            bytes.append(char(sample >> 8));
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace wavtest
