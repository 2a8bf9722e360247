// A PNG read row by row must give the pixels that libvips's sequential read and resize give (the
// decoder's way before it), hold a few rows rather than the picture, and leave to libvips what
// it does not read itself.
#include "media/QMImageDecoder.h"
#include "media/QMPngDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "test_vips_support.h"

using vips::VImage;

namespace {

using qmtest::bytesThatDiffer;
using qmtest::photo;
using qmtest::throughLibvips;

class PngDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QMImageDecoder::initialize());
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        s_photo = new VImage(photo(3001, 1999));
    }
    static void TearDownTestSuite()
    {
        delete s_photo;
        delete s_dir;
    }
    static QString save(const VImage& image, const char* name, const char* options = "[compression=1]")
    {
        const QString file = s_dir->filePath(QString::fromUtf8(name));
        image.write_to_file((QFile::encodeName(file) + options).constData());
        return file;
    }
    static QTemporaryDir* s_dir;
    static VImage* s_photo;
};

QTemporaryDir* PngDecoderTest::s_dir = nullptr;
VImage* PngDecoderTest::s_photo = nullptr;

TEST_F(PngDecoderTest, LargePngsGiveTheSamePixelsAsLibvips)
{
    const VImage& colour = *s_photo;
    const VImage grey = colour.colourspace(VIPS_INTERPRETATION_B_W);
    struct Case {
        const char* name;
        VImage image;
        const char* options;
        int width, height;
    };
    const Case cases[] = {
        { "colour.png", colour, "[compression=1]", 512, 512 }, // box by 2 and 2, then the kernel
        { "colour-wide.png", colour, "[compression=1]", 512, 341 }, // a rectangle texture
        { "colour-small.png", colour, "[compression=1]", 128, 128 }, // box by 11 and 7
        { "colour-16.png", colour.cast(VIPS_FORMAT_USHORT) * 257, "[compression=1]", 512, 512 },
        { "grey.png", grey, "[compression=1]", 512, 512 },
        { "grey-16.png",
            (grey.cast(VIPS_FORMAT_USHORT) * 257)
                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16)),
            "[compression=1]", 512, 384 },
        // Palettes are made slowly: a smaller picture.
        { "palette.png", colour.crop(0, 0, 1201, 799), "[compression=1,palette]", 512, 512 },
        { "grey-1bit.png", grey > 128, "[compression=1,bitdepth=1]", 300, 200 },
        { "one-side.png", colour, "[compression=1]", 3001, 512 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VImage image = c.image;
        if (image.format() == VIPS_FORMAT_USHORT && image.interpretation() != VIPS_INTERPRETATION_GREY16)
            image = image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
        const QString file = save(image, c.name, c.options);
        const std::vector<std::uint8_t> expected = throughLibvips(file, c.width, c.height);
        ASSERT_EQ(expected.size(), std::size_t(c.width) * c.height * 3);

        // Read here, not left to libvips, and equal to what libvips made.
        const std::optional<QMImage> rows
            = QMPngDecoder::decodeFile(QFile::encodeName(file).constData(), c.width, c.height);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(bytesThatDiffer(rows->pixels, expected), 0u);

        // The same through the picture decoder.
        const std::optional<QMImage> decoded
            = QMImageDecoder::decodeFile(file, [&](int, int) { return QSize(c.width, c.height); });
        ASSERT_TRUE(decoded.has_value());
        EXPECT_FALSE(decoded->hasAlpha);
        EXPECT_EQ(bytesThatDiffer(decoded->pixels, expected), 0u);
    }
}

