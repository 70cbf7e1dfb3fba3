/*
 * Finds the tool definition file and reads its grabbers and encoders into one ToolLists. The
 * candidate folders are built in order of precedence, the search stops at the first folder that
 * has the file, and the file is then read once for each kind of tool. A failure is not thrown or
 * logged: it ends up as translated text in problem, next to whatever lists were read. The lookups
 * by id then work on the filled lists.
 */
#include "tools/toolLists.h"

#include "core/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#ifndef QUENDRIL_DATA_FROM_BIN
// Taken relative to the folder of the executable. A build may define its own value, which must be
// a string literal because it is joined to "/" at compile time.
#define QUENDRIL_DATA_FROM_BIN "../share/quendril"
#endif

namespace {

QString folderOf(const QString &path)
{
    // Cleaning resolves ".." in the text, so "/usr/bin/../share/quendril" becomes
    // "/usr/share/quendril/" and equal folders compare equal. The root already ends in a slash and
    // gets no second one.
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Why a file that is there gives no lists.
QString unreadableReason(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The order matters: errno is only meaningful right after access fails. A readable directory
    // passes that test and is caught by the next one; what remains is reported as a plain input
    // error.
    if (::access(name.constData(), R_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!QFileInfo(path).isFile())
        return QCoreApplication::translate("ToolLists", "not a regular file");
    return QString::fromLocal8Bit(std::strerror(EIO));
}

} // namespace

// The id must match exactly, case included. The pointer leads into the vector, so it holds only
// until that list is changed or destroyed.
const GrabberEntry *ToolLists::findGrabber(std::string_view id) const
{
    const auto found =
        std::find_if(grabbers.begin(), grabbers.end(), [id](const GrabberEntry &e) { return e.grabberid == id; });
    return found == grabbers.end() ? nullptr : &*found;
}

const EncoderEntry *ToolLists::findEncoder(std::string_view id) const
{
    const auto found =
        std::find_if(encoders.begin(), encoders.end(), [id](const EncoderEntry &e) { return e.encoderid == id; });
    return found == encoders.end() ? nullptr : &*found;
}

const ToolLists &noToolLists()
{
    static const ToolLists none;
    return none;
}

QStringList toolFileFolders()
{
    // The current directory only when local files count (never with
    // --no-local-files, as the desktop entry starts the program).
    QStringList folders;
    if (localFilesUsed())
        folders << folderOf(QDir::currentPath());
    // GenericConfigLocation: $XDG_CONFIG_HOME first, then each of $XDG_CONFIG_DIRS.
    for (const QString &config : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        folders << folderOf(config + QStringLiteral("/quendril"));
    if (QCoreApplication::instance())
        folders << folderOf(QCoreApplication::applicationDirPath() + QStringLiteral("/" QUENDRIL_DATA_FROM_BIN));
    // The first of two equal folders stays, so the precedence is kept.
    folders.removeDuplicates();
    return folders;
}

ToolLists readToolLists(const QStringList &folders)
{
    ToolLists lists;
    QStringList searched;
    for (const QString &folder : folders) {
        searched << folder;
        const QString path = folder + QString::fromLatin1(kToolDefinitionFile);
        const QFileInfo info(path);
        // A dangling link does not exist for QFileInfo but is still a link. It ends the search
        // too, so the user hears about it instead of silently getting the file of a later folder.
        if (!info.exists() && !info.isSymLink())
            continue;
        lists.file = path;
        break;
    }
    const QString places = searched.join(QStringLiteral(", "));
    if (lists.file.isEmpty()) {
        // All texts go into one arg call, so a "%2" inside a folder name is not taken for a
        // placeholder.
        lists.problem = QCoreApplication::translate("ToolLists", "No tool definition file %1 found; looked in %2.")
                            .arg(QString::fromLatin1(kToolDefinitionFile), places);
        return lists;
    }
    const QByteArray name = QFile::encodeName(lists.file);
    if (!readGrabberDefinitions(name.constData(), lists.grabbers) ||
        !readEncoderDefinitions(name.constData(), lists.encoders)) {
        lists.problem =
            QCoreApplication::translate("ToolLists", "The tool definition file %1 cannot be read: %2; looked in %3.")
                .arg(lists.file, unreadableReason(lists.file), places);
        return lists;
    }
    // These texts are only marked for translation here and translated below. With one list empty
    // the other remains usable; nullptr leaves problem empty.
    const char *missing = lists.grabbers.empty() && lists.encoders.empty()
                              ? QT_TRANSLATE_NOOP("ToolLists", "no grabber and no encoder")
                          : lists.grabbers.empty() ? QT_TRANSLATE_NOOP("ToolLists", "no grabber")
                          : lists.encoders.empty() ? QT_TRANSLATE_NOOP("ToolLists", "no encoder")
                                                   : nullptr;
    if (missing)
        lists.problem =
            QCoreApplication::translate("ToolLists", "The tool definition file %1 defines %2; looked in %3.")
                .arg(lists.file, QCoreApplication::translate("ToolLists", missing), places);
    return lists;
}

ToolLists readToolLists()
{
    return readToolLists(toolFileFolders());
}
