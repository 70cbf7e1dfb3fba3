#include "wav/wavHeader.h"

#include "support/boundedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// RIFF files built chunk by chunk, so each case shows the layout it tests.
std::string le16(std::uint16_t v)
{
    return {char(v & 0xFF), char(v >> 8)};
}

std::string le32(std::uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A chunk with its RIFF pad byte when the data is of odd size.
std::string chunk(std::string_view id, std::string_view data)
{
    std::string bytes = std::string(id) + le32(std::uint32_t(data.size())) + std::string(data);
    if (data.size() % 2 != 0) {
        bytes += '\0';
    }
    return bytes;
}

// A chunk header whose size field says anything, followed by nothing.
std::string chunkHeader(std::string_view id, std::uint32_t size)
{
    return std::string(id) + le32(size);
}

// A compressed format states its own byte rate and block size.
std::string fmtData(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t byteRate = 0, std::uint16_t blockAlign = 0)
{
    return le16(tag) + le16(channels) + le32(rate) + le32(byteRate ? byteRate : rate * channels * bits / 8) +
           le16(blockAlign ? blockAlign : channels * bits / 8) + le16(bits);
}

// The 40-byte format of WAVE_FORMAT_EXTENSIBLE whose sub-format GUID carries subTag.
std::string extensibleData(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                           bool standardGuid = true)
{
    static const char tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    std::string guid = le16(subTag) + std::string(tail, 14);
    if (!standardGuid) {
        guid[10] = 'x';
    }
    return fmtData(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(3) + guid;
}

std::string riff(const std::string &chunks)
{
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

const std::string kPcm = fmtData(1, 2, 44100, 16);

std::string samples(std::size_t n)
{
    return std::string(n, '\x5A');
}

struct WavCase {
    const char *name;
    std::string bytes;
    int result; // 1: a handle; -1 or -2
    std::uint32_t formatTag = 1;
    std::uint32_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint32_t bits = 16;
    std::uint64_t dataPos = 0;  // the first sample byte; data length is the rest
    std::uint32_t byteRate = 0; // as stated; 0: channels x bits x rate / 8
};

std::vector<WavCase> wavCases()
{
    const std::string plain = riff(chunk("fmt ", kPcm) + chunk("data", samples(1000)));
    return {
        {"plain44ByteHeader", plain, 1, 1, 2, 44100, 16, 44},
        {"monoEightBit", riff(chunk("fmt ", fmtData(1, 1, 8000, 8)) + chunk("data", samples(10))), 1, 1, 1, 8000, 8,
         44},
        {"chunkBeforeFormat",
         riff(chunk("LIST", "INFOISFT" + le32(4) + "abcd") + chunk("fmt ", kPcm) + chunk("data", samples(100))), 1, 1,
         2, 44100, 16, 12 + 24 + 24 + 8},
        // Tags before the samples that fill more than one read of the file's start.
        {"longChunkBeforeData", riff(chunk("fmt ", kPcm) + chunk("LIST", samples(3000)) + chunk("data", samples(8))),
         1, 1, 2, 44100, 16, 12 + 24 + 3008 + 8},
        {"chunkBetweenFormatAndData", riff(chunk("fmt ", kPcm) + chunk("fact", le32(25)) + chunk("data", samples(8))),
         1, 1, 2, 44100, 16, 12 + 24 + 12 + 8},
        // Odd chunks are followed by a pad byte; the next chunk is found after it.
        {"oddChunkBeforeFormat", riff(chunk("junk", "abc") + chunk("fmt ", kPcm) + chunk("data", samples(4))), 1, 1, 2,
         44100, 16, 12 + 12 + 24 + 8},
        {"oddChunkBeforeData", riff(chunk("fmt ", kPcm) + chunk("note", "12345") + chunk("data", samples(4))), 1, 1, 2,
         44100, 16, 12 + 24 + 14 + 8},
        // Longer format chunks: the first 16 bytes are the format.
        {"format18", riff(chunk("fmt ", kPcm + le16(0)) + chunk("data", samples(4))), 1, 1, 2, 44100, 16, 12 + 26 + 8},
        {"format18Adpcm", riff(chunk("fmt ", fmtData(2, 1, 22050, 4) + le16(0)) + chunk("data", samples(4))), 1, 2, 1,
         22050, 4, 12 + 26 + 8},
        {"format17Padded", riff(chunk("fmt ", kPcm + "x") + chunk("data", samples(4))), 1, 1, 2, 44100, 16,
         12 + 26 + 8},
        // ADPCM format chunks as sox writes them: IMA with 20 bytes (samples
        // per block), Microsoft with 50 (and its coefficients); the byte rate
        // is the compressed one.
        {"imaAdpcmFormat20",
         riff(chunk("fmt ", fmtData(0x11, 1, 22050, 4, 11178, 256) + le16(2) + le16(505)) + chunk("fact", le32(22725)) +
              chunk("data", samples(256))),
         1, 0x11, 1, 22050, 4, 12 + 28 + 12 + 8, 11178},
        {"msAdpcmFormat50",
         riff(chunk("fmt ", fmtData(2, 1, 44100, 4, 22180, 1024) + le16(32) + le16(2036) + le16(7) + samples(28)) +
              chunk("fact", le32(44792)) + chunk("data", samples(1024))),
         1, 2, 1, 44100, 4, 12 + 58 + 12 + 8, 22180},
        {"extensiblePcm", riff(chunk("fmt ", extensibleData(1, 2, 48000, 24)) + chunk("data", samples(6))), 1, 1, 2,
         48000, 24, 12 + 48 + 8},
        {"extensibleFloat", riff(chunk("fmt ", extensibleData(3, 6, 96000, 32)) + chunk("data", samples(24))), 1, 3, 6,
         96000, 32, 12 + 48 + 8},
        {"extensibleForeignGuid",
         riff(chunk("fmt ", extensibleData(1, 2, 48000, 24, false)) + chunk("data", samples(6))), 1, 0xFFFE, 2, 48000,
         24, 12 + 48 + 8},
        // Extensible but too short to hold a sub-format: the tag stays as written.
        {"extensibleShort", riff(chunk("fmt ", fmtData(0xFFFE, 2, 44100, 16) + le16(0)) + chunk("data", samples(4))), 1,
         0xFFFE, 2, 44100, 16, 12 + 26 + 8},
        // Any identifier beginning with "fmt" is the format chunk.
        {"fmtWithOtherFourthLetter", riff(chunk(std::string_view("fmt\0", 4), kPcm) + chunk("data", samples(4))), 1, 1,
         2, 44100, 16, 44},
        // A format chunk too short to hold the format is stepped over.
        {"shortFormatThenRealOne", riff(chunk("fmt ", "12345678") + chunk("fmt ", kPcm) + chunk("data", samples(4))), 1,
         1, 2, 44100, 16, 12 + 16 + 24 + 8},
        // An unknown data size (a streamed file) counts to the end of the file.
        {"dataSizeUnknown", riff(chunk("fmt ", kPcm) + chunkHeader("data", 0xFFFFFFFF) + samples(10)), 1, 1, 2, 44100,
         16, 44},
        {"dataChunkWithoutSamples", riff(chunk("fmt ", kPcm) + chunkHeader("data", 0)), 1, 1, 2, 44100, 16, 44},
        {"riffSizeNotChecked", "RIFF" + le32(7) + "WAVE" + chunk("fmt ", kPcm) + chunk("data", samples(4)), 1, 1, 2,
         44100, 16, 44},

        {"empty", "", -2},
        {"elevenBytes", plain.substr(0, 11), -2},
        {"onlyRiffHeader", plain.substr(0, 12), -2},
        {"text", "This is a text file, not a sound.\n", -2},
        {"bigEndianRifx", "RIFX" + plain.substr(4), -2},
        {"avi", "RIFF" + le32(4) + "AVI " + chunk("fmt ", kPcm) + chunk("data", samples(4)), -2},
        {"truncatedChunkHeader", plain.substr(0, 18), -2},
        {"truncatedFormatData", plain.substr(0, 30), -2},
        {"truncatedBeforeData", plain.substr(0, 36), -2},
        {"truncatedDataHeader", plain.substr(0, 42), -2},
        {"noFormat", riff(chunk("data", samples(100))), -2},
        {"formatTooShortOnly", riff(chunk("fmt ", "12345678") + chunk("data", samples(4))), -2},
        {"noData", riff(chunk("fmt ", kPcm) + chunk("LIST", samples(20))), -2},
        {"dataBeforeFormat", riff(chunk("data", samples(4)) + chunk("fmt ", kPcm)), -2},
        {"chunkSizePastEnd", riff(chunkHeader("LIST", 0xFFFFFFF0) + chunk("fmt ", kPcm) + chunk("data", samples(4))),
         -2},
        {"formatSizePastEnd", riff(chunkHeader("fmt ", 0xFFFFFFFF) + kPcm), -2},
        {"chunkAfterFormatPastEnd", riff(chunk("fmt ", kPcm) + chunkHeader("LIST", 0x7FFFFFFF) + "data" + le32(0)), -2},
    };
}

class WavHeaderTable : public ::testing::TestWithParam<WavCase> {};

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

WavHeader sentinel()
{
    WavHeader h;
    h.sampleRate = h.channels = h.bitsPerSample = h.formatTag = h.byteRate = h.dataLength = 0xDEAD;
    h.dataLength64 = 0xDEAD;
    return h;
}

bool sameHeader(const WavHeader &a, const WavHeader &b)
{
    return a.sampleRate == b.sampleRate && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample &&
           a.formatTag == b.formatTag && a.byteRate == b.byteRate && a.dataLength == b.dataLength &&
           a.dataLength64 == b.dataLength64;
}

TEST_P(WavHeaderTable, readsOrRefuses)
{
    const WavCase &c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("case.wav")).toStdString();
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes.data(), qint64(c.bytes.size())), qint64(c.bytes.size()));
    }

    const int before = openDescriptorCount();
    // The list's reader, which keeps no file open, finds the same.
    WavHeader once = sentinel();
    std::uint64_t fileSize = 0;
    const WavRead read = readWavHeader(path, once, fileSize);
    EXPECT_EQ(openDescriptorCount(), before) << "readWavHeader left a file open";
    EXPECT_EQ(fileSize, c.bytes.size());
    EXPECT_EQ(read, c.result == 1 ? WavRead::Wave : c.result == -1 ? WavRead::NotOpened : WavRead::NotWave);

    WavHeader header = sentinel();
    const int handle = openWavFile(path, header);
    EXPECT_TRUE(sameHeader(once, header)) << "readWavHeader and openWavFile differ";
    if (c.result != 1) {
        EXPECT_EQ(handle, c.result);
        EXPECT_TRUE(sameHeader(header, sentinel())) << "values were set on failure";
        EXPECT_EQ(openDescriptorCount(), before) << "a file stayed open";
        return;
    }
    ASSERT_GT(handle, 0);
    EXPECT_EQ(header.formatTag, c.formatTag);
    EXPECT_EQ(header.channels, c.channels);
    EXPECT_EQ(header.sampleRate, c.sampleRate);
    EXPECT_EQ(header.bitsPerSample, c.bits);
    EXPECT_EQ(header.byteRate, c.byteRate ? c.byteRate : c.sampleRate * c.channels * c.bits / 8);
    EXPECT_EQ(header.dataLength64, c.bytes.size() - c.dataPos);
    EXPECT_EQ(header.dataLength, std::uint32_t(c.bytes.size() - c.dataPos));
    EXPECT_EQ(::lseek(handle, 0, SEEK_CUR), off_t(c.dataPos)) << "not at the first sample byte";
    closeWavFile(handle);
    EXPECT_EQ(openDescriptorCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, WavHeaderTable, ::testing::ValuesIn(wavCases()),
                         [](const auto &row) { return std::string(row.param.name); });

