#pragma once

// Made files to retag: a second of real audio through the real encoders,
// with tags of their own, and what an independent reader (mutagen) and the
// decoders make of them afterwards.

#include "support/wavFiles.h"
#include "tags/tagWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace retagtest {

// The Debian interpreter, which python3-mutagen is installed for.
constexpr const char *kPython = "/usr/bin/python3";

struct Format {
    AudioFormat format;
    const char *name;
    const char *extension;
};

inline const Format kFormats[] = {
    {AudioFormat::mp3, "Mp3", "mp3"},
    {AudioFormat::flac, "Flac", "flac"},
    {AudioFormat::oggVorbis, "OggVorbis", "ogg"},
    {AudioFormat::opus, "Opus", "opus"},
};

inline bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " could not be run or did not end";
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the format made by its encoder with a field the program does not
// write (ORGANIZATION; in an MP3 file the title of its ID3v1 tag)
// and, for extra, comment fields given to it (Vorbis comment formats only);
// then the program's tags as a run writes them. An MP3 file gets an ID3v1
// tag at its end from lame.
inline QString makeFile(const QTemporaryDir &dir, const Format &format, const QStringList &extra = {})
{
    const QString wav = dir.filePath(QStringLiteral("in.wav"));
    if (!QFile::exists(wav) && !wavtest::writePcmWav(wav, 2, 44100))
        return {};
    const QString out = dir.filePath(QStringLiteral("made.") + QLatin1String(format.extension));
    QStringList comments;
    for (const QString &field : extra)
        comments << QStringLiteral("--comment") << field;
    bool made = false;
    switch (format.format) {
    case AudioFormat::mp3:
        made = run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--id3v1-only"),
                                            QStringLiteral("--tt"), QStringLiteral("Own title"), wav, out});
        break;
    case AudioFormat::flac: {
        QStringList tags;
        for (const QString &field : extra)
            tags << QStringLiteral("-T") << field;
        made = run(QStringLiteral("flac"), QStringList{QStringLiteral("--silent"), QStringLiteral("-f"),
                                                       QStringLiteral("-T"), QStringLiteral("ORGANIZATION=Own label")} +
                                               tags + QStringList{QStringLiteral("-o"), out, wav});
        break;
    }
    case AudioFormat::oggVorbis:
        made = run(QStringLiteral("oggenc"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--comment"),
                                                         QStringLiteral("ORGANIZATION=Own label")} +
                                                 comments + QStringList{QStringLiteral("-o"), out, wav});
        break;
    case AudioFormat::opus:
        made = run(QStringLiteral("opusenc"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--comment"),
                                                          QStringLiteral("ORGANIZATION=Own label")} +
                                                  comments + QStringList{wav, out});
        break;
    }
    if (!made)
        return {};
    TrackTags tags;
    tags.artist = "Artist Ä";
    tags.album = "Album";
    tags.trackNumber = 3;
    const TagWriteResult written = writeTags(out.toStdString(), format.format, tags);
    EXPECT_TRUE(written.ok) << written.error;
    return out;
}

// Key -> values as readTags.py prints them.
using Fields = std::map<std::string, std::vector<std::string>>;

inline Fields mutagenFields(const Format &format, const QString &path)
{
    QByteArray output;
    Fields fields;
    if (!run(QString::fromLatin1(kPython),
             {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readTags.py"), QLatin1String(format.extension),
              path},
             &output))
        return fields;
    const QJsonObject object = QJsonDocument::fromJson(output).object().value(QStringLiteral("fields")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        for (const QJsonValue &value : it.value().toArray())
            fields[it.key().toStdString()].push_back(value.toString().toStdString());
    return fields;
}

// The key of a field as readTags.py names it: "TXXX:NAME" in ID3v2.
inline std::string keyOf(const Format &format, const std::string &name)
{
    return format.format == AudioFormat::mp3 ? "TXXX:" + name : name;
}

// What the file's audio decodes to (the MPEG frames themselves for MP3), so
// a retag that touched the audio shows.
inline QByteArray audioOf(const Format &format, const QString &path, const QTemporaryDir &dir)
{
    const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
    QFile::remove(wav);
    switch (format.format) {
    case AudioFormat::mp3: {
        // Everything after the ID3v2 tag and before the ID3v1 tag.
        const QByteArray bytes = readAll(path);
        qsizetype start = 0;
        if (bytes.startsWith("ID3") && bytes.size() > 10) {
            const auto size = [&](int i) { return qsizetype(std::uint8_t(bytes[6 + i]) & 0x7F); };
            start = 10 + (size(0) << 21 | size(1) << 14 | size(2) << 7 | size(3));
        }
        const qsizetype end = bytes.size() - (bytes.right(128).startsWith("TAG") ? 128 : 0);
        return bytes.mid(start, end - start);
    }
    case AudioFormat::flac:
        run(QStringLiteral("flac"),
            {QStringLiteral("--silent"), QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("-o"), wav, path});
        break;
    case AudioFormat::oggVorbis:
        run(QStringLiteral("oggdec"), {QStringLiteral("--quiet"), QStringLiteral("-o"), wav, path});
        break;
    case AudioFormat::opus:
        run(QStringLiteral("opusdec"), {QStringLiteral("--quiet"), path, wav});
        break;
    }
    const QByteArray decoded = readAll(wav);
    EXPECT_GT(decoded.size(), 1000) << "nothing decoded from " << path.toStdString();
    return QCryptographicHash::hash(decoded, QCryptographicHash::Sha256);
}

} // namespace retagtest
