#pragma once

// Disc images the CD tests write for themselves: a raw .bin of 16-bit
// stereo samples (a different tone per audio track, zero sectors for a data
// track) with a .cue sheet, or a cdrdao .toc file over the same .bin.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testimage {

inline constexpr int kBytesPerFrame = 2352;
inline constexpr int kFramesPerSecond = 75;

struct Track {
    int frames;
    bool data = false;
    bool fourChannels = false;
    // Quiet noise of the track's own seed instead of a tone: a grab of the
    // wrong track or from the wrong offset shows in its samples. (Loud noise
    // makes a grabber guess the byte order wrong.)
    bool noise = false;
};

// "mm:ss:ff" of a frame count.
inline QString msf(int frames)
{
    return QString::asprintf("%02d:%02d:%02d", frames / (60 * kFramesPerSecond), frames / kFramesPerSecond % 60,
                             frames % kFramesPerSecond);
}

// The bytes name.bin holds for tracks[t]: 16-bit stereo samples.
inline QByteArray trackBytes(const std::vector<Track> &tracks, std::size_t t)
{
    QByteArray bytes(tracks[t].frames * kBytesPerFrame, '\0');
    if (tracks[t].data)
        return bytes;
    if (tracks[t].noise) {
        std::uint32_t state = 0x9E3779B9u * std::uint32_t(t + 1);
        for (qsizetype i = 0; i < bytes.size(); i += 2) {
            state = state * 1664525u + 1013904223u;
            const auto sample = std::uint16_t((state >> 16) % 8000);
            bytes[i] = char(sample & 0xFF);
            bytes[i + 1] = char(sample >> 8);
        }
        return bytes;
    }
    const double tone = 220.0 * double(t + 1);
    auto *sample = reinterpret_cast<std::int16_t *>(bytes.data());
    for (int i = 0; i < bytes.size() / 4; ++i) {
        const auto value = std::int16_t(8000 * std::sin(2 * M_PI * tone * i / 44100.0));
        sample[2 * i] = qToLittleEndian(value);
        sample[2 * i + 1] = qToLittleEndian(value);
    }
    return bytes;
}

// Writes name.bin (or the file dataFile names) into dir and returns its path.
inline QString writeBin(const QDir &dir, const QString &name, const std::vector<Track> &tracks,
                        const QString &dataFile = {})
{
    const QString path = dir.filePath(dataFile.isEmpty() ? name + ".bin" : dataFile);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (std::size_t t = 0; t < tracks.size(); ++t)
        file.write(trackBytes(tracks, t));
    return path;
}

inline bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// name.bin and name.cue; the path of the .cue, empty when it could not be
// written. With a dataFile the sheet's FILE line names that file, written in
// place of name.bin.
inline QString writeCueImage(const QDir &dir, const QString &name, const std::vector<Track> &tracks,
                             const QString &dataFile = {})
{
    if (writeBin(dir, name, tracks, dataFile).isEmpty())
        return {};
    QString cue = QStringLiteral("FILE \"%1\" BINARY\n").arg(dataFile.isEmpty() ? name + ".bin" : dataFile);
    int position = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        cue += QString::asprintf("  TRACK %02d %s\n", int(t + 1), tracks[t].data ? "MODE1/2352" : "AUDIO");
        if (tracks[t].fourChannels)
            cue += QStringLiteral("    FLAGS 4CH\n");
        cue += QStringLiteral("    INDEX 01 %1\n").arg(msf(position));
        position += tracks[t].frames;
    }
    const QString path = dir.filePath(name + ".cue");
    return writeText(path, cue) ? path : QString();
}

// name.bin and name.toc (cdrdao), audio tracks only. The .toc names its .bin
// by the absolute path: libcdio looks for a relative one in the current
// directory, not beside the .toc.
inline QString writeTocImage(const QDir &dir, const QString &name, const std::vector<Track> &tracks)
{
    const QString bin = writeBin(dir, name, tracks);
    if (bin.isEmpty())
        return {};
    QString toc = QStringLiteral("CD_DA\n");
    int position = 0;
    for (const Track &track : tracks) {
        toc += QStringLiteral("\nTRACK AUDIO\n");
        if (track.fourChannels)
            toc += QStringLiteral("FOUR_CHANNEL_AUDIO\n");
        toc += QStringLiteral("FILE \"%1\" %2 %3\n").arg(bin, msf(position), msf(track.frames));
        position += track.frames;
    }
    const QString path = dir.filePath(name + ".toc");
    return writeText(path, toc) ? path : QString();
}

// CD-Text of a cue sheet: TITLE and PERFORMER of the disc and of each track;
// an empty text writes no line.
struct CdTextEntry {
    QString title;
    QString performer;
};

struct CdTextSheet {
    CdTextEntry disc;
    std::vector<CdTextEntry> tracks; // of track 1, 2, ...; may be shorter than the disc
};

// name.bin and name.cue as writeCueImage, with the sheet's CD-Text lines, the
// file in ISO-8859-1 as CDRWIN writes cue sheets, or in UTF-8 as many of
// today's programs do.
enum class SheetCharset { Latin1, Utf8 };

inline QString writeCueImageWithCdText(const QDir &dir, const QString &name, const std::vector<Track> &tracks,
                                       const CdTextSheet &sheet, SheetCharset charset = SheetCharset::Latin1)
{
    const QString path = writeCueImage(dir, name, tracks);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    auto textLines = [](const CdTextEntry &entry, const QString &indent) {
        QString text;
        if (!entry.title.isEmpty())
            text += indent + QStringLiteral("TITLE \"%1\"\n").arg(entry.title);
        if (!entry.performer.isEmpty())
            text += indent + QStringLiteral("PERFORMER \"%1\"\n").arg(entry.performer);
        return text;
    };
    QString cue = textLines(sheet.disc, QString());
    std::size_t track = 0;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        cue += line + QLatin1Char('\n');
        if (line.trimmed().startsWith(QLatin1String("TRACK ")) && track < sheet.tracks.size())
            cue += textLines(sheet.tracks[track++], QStringLiteral("    "));
        else if (line.trimmed().startsWith(QLatin1String("TRACK ")))
            ++track;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray bytes = charset == SheetCharset::Utf8 ? cue.toUtf8() : cue.toLatin1();
    return file.write(bytes) == bytes.size() ? path : QString();
}

// The disc most tests use: 2 s 10 frames, exactly 1 s, and 1 min 2 s 5 frames.
inline std::vector<Track> threeTrackDisc()
{
    return {{2 * kFramesPerSecond + 10}, {kFramesPerSecond}, {62 * kFramesPerSecond + 5}};
}

} // namespace testimage
