#include "core/regularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool refuseUnlessRegular(const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return false;
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return true;
}

} // namespace

int openRegularFile(const std::string &path)
{
    // Looked at before the open, so a device node is never opened; looked at
    // again on the descriptor, since the name may have been replaced between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || refuseUnlessRegular(info))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || refuseUnlessRegular(info)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Reads of a regular file do not heed O_NONBLOCK, but whoever gets the
    // descriptor should not have to think about it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int openRegularFileOnce(const std::string &path, std::uint64_t &size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || refuseUnlessRegular(info)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    size = std::uint64_t(info.st_size);
    return fd;
}

bool isRegularFileOrAbsent(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}
