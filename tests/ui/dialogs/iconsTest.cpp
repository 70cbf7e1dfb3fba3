// The drawn icons: every resource id has one, at the sizes the buttons and
// lists use, each with a picture of its own.
#include "ui/dialogs/icons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <vector>

namespace {

const int kIconIds[] = {1, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};

int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace

TEST(Icons, EveryIdIsDrawnAtEverySize)
{
    for (int id : kIconIds) {
        SCOPED_TRACE(id);
        const QIcon icon = resourceIcon(id);
        ASSERT_FALSE(icon.isNull());
        for (int size : {16, 32, 48}) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
            const QImage image = icon.pixmap(size, size).toImage();
            EXPECT_EQ(image.size(), QSize(size, size));
            // Something visible, and not a filled square.
            const int painted = paintedPixels(image);
            EXPECT_GT(painted, size * size / 10) << size;
            EXPECT_LT(painted, size * size) << size;
        }
    }
}

TEST(Icons, EachIconLooksDifferent)
{
    std::vector<QImage> images;
    for (int id : kIconIds)
        images.push_back(resourceIcon(id).pixmap(32, 32).toImage());
    for (std::size_t i = 0; i < images.size(); ++i) {
        for (std::size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << kIconIds[i] << " and " << kIconIds[j];
    }
}

TEST(Icons, UnknownIdIsNull)
{
    EXPECT_TRUE(resourceIcon(0).isNull());
    EXPECT_TRUE(resourceIcon(999).isNull());
    EXPECT_TRUE(resourceIcon(1010).isNull());
}

namespace {

// The pixels of an outline's soft edge: a picture scaled up has edges as
// many pixels wide as it was scaled, a drawn one about one.
int edgePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
    return count;
}

TEST(DrawResourceIcon, LargeSizesAreDrawnNotScaledUp)
{
    EXPECT_TRUE(drawResourceIcon(4242, 64).isNull());
    for (const int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage drawn = drawResourceIcon(1, size);
        ASSERT_EQ(drawn.size(), QSize(size, size));
        const QImage scaled =
            drawResourceIcon(1, 48).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(edgePixels(drawn), edgePixels(scaled) * 2 / 3) << edgePixels(drawn) << " " << edgePixels(scaled);
    }
}

} // namespace