TEST_F(PngDecoderTest, LeavesToLibvipsWhatItDoesNotRead)
{
    const VImage small = s_photo->crop(0, 0, 600, 400);
    const VImage alpha = small.bandjoin(VImage::black(600, 400) + 200).cast(VIPS_FORMAT_UCHAR);
    const struct {
        const char* name;
        QString file;
        int width, height;
    } cases[] = {
        { "interlaced", save(small, "interlaced.png", "[compression=1,interlace]"), 300, 200 },
        { "alpha", save(alpha, "alpha.png"), 300, 200 },
        { "larger than stored", save(small, "enlarged.png"), 1200, 800 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QMPngDecoder::decodeFile(QFile::encodeName(c.file).constData(), c.width, c.height));
        // libvips reads them as before.
        const std::optional<QMImage> decoded
            = QMImageDecoder::decodeFile(c.file, [&](int, int) { return QSize(c.width, c.height); });
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
    }

    // A chunk beside the pixels whose check fails makes libpng warn: libvips reads the file.
    QFile plain(save(small, "plain.png"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    QByteArray warned = plain.readAll();
    const QByteArray text = QByteArray("tEXt") + QByteArray("Comment\0hello", 13);
    QByteArray chunk;
    for (int shift : { 24, 16, 8, 0 })
        chunk.append(char((text.size() - 4) >> shift));
    chunk += text + QByteArray(4, '\x55'); // not its CRC
    warned.insert(33, chunk);
    const QString warnedFile = s_dir->filePath(QStringLiteral("warned.png"));
    QFile warnedOut(warnedFile);
    ASSERT_TRUE(warnedOut.open(QIODevice::WriteOnly));
    warnedOut.write(warned);
    warnedOut.close();
    EXPECT_FALSE(QMPngDecoder::decodeFile(QFile::encodeName(warnedFile).constData(), 300, 200));
    const std::optional<QMImage> fromLibvips
        = QMImageDecoder::decodeFile(warnedFile, [](int, int) { return QSize(300, 200); });
    ASSERT_TRUE(fromLibvips.has_value());
    EXPECT_EQ(bytesThatDiffer(fromLibvips->pixels, throughLibvips(warnedFile, 300, 200)), 0u);

    // A damaged file is refused here and by libvips, which gives the reason.
    QFile whole(save(small, "cut.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = s_dir->filePath(QStringLiteral("cut-short.png"));
    QFile shorter(cut);
    ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
    shorter.write(bytes.left(bytes.size() / 2));
    shorter.close();
    EXPECT_FALSE(QMPngDecoder::decodeFile(QFile::encodeName(cut).constData(), 300, 200));
    QString reason;
    EXPECT_FALSE(QMImageDecoder::decodeFile(
        cut, [](int, int) { return QSize(300, 200); }, &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("damaged"))) << reason.toStdString();
}

// What a decode holds, counted at libpng's allocator and in the rows, stays within the estimate
// the decode queue budgets with, and far below the picture.
TEST_F(PngDecoderTest, HoldsWhatItsEstimateSays)
{
    const VImage& colour = *s_photo;
    const struct {
        const char* name;
        VImage image;
        int width, height;
    } cases[] = {
        { "held-8.png", colour, 512, 512 },
        { "held-16.png",
            (colour.cast(VIPS_FORMAT_USHORT) * 257)
                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
            512, 512 },
        { "held-grey.png", colour.colourspace(VIPS_INTERPRETATION_B_W), 1024, 683 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = save(c.image, c.name);
        std::int64_t held = 0;
        ASSERT_TRUE(QMPngDecoder::decodeFile(QFile::encodeName(file).constData(), c.width, c.height, &held));
        const std::int64_t estimate = QMPngDecoder::heldBytesEstimate(3001, 1999, c.width, c.height);
        const std::int64_t result = 3LL * c.width * c.height;
        EXPECT_GT(held, result);
        EXPECT_LE(held, estimate);
        // Tight: what is held besides the result is within twice the estimate's share of it.
        EXPECT_LT(estimate - result, 2 * (held - result));
        EXPECT_LT(estimate, result + 3001LL * 3 * 64);
    }
    EXPECT_EQ(QMPngDecoder::heldBytesEstimate(600, 400, 601, 400), -1);
}

} // namespace
