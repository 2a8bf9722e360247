// Making pictures smaller must give libvips's resize byte for byte, with every instruction set.
#include "media/QMImageDecoder.h"
#include "media/QMLanczosReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

#include "test_vips_support.h"

using vips::VImage;

namespace {

using qmtest::picture;

// libvips's resize with the size asked for exactly; none when its size comes out otherwise.
std::optional<QMImage> libvipsResize(const QMImage& source, int width, int height)
{
    const VImage image = VImage::new_from_memory(const_cast<std::uint8_t*>(source.pixels.data()),
        source.pixels.size(), source.width, source.height, 3, VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                             .resize(double(width) / source.width,
                                 VImage::option()->set("vscale", double(height) / source.height));
    if (image.width() != width || image.height() != height)
        return std::nullopt;
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    QMImage result;
    result.width = width;
    result.height = height;
    result.pixels.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return result;
}

constexpr QMLanczosReduction::Instructions allInstructions[] = { QMLanczosReduction::Instructions::Best,
    QMLanczosReduction::Instructions::Sse2, QMLanczosReduction::Instructions::Plain };

// Reduces with every instruction set and compares with libvips; false when declined.
bool reducesAsLibvips(const QMImage& source, int width, int height)
{
    const std::optional<QMImage> expected = libvipsResize(source, width, height);
    bool taken = false;
    for (QMLanczosReduction::Instructions instructions : allInstructions) {
        SCOPED_TRACE(testing::Message() << "instructions " << int(instructions));
        QMImage reduced;
        taken = QMLanczosReduction::reduce(source, width, height, reduced, instructions);
        if (!taken)
            return false;
        EXPECT_TRUE(expected) << "libvips made another size";
        if (!expected)
            return true;
        EXPECT_EQ(reduced.width, width);
        EXPECT_EQ(reduced.height, height);
        EXPECT_FALSE(reduced.hasAlpha);
        EXPECT_EQ(reduced.pixels.size(), expected->pixels.size());
        if (reduced.pixels.size() != expected->pixels.size())
            continue;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < reduced.pixels.size(); ++i)
            differ += reduced.pixels[i] != expected->pixels[i];
        EXPECT_EQ(differ, 0u) << "bytes differ of " << expected->pixels.size();
    }
    return taken;
}

class LanczosReductionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QMImageDecoder::startLibrary()); }
};

TEST_F(LanczosReductionTest, EqualsLibvipsResizeByteForByte)
{
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = {
        { 1008, 756, 512, 384 }, // a phone photo at a quarter, to photo size 512
        { 750, 500, 512, 341 }, // a 24-megapixel photo at an eighth; 500 / 341 puts a sample on a pixel
        { 500, 750, 341, 512 }, // the same upright
        { 1600, 1200, 801, 600 }, // just under half
        { 504, 378, 500, 375 }, // hardly smaller: the fewest taps
        { 4000, 300, 1001, 76 }, // just under a quarter: the most taps
        { 641, 479, 512, 383 }, // odd sizes, lines not a whole number of vectors
        { 120, 90, 120, 45 }, // one side only
        { 120, 90, 61, 90 },
        { 999, 1, 333, 1 }, // a single row or column
        { 1, 999, 1, 250 },
        { 3, 3, 1, 1 },
        { 2, 5, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        EXPECT_TRUE(reducesAsLibvips(picture(c.width, c.height, 7), c.toWidth, c.toHeight));
    }

    // Sizes at random; a reduction by less than 4 on both sides must always be taken.
    std::mt19937 random(2027);
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + int(random() % 400);
        const int height = 1 + int(random() % 400);
        const int toWidth = std::max(1, width - int(random() % (width - width / 4 + 1)));
        const int toHeight = std::max(1, height - int(random() % (height - height / 4 + 1)));
        SCOPED_TRACE(testing::Message() << width << "x" << height << " to " << toWidth << "x" << toHeight);
        const bool taken = reducesAsLibvips(picture(width, height, std::uint32_t(round)), toWidth, toHeight);
        if (toWidth * 4 > width + 4 && toHeight * 4 > height + 4) {
            EXPECT_TRUE(taken);
        }
    }
}

TEST_F(LanczosReductionTest, DeclinesWhatLibvipsDoesAnotherWay)
{
    const QMImage source = picture(400, 300, 1);
    QMImage result;
    EXPECT_FALSE(QMLanczosReduction::reduce(source, 100, 150, result)); // a quarter: box-shrunk first
    EXPECT_FALSE(QMLanczosReduction::reduce(source, 401, 300, result)); // larger
    EXPECT_FALSE(QMLanczosReduction::reduce(source, 0, 300, result));
    QMImage withAlpha = source;
    withAlpha.hasAlpha = true;
    withAlpha.pixels.resize(withAlpha.byteCount());
    EXPECT_FALSE(QMLanczosReduction::reduce(withAlpha, 200, 150, result));
}

} // namespace
