// What the AccurateRip checksums and the CRC32 cost while a track is read:
// a five-minute track read in the blocks the run reads with, once alone and
// once feeding every block to the checksums. From the disk (the file's pages
// dropped from the cache before each read: the target), and from the page
// cache, where the read is a copy from memory and the checksums' own speed
// shows.
#include "accuraterip/checksums.h"

#include "bench/support/benchTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTrackSamples = 5 * 60 * 44100;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr int kRounds = 7;

// Reads the file in blocks, handing each to use after begin; the best of
// kRounds.
double bestRead(const std::string &name, bool fromDisk, const std::function<void()> &begin,
                const std::function<void(const char *, std::size_t)> &use)
{
    std::vector<char> block(kBlockBytes);
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        best = std::min(best, millisecondsOf([&] {
                            begin();
                            const int fd = ::open(name.c_str(), O_RDONLY);
                            if (fd < 0)
                                return;
                            if (fromDisk) {
                                ::fdatasync(fd);
                                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                            }
                            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
                            ssize_t got = 0;
                            while ((got = ::read(fd, block.data(), block.size())) > 0)
                                use(block.data(), std::size_t(got));
                            ::close(fd);
                        }));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.raw"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        std::vector<char> bytes(kTrackSamples * 4);
        std::uint32_t state = 1;
        for (char &b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = char(state >> 24);
        }
        file.write(bytes.data(), qint64(bytes.size()));
    }
    const std::string name = QFile::encodeName(path).toStdString();
    std::uint64_t touched = 0;
    std::optional<accuraterip::ChecksumAccumulator> sums;
    const double mb = double(kTrackSamples * 4) / 1e6;
    for (const bool fromDisk : {true, false}) {
        const double alone = bestRead(
            name, fromDisk, [] {},
            [&](const char *bytes, std::size_t size) { touched += std::uint8_t(bytes[size - 1]); });
        const double checked = bestRead(
            name, fromDisk,
            [&] {
                sums.emplace(kTrackSamples, accuraterip::TrackPlace{true, true});
            },
            [&](const char *bytes, std::size_t size) { sums->add(bytes, size); });
        const char *where = fromDisk ? "disk" : "page cache";
        std::printf("%-10s read alone:         %8.2f ms (%5.0f MB/s)\n", where, alone, mb / alone * 1000);
        std::printf("%-10s read and checksums: %8.2f ms (%5.0f MB/s)\n", where, checked, mb / checked * 1000);
        std::printf("%-10s ratio:              %8.2fx%s\n", where, checked / alone,
                    fromDisk ? " (target within 1.2x)" : "");
    }
    const accuraterip::TrackChecksums result = sums->result();
    std::printf("[%08x %08x %08x %llu]\n", result.v1, result.v2, result.crc32,
                static_cast<unsigned long long>(touched));
    return 0;
}
