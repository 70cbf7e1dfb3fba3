#include "discfiles/playlist.h"

#include <QDir>
#include <QFileInfo>

namespace discfiles {

namespace {

// A line break in a name would end the #EXTINF line early.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString playlistText(const QString &playlistPath, const std::vector<PlaylistEntry> &entries)
{
    const QDir folder = QFileInfo(playlistPath).absoluteDir();
    QString out = QStringLiteral("#EXTM3U\n");
    for (const PlaylistEntry &entry : entries) {
        const QString name = entry.artist.isEmpty() ? entry.title : entry.artist + QStringLiteral(" - ") + entry.title;
        out += QStringLiteral("#EXTINF:%1,%2\n").arg(entry.seconds < 0 ? -1 : entry.seconds).arg(oneLine(name));
        out += oneLine(QDir::fromNativeSeparators(folder.relativeFilePath(QFileInfo(entry.path).absoluteFilePath()))) +
               QLatin1Char('\n');
    }
    return out;
}

} // namespace discfiles
