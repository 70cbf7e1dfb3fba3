// Any bytes a cover server sends: the image check answers nothing or a JPEG
// or PNG of a size greater than 0, and never reads outside the bytes.
#include "cover/coverImage.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of exactly the input's size, so a read past its end is caught.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto image = cover::checkCoverImage(QByteArrayView(bytes.constData(), bytes.size()));
    if (image && (image->width == 0 || image->height == 0 || image->depth == 0 || size < 8))
        __builtin_trap();
    return 0;
}
