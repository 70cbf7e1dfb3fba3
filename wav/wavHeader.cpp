#include "wav/wavHeader.h"

#include "core/regularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Chunk headers are read through a window of the file, so a file made of
// many tiny chunks is walked without one system call per chunk. The first
// read is small (a plain header fits in it); each refill doubles it.
class ChunkReader {
public:
    ChunkReader(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

    // The n bytes at pos; false when the file ends before them or reading fails.
    bool readAt(std::uint64_t pos, void *out, std::size_t n)
    {
        if (pos > fileSize_ || n > fileSize_ - pos) {
            return false;
        }
        if (pos < windowStart_ || pos + n > windowStart_ + windowSize_) {
            if (!fill(pos)) {
                return false;
            }
            if (pos + n > windowStart_ + windowSize_) {
                return false;
            }
        }
        std::memcpy(out, window_.get() + (pos - windowStart_), n);
        return true;
    }

private:
    bool fill(std::uint64_t pos)
    {
        windowStart_ = pos;
        windowSize_ = 0;
        // No more than the file holds, so a short file is read in one call.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(fillSize_, fileSize_ - std::min(pos, fileSize_)));
        fillSize_ = std::min(fillSize_ * 2, kWindowSize);
        while (windowSize_ < want) {
            const ssize_t got =
                ::pread(fd_, window_.get() + windowSize_, want - windowSize_, static_cast<off_t>(pos + windowSize_));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            windowSize_ += static_cast<std::size_t>(got);
        }
        return windowSize_ > 0;
    }

    int fd_;
    std::uint64_t fileSize_;
    static constexpr std::size_t kWindowSize = 65536;
    std::size_t fillSize_ = 512;
    // On the heap: the reader may run on a thread with a small stack.
    std::unique_ptr<unsigned char[]> window_{new unsigned char[kWindowSize]}; // only the filled part is read
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

std::uint16_t le16(const unsigned char *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The tail shared by the sub-format GUIDs that carry a plain format tag in
// their first two bytes: {xxxxxxxx-0000-0010-8000-00aa00389b71}.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Chunk {
    unsigned char id[4];
    std::uint32_t size;
};

bool readChunkHeader(ChunkReader &reader, std::uint64_t pos, Chunk &chunk)
{
    unsigned char bytes[8];
    if (!reader.readAt(pos, bytes, sizeof bytes)) {
        return false;
    }
    std::memcpy(chunk.id, bytes, 4);
    chunk.size = le32(bytes + 4);
    return true;
}

// Where the chunk at pos ends: its data is followed by a pad byte when its
// size is odd.
std::uint64_t nextChunk(std::uint64_t pos, const Chunk &chunk)
{
    return pos + 8 + chunk.size + (chunk.size & 1u);
}

// Walks the chunks; on success header holds the format, dataPos is the
// position of the first sample byte and dataSize the data chunk's size field.
bool readHeader(ChunkReader &reader, WavHeader &header, std::uint64_t &dataPos, std::uint32_t &dataSize,
                std::uint32_t &riffSize)
{
    unsigned char riff[12];
    if (!reader.readAt(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    riffSize = le32(riff + 4);

    // A format chunk holds at least the 16 bytes we read; longer ones (18,
    // 40 and more) carry extensions after them.
    std::uint64_t pos = sizeof riff;
    Chunk chunk{};
    unsigned char format[40];
    for (;;) {
        if (!readChunkHeader(reader, pos, chunk)) {
            return false;
        }
        if (std::memcmp(chunk.id, "fmt", 3) == 0 && chunk.size >= 16) {
            const std::size_t wanted = std::min<std::uint32_t>(chunk.size, sizeof format);
            if (!reader.readAt(pos + 8, format, wanted)) {
                return false;
            }
            header.formatTag = le16(format);
            header.channels = le16(format + 2);
            header.sampleRate = le32(format + 4);
            header.byteRate = le32(format + 8);
            header.bitsPerSample = le16(format + 14);
            if (header.formatTag == WAVE_FORMAT_EXTENSIBLE && wanted >= 40 &&
                std::memcmp(format + 26, kSubFormatTail, sizeof kSubFormatTail) == 0) {
                header.formatTag = le16(format + 24);
            }
            pos = nextChunk(pos, chunk);
            break;
        }
        pos = nextChunk(pos, chunk);
    }

    for (;;) {
        if (!readChunkHeader(reader, pos, chunk)) {
            return false;
        }
        if (std::memcmp(chunk.id, "data", 4) == 0) {
            dataPos = pos + 8;
            dataSize = chunk.size;
            return true;
        }
        pos = nextChunk(pos, chunk);
    }
}

// The bytes of sample data: the data chunk's size, so chunks after it (LIST,
// id3, cue points that editors append) do not count. The rest of the file is
// taken when the size cannot be right: a writer that streamed the file left
// 0xFFFFFFFF (or 0 in an unfinished header), the file ends before the stated
// size, or data past 4 GiB left only the low 32 bits of its size.
std::uint64_t sampleBytes(std::uint32_t dataSize, std::uint32_t riffSize, std::uint64_t dataPos, std::uint64_t fileSize)
{
    const std::uint64_t rest = fileSize - dataPos;
    const bool riffUnknown = riffSize == 0 || riffSize == 0xFFFFFFFFu || std::uint64_t(riffSize) + 8 != fileSize;
    if (dataSize == 0xFFFFFFFFu || (dataSize == 0 && riffUnknown) || dataSize > rest)
        return rest;
    if (rest > 0xFFFFFFFFu && dataSize == (rest & 0xFFFFFFFFu))
        return rest;
    return dataSize;
}

} // namespace

int openWavFile(const std::string &path, WavHeader &header)
{
    // A pipe or device under a WAV name is refused, and never waited on.
    int fd = openRegularFile(path);
    if (fd < 0) {
        return kWavOpenFailed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return kWavOpenFailed;
    }
    if (fd == 0) {
        // Handles are greater than 0; descriptor 0 is free only when stdin was closed.
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0) {
            return kWavOpenFailed;
        }
        fd = moved;
    }

    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    WavHeader found;
    std::uint64_t dataPos = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t riffSize = 0;
    {
        ChunkReader reader(fd, fileSize);
        if (!readHeader(reader, found, dataPos, dataSize, riffSize) ||
            ::lseek(fd, static_cast<off_t>(dataPos), SEEK_SET) < 0) {
            ::close(fd);
            return kWavNotWave;
        }
    }
    found.dataLength64 = sampleBytes(dataSize, riffSize, dataPos, fileSize);
    found.dataLength = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(found.dataLength64, std::numeric_limits<std::uint32_t>::max()));
    header = found;
    return fd;
}

WavRead readWavHeader(const std::string &path, WavHeader &header, std::uint64_t &fileSize)
{
    std::uint64_t size = 0;
    const int fd = openRegularFileOnce(path, size);
    if (fd < 0)
        return WavRead::NotOpened;
    fileSize = size;
    WavHeader found;
    std::uint64_t dataPos = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t riffSize = 0;
    bool read = false;
    {
        ChunkReader reader(fd, size);
        read = readHeader(reader, found, dataPos, dataSize, riffSize);
    }
    ::close(fd);
    if (!read)
        return WavRead::NotWave;
    found.dataLength64 = sampleBytes(dataSize, riffSize, dataPos, size);
    found.dataLength = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(found.dataLength64, std::numeric_limits<std::uint32_t>::max()));
    header = found;
    return WavRead::Wave;
}

void closeWavFile(int handle)
{
    if (handle > 0) {
        ::close(handle);
    }
}
