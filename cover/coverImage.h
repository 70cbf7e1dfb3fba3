#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

// The check of a fetched front cover before it goes into any file: a JPEG or
// PNG image by its signature and the structure of its segments or chunks,
// within a bounded size.
namespace cover {

// The largest cover taken: a 500-pixel thumbnail is some 50 KB, a full scan
// a few MB.
inline constexpr qsizetype kMaxCoverBytes = qsizetype(10) * 1024 * 1024;

enum class ImageType : std::uint8_t { jpeg, png };

struct CoverImage {
    ImageType type = ImageType::jpeg;
    std::uint32_t width = 0;  // pixels
    std::uint32_t height = 0; // pixels
    std::uint32_t depth = 0;  // bits per pixel

    friend bool operator==(const CoverImage &, const CoverImage &) = default;
};

// What the bytes are, or nothing when they are no whole JPEG or PNG image
// (another format, cut short, a broken chunk), empty or larger than
// kMaxCoverBytes. Trailing bytes after the image's end are allowed, as
// cameras and editors leave them.
std::optional<CoverImage> checkCoverImage(QByteArrayView bytes);

// "image/jpeg", "image/png".
const char *mimeTypeOf(ImageType type);
// The name of the picture written beside the files: "cover.jpg", "cover.png".
QString coverFileNameOf(ImageType type);

} // namespace cover