// The data chunk's size is what counts; the file's end only where that size
// cannot be right.
TEST(WavHeader, dataLengthIsTheDataChunksSize)
{
    const std::string head = chunk("fmt ", kPcm);
    struct Case {
        const char *name;
        std::string bytes;
        std::uint64_t length;
    };
    const Case cases[] = {
        // An editor's LIST chunk after the samples, and an id3 chunk after that.
        {"listAfterData", riff(head + chunk("data", samples(1000)) + chunk("LIST", samples(92))), 1000},
        {"id3AfterOddData", riff(head + chunk("data", samples(999)) + chunk("id3 ", samples(30))), 999},
        // Empty data with a chunk after it: the sizes agree, so 0 is meant.
        {"emptyDataThenList", riff(head + chunk("data", "") + chunk("LIST", samples(12))), 0},
        // A streamed file: the writer could not go back to fill in the sizes.
        {"streamedUnknownSize",
         "RIFF" + le32(0xFFFFFFFF) + "WAVE" + head + chunkHeader("data", 0xFFFFFFFF) + samples(500), 500},
        {"streamedZeroSizes", "RIFF" + le32(0) + "WAVE" + head + chunkHeader("data", 0) + samples(400), 400},
        // Cut short: the file ends before the stated size.
        {"truncated", riff(head + chunkHeader("data", 5000) + samples(300)), 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("t.wav")).toStdString();
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes.data(), qint64(c.bytes.size()));
        file.close();
        WavHeader header;
        const int handle = openWavFile(path, header);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(header.dataLength64, c.length);
        EXPECT_EQ(header.dataLength, std::uint32_t(c.length));
        closeWavFile(handle);
    }
}

