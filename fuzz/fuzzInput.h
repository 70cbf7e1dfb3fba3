#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// A property every input must keep; a failure is a crash the fuzzer keeps.
inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The readers under test take a path, so each input is written to one file
// of this process, reused for every run.
class FuzzInputFile {
public:
    FuzzInputFile()
    {
        const char *dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/quendril-fuzz-XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~FuzzInputFile()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    FuzzInputFile(const FuzzInputFile &) = delete;
    FuzzInputFile &operator=(const FuzzInputFile &) = delete;

    // Replaces the file's contents by the input; returns its path.
    const std::string &write(const std::uint8_t *data, std::size_t size)
    {
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) {
            std::perror("writing the fuzz input");
            std::abort();
        }
        return path_;
    }

private:
    int fd_ = -1;
    std::string path_;
};
