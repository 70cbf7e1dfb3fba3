// Any bytes an HTTP server or proxy may send as the response to a CDDB
// request: the status line, header and chunk readers end at the end of the
// data, never store past their buffers, and the body comes out as lines
// that fit the caller's buffer.
#include "cddb/httpConnection.h"
#include "fuzzInput.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    // The whole response is there before the request goes out, then the
    // server's side ends: every read ends at the data's end at the latest.
    if (size > 0 && ::write(fds[1], data, size) != ssize_t(size)) {
        ::close(fds[0]);
        ::close(fds[1]);
        return 0;
    }
    ::shutdown(fds[1], SHUT_WR);

    HttpConnection http;
    http.socket = fds[0];
    http.connected = 1;
    http.host = "cddb.invalid";
    const int status = http.get(HttpConnection::kKeepAlive, "/~cddb/cddb.cgi?cmd=sites");
    if (status >= 0) {
        char line[64];
        for (std::size_t lines = 0; lines <= size; ++lines) {
            std::memset(line, 'X', sizeof line);
            if (!http.readBodyLine(line, sizeof line))
                break;
            check(std::memchr(line, '\0', sizeof line) != nullptr);
            if (line[0] == '\0')
                break;
        }
    }
    ::close(fds[1]);
    return 0;
}
