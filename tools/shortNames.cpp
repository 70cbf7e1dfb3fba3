/*
 * Derives 8.3 names and paths from long ones, finds an unused variant and renames files without
 * replacing others. shortPath builds on shortName, both to convert the file name and to test
 * whether a directory is already short. freeShortPath takes such a path and numbers it when it is
 * in use, asking nameTaken about the disk. renameNoReplace checks the target again at the time of
 * the rename, since finding a free name creates nothing.
 */
#include "tools/shortNames.h"

#include "core/strings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace shortnames {

namespace {

// The sets pair up by position ("[" becomes "(", ";" becomes "!"), so both must keep the same
// length and order.
constexpr std::string_view kFromSet = ". +[];=,~";
constexpr std::string_view kToSet = "__-()!-__";
constexpr std::size_t kMaxPath = 511;

struct SplitName {
    std::string base;
    std::string extension; // without the "."
};

SplitName splitName(std::string_view name)
{
    // Only the last dot separates: "archive.tar.gz" has the base "archive.tar", which shortName
    // turns into "archive_".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string joinName(const std::string &base, const std::string &extension)
{
    return extension.empty() ? base : base + "." + extension;
}

} // namespace

std::string shortName(std::string_view name)
{
    SplitName parts = splitName(name);
    parts.base = cutUtf8(parts.base, 8);
    parts.extension = cutUtf8(parts.extension, 3);
    translateCharacters(parts.base, kToSet, kFromSet);
    translateCharacters(parts.extension, kToSet, kFromSet);
    return joinName(parts.base, parts.extension);
}

ShortPath shortPath(std::string_view path)
{
    const QString text = QString::fromUtf8(path.data(), qsizetype(path.size()));
    const std::string absolute = cutUtf8(QDir::cleanPath(QFileInfo(text).absoluteFilePath()).toStdString(), kMaxPath);

    const std::size_t lastSlash = absolute.rfind('/');
    const std::string directory = absolute.substr(0, lastSlash + 1); // from the root "/" to the last "/"
    const std::string fileName = absolute.substr(lastSlash + 1);

    ShortPath result;
    std::string kept = "/";
    std::size_t start = 1;
    while (start < directory.size()) {
        // The directory part ends with "/", so a slash is found for each component.
        const std::size_t end = directory.find('/', start);
        const std::string component = directory.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        // One long component discards the directories kept so far: "/data/My Music/song.flac"
        // becomes "/song.fla", because "My Music" would change to "My_Music".
        if (!equalsIgnoringAsciiCase(shortName(component), component)) {
            kept = "/";
            result.differs = true;
            break;
        }
        kept += component + "/";
    }
    result.path = kept;

    const std::string shortFile = shortName(fileName);
    if (!equalsIgnoringAsciiCase(shortFile, fileName))
        result.differs = true;
    result.path += shortFile;
    return result;
}

bool nameTaken(const std::string &path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling one counts. An error other than ENOENT leaves the
    // question open, and the name is then treated as taken.
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

std::string freeShortPath(const std::string &path, const std::vector<std::string> &alsoTaken)
{
    auto isFree = [&](const std::string &candidate) {
        return std::find(alsoTaken.begin(), alsoTaken.end(), candidate) == alsoTaken.end() && !nameTaken(candidate);
    };
    if (isFree(path))
        return path;

    const std::size_t slash = path.rfind('/');
    const std::string directory = path.substr(0, slash + 1);
    const SplitName parts = splitName(std::string_view(path).substr(slash + 1));
    for (int n = 1; n <= 99; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        // The suffix counts towards the 8 bytes: "longname.wav" becomes "longna~1.wav", and from
        // 10 on "longn~10.wav".
        const std::string base = cutUtf8(parts.base, 8 - suffix.size()) + suffix;
        const std::string candidate = directory + joinName(base, parts.extension);
        if (isFree(candidate))
            return candidate;
    }
    return {};
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as EEXIST for a taken target, are final, and errno is passed on as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: look first.
    if (nameTaken(to)) {
        // A successful lstat sets no error, so the reason is set here for the caller.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace shortnames
