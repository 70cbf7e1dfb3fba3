#include "app/runDirectories.h"

#include "core/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string withSlash(const QString &folder)
{
    std::string path = QFile::encodeName(folder).toStdString();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

QString RunDirectories::musicFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool RunDirectories::fill(conversion::ConversionSettings &settings)
{
    const bool grabs = !settings.trackNumbers.empty();
    const bool encodes = grabs || !settings.wavQueue.empty();
    if (encodes && !settings.mp3Directory.empty()) {
        // A folder the user named and that is not there yet is made, with
        // the folders above it.
        std::error_code error;
        const std::filesystem::path folder(settings.mp3Directory);
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
            error.clear();
            std::filesystem::create_directories(folder, error);
            if (error) {
                showError(
                    QCoreApplication::translate("RunDirectories", "The MP3 directory %1 cannot be made: %2.")
                        .arg(report::text(settings.mp3Directory.c_str()), report::text(std::strerror(error.value()))));
                return false;
            }
        }
    }
    if (encodes && settings.mp3Directory.empty()) {
        const QString music = musicFolder();
        // A folder that cannot be made is reported by the run's own check.
        QDir().mkpath(music);
        settings.mp3Directory = withSlash(music);
    }
    // The run grabs into a private folder it makes inside this one.
    if (grabs && settings.tempDirectory.empty())
        settings.tempDirectory = withSlash(QDir::tempPath());
    return true;
}

void RunDirectories::removeTemporary(conversion::ConversionJob &job)
{
    job.ledger().removeFolders();
}
