#pragma once

// Helpers of the grabber and encoder command tests.

#include "tools/launcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace toolcommandtest {

// A scratch directory whose path is made of 8.3 names only (/tmp/qXXXXXX), so
// files in it keep their directory when they get short names.
class ShortTempDir {
public:
    ShortTempDir()
    {
        char pattern[] = "/tmp/qXXXXXX";
        if (::mkdtemp(pattern))
            path_ = pattern;
    }
    ~ShortTempDir()
    {
        if (!path_.empty())
            QDir(QString::fromStdString(path_)).removeRecursively();
    }
    ShortTempDir(const ShortTempDir &) = delete;
    ShortTempDir &operator=(const ShortTempDir &) = delete;

    bool valid() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string mkdir(const std::string &name) const
    {
        QDir().mkpath(QString::fromStdString(file(name)));
        return file(name);
    }

private:
    std::string path_;
};

inline bool writeBytes(const std::string &path, const std::string &bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

inline std::string readBytes(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

inline bool exists(const std::string &path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// A 44-byte-header PCM WAV file, 44.1 kHz 16 bit, of frames frames of a
// quiet saw tooth.
inline bool writeWav(const std::string &path, int channels, std::uint32_t frames)
{
    auto le16 = [](std::string &s, std::uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto le32 = [&](std::string &s, std::uint32_t v) {
        le16(s, v & 0xFFFF);
        le16(s, v >> 16);
    };
    const std::uint32_t rate = 44100;
    const std::uint32_t blockAlign = std::uint32_t(channels) * 2;
    const std::uint32_t dataSize = frames * blockAlign;
    std::string wav = "RIFF";
    le32(wav, 36 + dataSize);
    wav += "WAVEfmt ";
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, std::uint32_t(channels));
    le32(wav, rate);
    le32(wav, rate * blockAlign);
    le16(wav, blockAlign);
    le16(wav, 16);
    wav += "data";
    le32(wav, dataSize);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            le16(wav, std::uint32_t(((i * 37 + std::uint32_t(c) * 11) % 2000) * 4) & 0xFFFF);
    return writeBytes(path, wav);
}

// A launcher and the exit code of each program it told the end of, by handle.
class EndReceiver final {
public:
    Launcher launcher;
    std::map<AppHandle, int> exitCodes;

    EndReceiver()
    {
        QObject::connect(&launcher, &Launcher::finished, &launcher,
                         [this](AppHandle app, int exitCode) { exitCodes[app] = exitCode; });
    }
    EndReceiver(const EndReceiver &) = delete;
    EndReceiver &operator=(const EndReceiver &) = delete;

    // Runs the event loop until the program's end has arrived; false when it
    // has not within the bound.
    bool waitFor(AppHandle app, int milliseconds = 60000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!exitCodes.count(app) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return exitCodes.count(app) != 0;
    }
};

} // namespace toolcommandtest
