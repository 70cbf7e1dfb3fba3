#pragma once

#include <QStringList>

// Helpers of the grabber and encoder command tests.

#include "support/wavFiles.h"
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

// A PCM WAV file of frames frames (44.1 kHz, 16 bit).
inline bool writeWav(const std::string &path, int channels, std::uint32_t frames)
{
    return wavtest::writePcmWav(QString::fromStdString(path), std::uint16_t(channels), frames);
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

// The arguments a launch gives its program, as texts.
inline QStringList argumentsOf(const LaunchRequest &launch)
{
    QStringList arguments;
    for (const std::string &argument : launch.arguments)
        arguments.append(QString::fromStdString(argument));
    return arguments;
}

} // namespace toolcommandtest
