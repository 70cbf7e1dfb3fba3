// The check of a fetched cover, on images Pillow wrote
// (tests/support/scripts/makeCovers.py) and on their broken copies.

#include "cover/coverImage.h"
#include "cover/coverArtArchive.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace cover;

namespace {

// A file that cannot be opened fails the test here under its name, but EXPECT_TRUE does not stop
// it: the caller goes on with an empty array. Each call reads the file anew, so a test may change
// its copy freely.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// One bit of the bytes turned over: in a PNG chunk's data, its CRC no
// longer matches.
QByteArray withByteChanged(QByteArray bytes, qsizetype at)
{
    // The array came in by value, so the caller's bytes stay whole. XOR with 1 differs from the
    // old value whatever that was, so the damage can never be a no-op.
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

TEST(CoverImageTest, ImagesAsTheirWriterMadeThem)
{
    // The image holds type, width, height and bits per pixel, in that order: 40 by 30 at 32 bits
    // for cover.png, 7 by 5 at 16 bits for the grey one.
    struct Row {
        const char *file;
        CoverImage image;
    };
    // Sizes and depths as the generator made them (and file(1) reads them).
    const Row rows[] = {
        {"cover.jpg", {ImageType::jpeg, 64, 48, 24}},
        {"cover-progressive.jpg", {ImageType::jpeg, 64, 48, 24}},
        {"cover.png", {ImageType::png, 40, 30, 32}},
        {"cover-grey16.png", {ImageType::png, 7, 5, 16}},
    };
    for (const Row &row : rows) {
        const QByteArray bytes = fixture(row.file);
        // The result is an optional. An empty one equals no image, so a refused fixture fails here
        // without a separate test for a value.
        EXPECT_EQ(checkCoverImage(bytes), row.image) << row.file;
        // Bytes after the end are allowed.
        EXPECT_EQ(checkCoverImage(bytes + QByteArray(100, '\x55')), row.image) << row.file;
    }
    EXPECT_STREQ(mimeTypeOf(ImageType::jpeg), "image/jpeg");
    EXPECT_STREQ(mimeTypeOf(ImageType::png), "image/png");
    EXPECT_EQ(coverFileNameOf(ImageType::jpeg), QStringLiteral("cover.jpg"));
    EXPECT_EQ(coverFileNameOf(ImageType::png), QStringLiteral("cover.png"));
}

TEST(CoverImageTest, WhatIsNoWholeImage)
{
    const QByteArray jpeg = fixture("cover.jpg");
    const QByteArray png = fixture("cover.png");
    // The JPEG's segments: SOI, APP0 (JFIF) at 2, whose length is at 4.
    QByteArray jpegBadLength = jpeg;
    // A segment's length is two bytes, high byte first. With 0x7F on top it claims at least 0x7F00
    // = 32512 bytes, so a reader that skips by it must check it against the bytes that are left.
    jpegBadLength[4] = char(0x7F);
    // The IHDR chunk takes 4 bytes of length, 4 of type, 13 of data and 4 of CRC, 25 in all; IEND
    // has no data and so takes 12. Both are copied whole with their CRCs still right, which leaves
    // the missing IDAT as the reason to refuse.
    QByteArray pngNoIdat = png.left(8 + 25); // signature and IHDR
    pngNoIdat += png.right(12);              // IEND
    QByteArray pngWideIhdr = png;
    // The width starts at 8 + 4 + 4 = 16, high byte first. The 40 becomes 0x80000028, above the
    // 2^31 - 1 that PNG allows.
    pngWideIhdr[16] = char(0x80); // width's top bit, with the CRC now wrong too
    struct Row {
        const char *what;
        QByteArray bytes;
    };
    // Arrays with zero bytes inside state their length, since a plain literal would end at the
    // first zero. The CRC row changes byte 19, the low byte of the width: 40 becomes 41, still a
    // plausible size, so only the CRC can give it away. The row with no frame goes from SOI
    // straight to a scan and EOI.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"a web page", QByteArray("<!DOCTYPE html><html><body>Not found</body></html>")},
        {"a GIF", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
        {"a JPEG signature alone", QByteArray("\xFF\xD8\xFF", 3)},
        {"a JPEG cut in its header", jpeg.left(100)},
        {"a JPEG cut in its scan", jpeg.left(jpeg.size() - 200)},
        {"a JPEG without its end", jpeg.left(jpeg.size() - 2)},
        {"a JPEG segment longer than the file", jpegBadLength},
        {"a JPEG with no frame", QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x00\xFF\xD9", 9)},
        {"a PNG signature alone", png.left(8)},
        {"a PNG cut short", png.left(png.size() - 12)},
        {"a PNG chunk with a wrong CRC", withByteChanged(png, 8 + 8 + 3)},
        {"a PNG with no image data", pngNoIdat},
        {"a PNG wider than it may be", pngWideIhdr},
        {"a PNG signature on a JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8) + jpeg},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(checkCoverImage(row.bytes)) << row.what;
}

TEST(CoverImageTest, BoundedInSize)
{
    // A sound JPEG stretched by a comment segments' worth of bytes before
    // its end: 10 MiB is taken, a byte more is not.
    const QByteArray jpeg = fixture("cover.jpg");
    // Only SOI is copied first. The filler segments go in behind it, where a reader has to step
    // over them by their lengths before it reaches the frame.
    QByteArray big = jpeg.left(2);
    const qsizetype wanted = kMaxCoverBytes - jpeg.size();
    for (qsizetype left = wanted; left > 0;) {
        // The length field holds 65535 at most and does not count the 2 marker bytes, so a full
        // segment takes 65537 bytes.
        const qsizetype part = std::min<qsizetype>(left, 65535 + 2);
        // Marker and length field take 4 bytes, which leaves 65533 of data in a full segment. The
        // clamp keeps the count from going negative when fewer than 4 bytes are left.
        const qsizetype data = std::max<qsizetype>(part - 4, 0);
        big += QByteArray("\xFF\xFE", 2);
        // The length counts its own two bytes, high byte first: 65533 of data gives 65535, written
        // as FF FF.
        big += char((data + 2) >> 8);
        big += char((data + 2) & 0xFF);
        big += QByteArray(data, 'c');
        left -= data + 4;
    }
    big += jpeg.mid(2);
    // These stop the test before the padding below, whose count must not be negative.
    ASSERT_LE(big.size(), kMaxCoverBytes);
    ASSERT_GE(big.size(), kMaxCoverBytes - 4);
    // Any padding lands after the JPEG's end, where extra bytes are allowed, and brings the size
    // to the limit exactly.
    big += QByteArray(kMaxCoverBytes - big.size(), '\0');
    EXPECT_TRUE(checkCoverImage(big));
    // The one added byte changes nothing but the size, so the refusal can only come from the
    // limit.
    big += '\0';
    EXPECT_FALSE(checkCoverImage(big));
}

TEST(CoverArtArchiveTest, OnlyMusicBrainzIdsGoIntoPaths)
{
    struct Row {
        const char *text;
        bool id;
    };
    // Several wrong rows, such as those with a slash, a percent sign, a leading space or a final
    // newline, are 36 characters long like a real id. A check of the length alone would take them
    // into a path.
    const Row rows[] = {
        {"76df3287-6cda-33eb-8e9a-044b5e15ffdd", true},
        {"76DF3287-6CDA-33EB-8E9A-044B5E15FFDD", true},
        {"", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ffd", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ffdd0", false},
        {"{76df3287-6cda-33eb-8e9a-044b5e15ffd}", false},
        {"76df32876cda33eb8e9a044b5e15ffdd", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ffdg", false},
        {"76df3287_6cda-33eb-8e9a-044b5e15ffdd", false},
        {"../../../etc/passwd/aaaaaaaaaaaaaaa", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ff/d", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ff%d", false},
        {" 76df3287-6cda-33eb-8e9a-044b5e15ffd", false},
        {"76df3287-6cda-33eb-8e9a-044b5e15ffd\n", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(isMusicBrainzId(QString::fromUtf8(row.text)), row.id) << row.text;
    // U+0661 is a digit to Unicode but not a hexadecimal one in ASCII, so a test by Unicode class
    // would let it through.
    EXPECT_FALSE(isMusicBrainzId(QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffd\u0661")));

    const QString release = QStringLiteral("76DF3287-6cda-33eb-8e9a-044b5e15ffdd");
    const QString group = QStringLiteral("f5093c06-23e3-404f-aeaa-40f72885ee3a");
    // The release comes before its group, and the capitals of the id are lowered in the path.
    EXPECT_EQ(coverArtPaths(release, group),
              (QStringList{QStringLiteral("/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500"),
                           QStringLiteral("/release-group/f5093c06-23e3-404f-aeaa-40f72885ee3a/front-500")}));
    // A bad id drops only its own path. With no good id the list is empty, which leaves nothing to
    // ask for.
    EXPECT_EQ(coverArtPaths(QStringLiteral("../x"), group),
              QStringList{QStringLiteral("/release-group/f5093c06-23e3-404f-aeaa-40f72885ee3a/front-500")});
    EXPECT_EQ(coverArtPaths(release, QString()),
              QStringList{QStringLiteral("/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500")});
    EXPECT_TRUE(coverArtPaths(QString(), QStringLiteral("nope")).isEmpty());
}

TEST(CoverArtArchiveTest, Urls)
{
    const QString path = QStringLiteral("/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500");
    struct Row {
        const char *server;
        const char *url; // empty: none
    };
    // Blanks around the server and slashes at its end go, while a path such as /caa stays in
    // front. Another scheme, no scheme or a query gives an empty URL, which compares equal to the
    // empty text.
    const Row rows[] = {
        {kCoverArtServer, "https://coverartarchive.org/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500"},
        {"https://coverartarchive.org/",
         "https://coverartarchive.org/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500"},
        {" http://127.0.0.1:8080 ", "http://127.0.0.1:8080/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500"},
        {"https://mirror.example/caa//",
         "https://mirror.example/caa/release/76df3287-6cda-33eb-8e9a-044b5e15ffdd/front-500"},
        {"ftp://coverartarchive.org", ""},
        {"file:///etc", ""},
        {"coverartarchive.org", ""},
        {"https://coverartarchive.org/?x=1", ""},
        {"", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(coverArtUrl(QString::fromUtf8(row.server), path).toString(), QString::fromUtf8(row.url))
            << row.server;
}

} // namespace
