// Any body given to the dBAR reader: it answers pressings of exactly the
// ids asked for, each with as many tracks as its count says and their bytes
// adding up to the body, or an error, and never reads outside the body.
#include "accuraterip/dbarAnswer.h"
#include "fuzz/fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The ids of the first header, when there is one, so that pressings get read.
    accuraterip::DiscIds asked{2, 0x61a8, 0x11171, 0x19010a03};
    if (size >= 13) {
        asked.audioTracks = data[0];
        asked.id1 = std::uint32_t(data[1]) | std::uint32_t(data[2]) << 8 | std::uint32_t(data[3]) << 16 |
                    std::uint32_t(data[4]) << 24;
    }
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const accuraterip::DbarAnswer answer = accuraterip::readDbarAnswer(body, asked, QStringLiteral("server"));
    if (!answer.ok()) {
        check(answer.pressings.empty());
        return 0;
    }
    std::size_t bytes = 0;
    for (const accuraterip::Pressing &pressing : answer.pressings) {
        check(pressing.ids == asked);
        check(pressing.tracks.size() == std::size_t(asked.audioTracks));
        bytes += 13 + 9 * pressing.tracks.size();
    }
    check(bytes == size && size > 0);
    return 0;
}
