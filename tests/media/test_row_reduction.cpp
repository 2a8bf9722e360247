// Reducing a picture row by row as it arrives must give libvips's resize byte for byte, box
// shrinks included, while holding far less than the picture.
#include "media/QMImageDecoder.h"
#include "media/QMRowReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

#include "test_vips_support.h"

using vips::VImage;

namespace {

using qmtest::picture;

QMImage written(const VImage& image)
{
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    QMImage result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return result;
}

VImage resized(const VImage& image, int width, int height)
{
    return image.resize(
        double(width) / image.width(), VImage::option()->set("vscale", double(height) / image.height()));
}

QMImage rowByRow(const QMImage& source, int width, int height)
{
    QMRowReduction reduction;
    if (!reduction.start(source.width, source.height, width, height))
        return {};
    for (int y = 0; y < source.height; ++y)
        reduction.addRow(source.pixels.data() + std::size_t(y) * std::size_t(source.width) * 3);
    return reduction.finish();
}

std::size_t bytesThatDiffer(const QMImage& a, const QMImage& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return std::max(a.pixels.size(), b.pixels.size()) + 1;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        differ += a.pixels[i] != b.pixels[i];
    return differ;
}

class RowReductionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QMImageDecoder::startLibrary()); }
};

TEST_F(RowReductionTest, EqualsLibvipsResizeByteForByte)
{
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = {
        { 3000, 2000, 512, 512 }, // a photo to a square texture: box by 2 and 1, then the kernel
        { 2000, 3000, 512, 512 },
        { 3001, 1999, 512, 341 }, // sides that the boxes do not divide: the edge repeats
        { 4000, 300, 1000, 75 }, // a quarter exactly: box by 2, then half
        { 4000, 300, 1001, 76 }, // just under a quarter: the kernel alone, with the most taps
        { 2400, 1800, 300, 225 }, // an eighth: box by 4
        { 1600, 1200, 801, 600 }, // just under half
        { 641, 479, 512, 383 },
        { 640, 480, 640, 100 }, // one side only
        { 640, 480, 77, 480 },
        { 640, 480, 640, 480 }, // kept as it is
        { 999, 1, 333, 1 }, // a single row or column
        { 1, 999, 1, 50 },
        { 7, 5, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        const QMImage source = picture(c.width, c.height, 11);
        const VImage image = VImage::new_from_memory(const_cast<std::uint8_t*>(source.pixels.data()),
            source.pixels.size(), source.width, source.height, 3, VIPS_FORMAT_UCHAR)
                                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const QMImage expected = written(resized(image, c.toWidth, c.toHeight));
        ASSERT_EQ(expected.width, c.toWidth);
        ASSERT_EQ(expected.height, c.toHeight);
        EXPECT_EQ(bytesThatDiffer(rowByRow(source, c.toWidth, c.toHeight), expected), 0u);
    }

    // Sizes at random, down to a twentieth.
    std::mt19937 random(2027);
    for (int round = 0; round < 40; ++round) {
        const int width = 1 + int(random() % 900);
        const int height = 1 + int(random() % 900);
        const int toWidth = std::max(1, width / (1 + int(random() % 20)) - int(random() % 3));
        const int toHeight = std::max(1, height / (1 + int(random() % 20)) - int(random() % 3));
        SCOPED_TRACE(testing::Message() << width << "x" << height << " to " << toWidth << "x" << toHeight);
        const QMImage source = picture(width, height, std::uint32_t(round));
        const VImage image = VImage::new_from_memory(const_cast<std::uint8_t*>(source.pixels.data()),
            source.pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR)
                                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const VImage expected = resized(image, toWidth, toHeight);
        if (expected.width() != toWidth || expected.height() != toHeight)
            continue; // libvips rounds to another size: the decoder trims that itself
        EXPECT_EQ(bytesThatDiffer(rowByRow(source, toWidth, toHeight), written(expected)), 0u);
    }
}

TEST_F(RowReductionTest, DeclinesEnlargingAndHoldsAWindowOfRows)
{
    QMRowReduction reduction;
    EXPECT_FALSE(reduction.start(400, 300, 401, 300));
    EXPECT_FALSE(reduction.start(400, 300, 200, 301));
    EXPECT_FALSE(reduction.start(0, 300, 200, 100));
    EXPECT_EQ(QMRowReduction::heldBytes(400, 300, 401, 300), -1);

    // A 24-megapixel photo to a texture of 512: a few rows of it and the result, nothing more.
    ASSERT_TRUE(reduction.start(6000, 4000, 512, 512));
    const std::int64_t kept = reduction.bytesKept();
    EXPECT_EQ(kept, QMRowReduction::heldBytes(6000, 4000, 512, 512));
    EXPECT_LT(kept, 3LL * 512 * 512 + 40LL * 6000 * 3);
    EXPECT_GT(kept, 3LL * 512 * 512);

    // Rows missing at the end give no picture.
    ASSERT_TRUE(reduction.start(30, 20, 10, 10));
    const QMImage source = picture(30, 20, 3);
    for (int y = 0; y < 19; ++y)
        reduction.addRow(source.pixels.data() + std::size_t(y) * 90);
    EXPECT_FALSE(reduction.finish().isValid());
}

} // namespace
