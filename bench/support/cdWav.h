#pragma once

// The 44-byte header of a WAV file of CD audio (16-bit stereo at 44.1 kHz)
// holding dataBytes of samples, for the benchmarks' own files.

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>

inline QByteArray cdWavHeader(std::uint32_t dataBytes)
{
    QByteArray bytes(44, '\0');
    char *p = bytes.data();
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<std::uint32_t>(36 + dataBytes, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, p + 16);
    qToLittleEndian<std::uint16_t>(1, p + 20);
    qToLittleEndian<std::uint16_t>(2, p + 22);
    qToLittleEndian<std::uint32_t>(44100, p + 24);
    qToLittleEndian<std::uint32_t>(176400, p + 28);
    qToLittleEndian<std::uint16_t>(4, p + 32);
    qToLittleEndian<std::uint16_t>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(dataBytes, p + 40);
    return bytes;
}
