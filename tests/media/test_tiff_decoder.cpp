// A TIFF read scanline by scanline must give the pixels that libvips's sequential read and
// resize give (the decoder's way before it), and leave to libvips what it does not read itself.
#include "media/QMImageDecoder.h"
#include "media/QMTiffDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

#include "test_vips_support.h"

using vips::VImage;

namespace {

using qmtest::photo;
using qmtest::throughLibvips;

// Each test gets its own temporary folder, so files saved by one test are not seen by the other,
// while the decoder's library is set up once, before the first test makes a picture.
class TiffDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QMImageDecoder::initialize()); }
    QString save(const VImage& image, const char* name, const char* options = "")
    {
        const QString file = m_dir.filePath(QString::fromUtf8(name));
        // The file name's ending picks the libvips saver, and the bracketed text after it is
        // parsed as that saver's options. An empty string leaves the defaults.
        image.write_to_file((QFile::encodeName(file) + options).constData());
        return file;
    }
    QTemporaryDir m_dir;
};

TEST_F(TiffDecoderTest, LargeTiffsGiveTheSamePixelsAsLibvips)
{
    // Neither side is a multiple of the reduced sizes below, so the reductions have fractional
    // factors: 3001 to 512 is about 5.86.
    const VImage colour = photo(3001, 1999);
    const VImage grey = colour.colourspace(VIPS_INTERPRETATION_B_W);
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896. The product is a float image, hence the second cast, and the interpretation
    // tells libvips that white is 65535 rather than 255.
    const VImage colour16 = (colour.cast(VIPS_FORMAT_USHORT) * 257)
                                .cast(VIPS_FORMAT_USHORT)
                                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const VImage grey16 = (grey.cast(VIPS_FORMAT_USHORT) * 257)
                              .cast(VIPS_FORMAT_USHORT)
                              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16));
    struct Case {
        const char* name;
        VImage image;
        const char* options;
        int width, height;
    };
    const Case cases[] = {
        { "strips.tif", colour, "", 512, 512 },
        { "wide.tif", colour, "", 512, 341 },
        { "lzw.tif", colour, "[compression=lzw]", 512, 512 },
        { "deflate.tif", colour, "[compression=deflate,predictor=horizontal]", 128, 128 },
        { "colour-16.tif", colour16, "[compression=lzw]", 512, 512 },
        { "grey.tif", grey, "", 512, 384 },
        { "grey-16.tif", grey16, "", 512, 512 },
        { "one-side.tif", colour, "", 3001, 512 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = save(c.image, c.name, c.options);
        const std::vector<std::uint8_t> expected = throughLibvips(file, c.width, c.height);
        // Three bytes per pixel are expected for grey and 16-bit sources too: grey.tif must give
        // 512 * 384 * 3 = 589824. This also keeps an empty reference from matching an empty
        // result.
        ASSERT_EQ(expected.size(), std::size_t(c.width) * c.height * 3);

        // Read here, not left to libvips, and equal to what libvips made.
        const std::optional<QMImage> rows
            = QMTiffDecoder::decodeFile(QFile::encodeName(file).constData(), c.width, c.height);
        ASSERT_TRUE(rows.has_value());
        EXPECT_TRUE(rows->pixels == expected);

        // The callback ignores the stored size it is offered and returns the case's size, so this
        // result can be compared with the same reference.
        const std::optional<QMImage> decoded
            = QMImageDecoder::decodeFile(file, [&](int, int) { return QSize(c.width, c.height); });
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->pixels == expected);
    }
}

TEST_F(TiffDecoderTest, LeavesToLibvipsWhatItDoesNotRead)
{
    const VImage small = photo(600, 400);
    // A constant fourth band makes the picture one with alpha.
    const VImage alpha = small.bandjoin_const({ 200 });
    const struct {
        const char* name;
        QString file;
        int width, height;
    } cases[] = {
        { "tiles", save(small, "tiles.tif", "[tile]"), 300, 200 },
        { "alpha", save(alpha, "alpha.tif"), 300, 200 },
        { "larger than stored", save(small, "enlarged.tif"), 1200, 800 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result is how the row reader declines a file; the picture decoder must still
        // deliver the same file at the requested size.
        EXPECT_FALSE(QMTiffDecoder::decodeFile(QFile::encodeName(c.file).constData(), c.width, c.height));
        const std::optional<QMImage> decoded
            = QMImageDecoder::decodeFile(c.file, [&](int, int) { return QSize(c.width, c.height); });
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
    }

    // A file cut short is refused here, and libvips gives the reason.
    QFile whole(save(small, "whole.tif", "[compression=lzw]"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // The directory stays (vips writes it last): the pixels before it lose their second half.
    const qsizetype middle = bytes.size() / 2;
    // The replacement is as long as what it replaces, so offsets stay valid: of 1000 bytes, 500 to
    // 749 become 0xff. The LZW compression matters, since in uncompressed strips these bytes would
    // be valid pixels.
    bytes.replace(middle, bytes.size() / 4, QByteArray(bytes.size() / 4, '\xff'));
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.tif"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the buffered bytes before the decoder opens the file by name.
    out.close();
    EXPECT_FALSE(QMTiffDecoder::decodeFile(QFile::encodeName(damaged).constData(), 300, 200));
}

} // namespace
