#include "cover/coverImage.h"

#include <array>

namespace cover {

namespace {

std::uint32_t be16(QByteArrayView bytes, qsizetype at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 8 | std::uint8_t(bytes[at + 1]);
}

std::uint32_t be32(QByteArrayView bytes, qsizetype at)
{
    return be16(bytes, at) << 16 | be16(bytes, at + 2);
}

// --- JPEG ---------------------------------------------------------------

// The start-of-frame markers that carry the image's size: baseline,
// extended, progressive and lossless, Huffman or arithmetic coded.
bool isStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// SOI, then segments (0xFF, marker, 16-bit length that counts itself, data)
// up to the start of scan; after the scan's entropy-coded data, EOI.
std::optional<CoverImage> checkJpeg(QByteArrayView bytes)
{
    CoverImage image;
    image.type = ImageType::jpeg;
    bool sized = false;
    qsizetype at = 2;
    while (at < bytes.size()) {
        if (std::uint8_t(bytes[at]) != 0xFF)
            return std::nullopt;
        while (at < bytes.size() && std::uint8_t(bytes[at]) == 0xFF)
            ++at; // fill bytes
        if (at >= bytes.size())
            return std::nullopt;
        const auto marker = std::uint8_t(bytes[at++]);
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00)
            return std::nullopt; // a second SOI, EOI before any scan, a stuffed byte out of place
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (at + 2 > bytes.size())
            return std::nullopt;
        const std::uint32_t length = be16(bytes, at);
        if (length < 2 || at + qsizetype(length) > bytes.size())
            return std::nullopt;
        if (isStartOfFrame(marker)) {
            // Precision, height, width, number of components.
            if (length < 8)
                return std::nullopt;
            image.height = be16(bytes, at + 3);
            image.width = be16(bytes, at + 5);
            image.depth = std::uint32_t(std::uint8_t(bytes[at + 2])) * std::uint8_t(bytes[at + 7]);
            sized = image.width > 0 && image.height > 0 && image.depth > 0;
        }
        at += length;
        if (marker == 0xDA) {
            if (!sized)
                return std::nullopt;
            // The coded data and any further scans end at EOI; a cut file
            // has none.
            for (qsizetype end = bytes.size() - 2; end >= at; --end)
                if (std::uint8_t(bytes[end]) == 0xFF && std::uint8_t(bytes[end + 1]) == 0xD9)
                    return image;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// --- PNG ----------------------------------------------------------------

const std::array<std::uint32_t, 256> &crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(QByteArrayView bytes)
{
    const auto &table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ std::uint8_t(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The samples per pixel of a colour type with the bit depths it allows.
std::uint32_t pngChannels(std::uint8_t colourType, std::uint8_t bitDepth)
{
    switch (colourType) {
    case 0:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16 ? 1 : 0;
    case 3:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ? 1 : 0;
    case 2:
    case 4:
    case 6:
        return bitDepth == 8 || bitDepth == 16 ? (colourType == 2 ? 3 : colourType == 4 ? 2 : 4) : 0;
    default:
        return 0;
    }
}

// The signature, then chunks (32-bit length, type, data, CRC over type and
// data): IHDR first, one IDAT or more, IEND last.
std::optional<CoverImage> checkPng(QByteArrayView bytes)
{
    CoverImage image;
    image.type = ImageType::png;
    qsizetype at = 8;
    bool first = true;
    bool data = false;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = be32(bytes, at);
        if (length > 0x7FFFFFFFu || qsizetype(length) > bytes.size() - at - 12)
            return std::nullopt;
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        for (const char letter : type)
            if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
                return std::nullopt;
        if (crc32(bytes.sliced(at + 4, 4 + qsizetype(length))) != be32(bytes, at + 8 + qsizetype(length)))
            return std::nullopt;
        if (first != (type == "IHDR"))
            return std::nullopt;
        if (first) {
            if (length != 13)
                return std::nullopt;
            image.width = be32(bytes, at + 8);
            image.height = be32(bytes, at + 12);
            const auto bitDepth = std::uint8_t(bytes[at + 16]);
            const std::uint32_t channels = pngChannels(std::uint8_t(bytes[at + 17]), bitDepth);
            if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu ||
                channels == 0)
                return std::nullopt;
            image.depth = channels * bitDepth;
            first = false;
        } else if (type == "IDAT") {
            data = true;
        } else if (type == "IEND") {
            return data ? std::optional(image) : std::nullopt;
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

} // namespace

std::optional<CoverImage> checkCoverImage(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxCoverBytes)
        return std::nullopt;
    if (bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        return checkJpeg(bytes);
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return checkPng(bytes);
    return std::nullopt;
}

const char *mimeTypeOf(ImageType type)
{
    return type == ImageType::png ? "image/png" : "image/jpeg";
}

QString coverFileNameOf(ImageType type)
{
    return type == ImageType::png ? QStringLiteral("cover.png") : QStringLiteral("cover.jpg");
}

} // namespace cover
