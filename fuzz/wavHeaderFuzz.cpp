// Any file given to the WAV reader: it answers -1, -2 or a handle positioned
// at the first sample byte, and never reads outside its buffers or leaks a file.
#include "fuzz/fuzzInput.h"
#include "wav/wavHeader.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {
const std::uint8_t kFmt[] = {'f', 'm', 't'}; // the reader takes "fmt" with any fourth byte
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FuzzInputFile input;
    const std::string &path = input.write(data, size);

    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0) {
        if (handle != kWavOpenFailed && handle != kWavNotWave) {
            __builtin_trap();
        }
        return 0;
    }
    const off_t position = ::lseek(handle, 0, SEEK_CUR);
    // The data starts after at least the RIFF header, a format chunk and a
    // data chunk header, and right after the header of a chunk named "data"
    // with a format chunk before it; its length is that chunk's size field or
    // the rest of the file, and never reaches past the file.
    const auto at = static_cast<std::uint64_t>(position);
    if (position < 12 + 24 + 8 || at + header.dataLength64 > size || std::memcmp(data + at - 8, "data", 4) != 0 ||
        std::search(data + 12, data + at - 8, kFmt, kFmt + 3) == data + at - 8) {
        __builtin_trap();
    }
    const std::uint64_t sizeField = std::uint64_t(data[at - 4]) | std::uint64_t(data[at - 3]) << 8 |
                                    std::uint64_t(data[at - 2]) << 16 | std::uint64_t(data[at - 1]) << 24;
    if (header.dataLength64 != sizeField && header.dataLength64 != size - at) {
        __builtin_trap();
    }
    if (header.dataLength != std::min<std::uint64_t>(header.dataLength64, 0xFFFFFFFFu)) {
        __builtin_trap();
    }
    closeWavFile(handle);
    return 0;
}
