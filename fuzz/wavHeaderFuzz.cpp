// Any file given to the WAV reader: it answers -1, -2 or a handle positioned
// at the first sample byte, and never reads outside its buffers or leaks a file.
#include "fuzz/fuzzInput.h"
#include "wav/wavHeader.h"

#include <unistd.h>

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
    // The data starts after at least the RIFF header, a format chunk and a data chunk header.
    if (position < 12 + 24 + 8 || static_cast<std::uint64_t>(position) + header.dataLength64 != size ||
        header.dataLength != header.dataLength64) {
        __builtin_trap();
    }
    closeWavFile(handle);
    return 0;
}
