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
        auto temporary = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quendril-XXXXXX"));
        if (!temporary->isValid()) {
            // The run then refuses the folder with the system's reason.
            settings.tempDirectory = withSlash(QDir::tempPath() + QStringLiteral("/quendril"));
            return;
        }
        std::erase_if(temporaries_, [](const std::weak_ptr<QTemporaryDir> &folder) { return folder.expired(); });
        temporaries_.push_back(temporary);
        settings.tempDirectory = withSlash(temporary->path());
        // The folder goes when this run ends, not when a later one does; a
        // run that ends for Stop or a failure ends at the first program end,
        // and the programs still being terminated may write into the folder
        // until their own ends.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(&job, &conversion::ConversionJob::finished, &job, [temporary, connection, &job]() mutable {
                if (job.awaitingEnds())
                    return;
                temporary.reset();
                QObject::disconnect(*connection);
            });
    }
}

void RunDirectories::removeTemporary()
{
    for (const std::weak_ptr<QTemporaryDir> &folder : temporaries_) {
        if (const std::shared_ptr<QTemporaryDir> temporary = folder.lock())
            temporary->remove();
    }
}

QString RunDirectories::temporaryFolder() const
{
    const std::shared_ptr<QTemporaryDir> temporary = temporaries_.empty() ? nullptr : temporaries_.back().lock();
    return temporary ? temporary->path() : QString();
}
