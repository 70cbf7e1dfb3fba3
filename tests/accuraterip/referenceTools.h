#pragma once

// What the AccurateRip tests share: whipper (Debian's package) run as the
// independent reference, WAV files of a track's bytes, and dBAR answers
// written the way the database writes them.

#include "accuraterip/discIds.h"
#include "support/wavFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace artest {

// whipper lives in the system's Python, not in any other python3 on PATH.
inline QString runReference(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(QUENDRIL_TEST_DIR "/scripts/") + script} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A 16-bit stereo 44.1 kHz WAV of pcm.
inline bool writeWav(const QString &path, const QByteArray &pcm)
{
    QFile file(path);
    const QByteArray header = wavtest::wavHeaderBytes(1, 2, 44100, 16, std::uint32_t(pcm.size()));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == header.size() &&
           file.write(pcm) == pcm.size();
}

// Noise of a seed's own, samples stereo samples long, loud enough to use
// the whole 32-bit value.
inline QByteArray noise(std::size_t samples, std::uint32_t seed)
{
    QByteArray bytes(qsizetype(samples * 4), '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

struct Entry {
    int confidence;
    std::uint32_t checksum;
    std::uint32_t frame450 = 0;
};

// One pressing of a dBAR file.
inline QByteArray pressingBytes(const accuraterip::DiscIds &ids, const std::vector<Entry> &tracks)
{
    QByteArray bytes(13 + 9 * qsizetype(tracks.size()), '\0');
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    p[0] = uchar(tracks.size());
    qToLittleEndian(ids.id1, p + 1);
    qToLittleEndian(ids.id2, p + 5);
    qToLittleEndian(ids.cddb, p + 9);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        uchar *q = p + 13 + 9 * t;
        q[0] = uchar(tracks[t].confidence);
        qToLittleEndian(tracks[t].checksum, q + 1);
        qToLittleEndian(tracks[t].frame450, q + 5);
    }
    return bytes;
}

} // namespace artest
