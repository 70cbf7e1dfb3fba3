#include "app/runDirectories.h"

#include <QFile>

#include <QDir>
#include <QStandardPaths>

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

void RunDirectories::fill(conversion::ConversionSettings &settings, conversion::ConversionJob &job)
{
    const bool grabs = !settings.trackNumbers.empty();
    const bool encodes = grabs || !settings.wavQueue.empty();
    if (encodes && settings.mp3Directory.empty()) {
        const QString music = musicFolder();
        // A folder that cannot be made is reported by the run's own check.
        QDir().mkpath(music);
        settings.mp3Directory = withSlash(music);
    }
    if (grabs && settings.tempDirectory.empty()) {
        QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/quendril-XXXXXX"));
        if (!temporary.isValid()) {
            // The run then refuses the folder with the system's reason.
            settings.tempDirectory = withSlash(QDir::tempPath() + QStringLiteral("/quendril"));
            return;
        }
        // The folder goes when this run ends, not when a later one does.
        temporary.setAutoRemove(false);
        job.ledger().addFolder(QFile::encodeName(temporary.path()).toStdString());
        settings.tempDirectory = withSlash(temporary.path());
    }
}

void RunDirectories::removeTemporary(conversion::ConversionJob &job)
{
    job.ledger().removeFolders();
}
