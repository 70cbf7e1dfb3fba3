// What is left to parse of a CDDB-over-HTTP answer once the HTTP client has
// taken it: the body cut into reply lines for the CDDB readers, whatever its
// bytes, and a proxy setting read from any text. The first byte picks the
// size of the caller's line buffer.
#include "cddb/httpConnection.h"
#include "fuzzInput.h"
#include "net/httpClient.h"

#include <QByteArray>
#include <QString>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A buffer of one byte holds only the NUL: the readers never use one.
    const std::size_t room = std::size_t(data[0]) % 255 + 2;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QByteArray joined;
    qsizetype position = 0;
    char line[257];
    for (std::size_t calls = 0;; ++calls) {
        check(calls <= size); // every call but the last takes a byte at least
        std::memset(line, 'X', sizeof line);
        const qsizetype before = position;
        const char *got = bodyLine(body, position, line, room);
        check(got == line);
        const void *end = std::memchr(line, '\0', room);
        check(end != nullptr);
        const std::size_t length = std::size_t(static_cast<const char *>(end) - line);
        const std::size_t consumed = std::size_t(position - before);
        check(consumed < room && length <= consumed);
        if (consumed == 0)
            break;
        joined.append(line, qsizetype(consumed));
        if (length < consumed)
            continue; // a NUL byte ends the line's text early
        // A line ends at its line feed, at the buffer's room, or at the body's end.
        const char *feed = static_cast<const char *>(std::memchr(line, '\n', length));
        check(feed == nullptr || feed == line + length - 1);
        check(feed != nullptr || length == room - 1 || position == body.size());
    }
    // Nothing lost, nothing made up: the lines are the body.
    check(joined == body);

    const std::optional<QNetworkProxy> proxy = net::proxyOf(QString::fromUtf8(body));
    check(!proxy || (!proxy->hostName().isEmpty() && proxy->port() > 0));
    return 0;
}
