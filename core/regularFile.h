#pragma once

#include <QString>
#include <cstdint>
#include <string>

// Every file the program reads by name goes through here first. A named pipe,
// a device or a directory standing under a data file's name is refused
// without ever waiting on it: opening a pipe that has no writer, or reading
// it, would hold the program up for good.

// Opens path read-only for a regular file only. The open itself never waits
// (O_NONBLOCK), and a device is not even opened, so opening cannot rewind a
// tape or lock a drive. The descriptor is returned in blocking mode with
// close-on-exec set. On failure returns -1 with errno set: the open's or
// stat's own error, EISDIR for a directory, EINVAL for anything else that is
// no regular file.
int openRegularFile(const std::string &path);

// For reading a file's start by name many times over (the WAV list's
// headers): one open and one fstat. The open never waits (O_NONBLOCK, which
// reads of a regular file do not heed, so it is left set), and a pipe, device,
// socket or directory is closed again unread. Unlike openRegularFile a device
// node is opened (without waiting); nothing is ever read from it. size is set
// to the file's length. Failures as openRegularFile's.
int openRegularFileOnce(const std::string &path, std::uint64_t &size);

// True when path names a regular file (symbolic links followed) or nothing at
// all, so a reader that opens by name itself, such as QSettings, may be given
// it: a missing file is created there, an existing one is read without
// waiting. False for a pipe, device, socket or directory, for an empty path, and
// when the path cannot be looked at (a component is no directory, no search
// permission).
bool isRegularFileOrAbsent(const QString &path);