TEST(WavHeader, pathsThatCannotBeOpenedGiveMinusOne)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("regular.wav"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::string paths[] = {
        dir.filePath(QStringLiteral("missing.wav")).toStdString(),
        (regular + QStringLiteral("/below.wav")).toStdString(), // a file is no directory
        dir.path().toStdString(),                               // a directory
        "",
    };
    const int before = openDescriptorCount();
    for (const std::string &path : paths) {
        WavHeader header = sentinel();
        EXPECT_EQ(openWavFile(path, header), kWavOpenFailed) << path;
        EXPECT_TRUE(sameHeader(header, sentinel())) << path;
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

// A pipe, a device or a directory under a WAV name is refused at once: a pipe
// without a writer must not hold the caller up, one with a writer is not read.
TEST(WavHeader, nonRegularFilesAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("pipe.wav")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path :
         {fifo, std::string("/dev/null"), std::string("/dev/zero"), dir.path().toStdString()}) {
        const int code = exitCodeInChild([&] {
            const int before = openDescriptorCount();
            WavHeader header = sentinel();
            std::uint64_t size = 7;
            return openWavFile(path, header) == kWavOpenFailed && sameHeader(header, sentinel()) &&
                   readWavHeader(path, header, size) == WavRead::NotOpened && sameHeader(header, sentinel()) &&
                   size == 7 && openDescriptorCount() == before;
        });
        EXPECT_EQ(code, 0) << path << (code == kChildHung ? ": hung" : ": not refused");
    }
}

// Root reads every file whatever its mode, so as root the open is tried in a
// child that has given up root for an ordinary user first.
TEST(WavHeader, unreadableFileGivesMinusOne)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const std::string path = dir.filePath(QStringLiteral("locked.wav")).toStdString();
    const std::string bytes = riff(chunk("fmt ", kPcm) + chunk("data", samples(4)));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        WavHeader header;
        ::_exit(openWavFile(path, header) == kWavOpenFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was opened, 2: could not drop root";
}

// Large files are sparse: only the headers take disk space.
class SparseWav : public ::testing::Test {
protected:
    std::string write(const std::vector<std::pair<std::uint64_t, std::string>> &pieces, std::uint64_t size)
    {
        const std::string path = dir_.filePath(QStringLiteral("big.wav")).toStdString();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        for (const auto &[pos, bytes] : pieces) {
            EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(pos)), ssize_t(bytes.size()));
        }
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(SparseWav, dataLengthSaturatesAtFourGigabytes)
{
    // Past 4 GiB the exact length no longer fits 32 bits: it is never wrapped
    // into a small value.
    const std::string head = "RIFF" + le32(0xFFFFFFFF) + "WAVE" + chunk("fmt ", kPcm) + chunkHeader("data", 0xFFFFFFFF);
    struct Case {
        std::uint64_t data;
        std::uint32_t reported;
    };
    const Case cases[] = {
        {3'000'000'000ull, 3'000'000'000u}, // 2 GB and more but within 32 bits: exact
        {0xFFFFFFFFull, 0xFFFFFFFFu},       // the largest exact value
        {0x100000010ull, 0xFFFFFFFFu},      // would wrap to 16
        {5ull * 1024 * 1024 * 1024, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        const std::string path = write({{0, head}}, 44 + c.data);
        WavHeader header;
        const int handle = openWavFile(path, header);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(header.dataLength64, c.data);
        EXPECT_EQ(header.dataLength, c.reported);
        EXPECT_EQ(::lseek(handle, 0, SEEK_CUR), 44);
        closeWavFile(handle);
    }
}

TEST_F(SparseWav, wrappedDataSizePastFourGigabytesTakesTheFile)
{
    // A writer that kept only the low 32 bits of 0x1'0000'0010 wrote 16.
    const std::uint64_t data = 0x100000010ull;
    const std::string head = "RIFF" + le32(0xFFFFFFFF) + "WAVE" + chunk("fmt ", kPcm) + chunkHeader("data", 16);
    WavHeader header;
    const int handle = openWavFile(write({{0, head}}, 44 + data), header);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(header.dataLength64, data);
    EXPECT_EQ(header.dataLength, 0xFFFFFFFFu);
    closeWavFile(handle);
}

TEST_F(SparseWav, chunksFoundPastFourGigabytes)
{
    // Two near-4 GiB chunks put the format and data chunks beyond 32-bit
    // positions; the odd size of the first also needs its pad byte.
    const std::uint64_t first = 12;
    const std::uint64_t second = first + 8 + 0xFFFFFFF1ull + 1;
    const std::uint64_t format = second + 8 + 0xFFFFFFF0ull;
    const std::string tail = chunk("fmt ", fmtData(1, 1, 22050, 8)) + chunk("data", samples(10));
    const std::string path = write({{0, "RIFF" + le32(0xFFFFFFFF) + "WAVE" + chunkHeader("junk", 0xFFFFFFF1)},
                                    {second, chunkHeader("JUNK", 0xFFFFFFF0)},
                                    {format, tail}},
                                   format + tail.size());
    WavHeader header;
    const int handle = openWavFile(path, header);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(header.sampleRate, 22050u);
    EXPECT_EQ(header.channels, 1u);
    EXPECT_EQ(header.dataLength64, 10u);
    EXPECT_EQ(header.dataLength, 10u);
    EXPECT_EQ(std::uint64_t(::lseek(handle, 0, SEEK_CUR)), format + 24 + 8);
    closeWavFile(handle);
}

} // namespace
