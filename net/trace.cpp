#include "net/trace.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

void writeTrace(const char *data, std::size_t length)
{
    // A pipe nobody reads must not stop a lookup: a piece goes out only when
    // standard output can take it now (a pipe that polls writable takes
    // PIPE_BUF bytes without blocking), the rest is dropped.
    std::fflush(stdout);
    while (length > 0) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0)
            return;
        const std::size_t piece = std::min<std::size_t>(length, PIPE_BUF);
        const ssize_t written = ::write(STDOUT_FILENO, data, piece);
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}
