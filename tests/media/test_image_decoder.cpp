/*
 * Feeds the image decoder files made on the spot with libvips and checks size, channels and
 * colours of the bitmaps it returns. The fixture initializes the decoder and owns a temporary
 * folder; tests draw a two-coloured picture, save it there and decode it through a callback that
 * names the target size. Failure is expected as an empty optional. Colours are compared with a
 * tolerance, because resizing and JPEG compression shift them.
 */
#include "media/QMImageDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

#undef signals // glib names a member "signals"
#include <vips/vips8>

using vips::VImage;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const QMImage& image, int x, int y)
{
    // Rows are packed without padding, so pixel (12, 1) of a 24-wide RGBA image starts at byte (24
    // + 12) * 4 = 144. Nothing checks the bounds; callers must pass a position inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * image.bytesPerPixel();
    const auto* p = image.pixels.data() + i;
    // Pictures without alpha count as opaque, so the same expectations serve both layouts.
    return { p[0], p[1], p[2], image.hasAlpha ? p[3] : 255 };
}

void expectNear(const Rgba& actual, const Rgba& expected, int tolerance = 12)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A picture whose top half (as stored) is one colour and bottom half another.
VImage twoBands(int width, int height, std::vector<double> top, std::vector<double> bottom)
{
    // Adding a vector to the one-band black image yields one band per element. Both colours
    // therefore need the same number of values: three for RGB, four for RGBA.
    VImage upper = VImage::black(width, height / 2) + top;
    // Takes the remainder so that odd heights add up: 757 becomes 378 + 379.
    VImage lower = VImage::black(width, height - height / 2) + bottom;
    // The additions produce floating-point pixels, hence the cast to bytes. The copy then marks
    // the bands as sRGB without changing any pixel.
    return upper.join(lower, VIPS_DIRECTION_VERTICAL)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QMImageDecoder::TargetSize fixedSize(int width, int height)
{
    return [width, height](int, int) { return QSize(width, height); };
}

class ImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test draws or decodes
        // with an uninitialized library.
        ASSERT_TRUE(QMImageDecoder::initialize());
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QString save(const VImage& image, const char* name, const char* options = "")
    {
        const QString file = path(name);
        // libvips reads save options from a bracketed suffix of the file name, such as "[Q=95]".
        // The returned path leaves the suffix out, since it is not part of the name on disk.
        image.write_to_file((QFile::encodeName(file) + options).constData());
        return file;
    }

    QTemporaryDir m_dir;
};

TEST_F(ImageDecoderTest, PngWithAlphaGivesRgbaAtTheExactSize)
{
    // Opaque red above, fully transparent below.
    const QString file = save(twoBands(40, 30, { 255, 0, 0, 255 }, { 0, 0, 255, 0 }), "alpha.png");
    // 40 x 30 and 24 x 16 have different proportions; the picture must be stretched to the asked
    // size, not fitted inside it.
    std::optional<QMImage> image = QMImageDecoder::decodeFile(file, fixedSize(24, 16));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->width, 24);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->pixels.size(), 24u * 16u * 4u);
    expectNear(pixelAt(*image, 12, 1), { 255, 0, 0, 255 });
    // Only alpha is checked, because the colour of a fully transparent pixel is invisible. Rows 1
    // and 15 lie well away from the blended border near row 8.
    EXPECT_EQ(pixelAt(*image, 12, 15).a, 0);
}

TEST_F(ImageDecoderTest, OpaquePicturesGiveRgbAndGreyBecomesRgb)
{
    const QString colour = save(twoBands(50, 40, { 0, 255, 0 }, { 0, 0, 0 }), "opaque.jpg", "[Q=95]");
    // Adding a single number keeps one band, so this file is true greyscale and the decoder has to
    // spread it over three channels.
    const QString grey = save((VImage::black(20, 20) + 128).cast(VIPS_FORMAT_UCHAR), "grey.png");
    std::optional<QMImage> image = QMImageDecoder::decodeFile(colour, fixedSize(20, 16));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_EQ(image->pixels.size(), 20u * 16u * 3u);
    expectNear(pixelAt(*image, 10, 0), { 0, 255, 0, 255 }, 20);
    expectNear(pixelAt(*image, 10, 15), { 0, 0, 0, 255 }, 20);

    std::optional<QMImage> greyImage = QMImageDecoder::decodeFile(grey, fixedSize(8, 8));
    ASSERT_TRUE(greyImage);
    EXPECT_FALSE(greyImage->hasAlpha);
    expectNear(pixelAt(*greyImage, 4, 4), { 128, 128, 128, 255 }, 2);
}

TEST_F(ImageDecoderTest, ExifOrientationSixTurnsThePictureClockwise)
{
    // Stored 64 x 32: red on top, blue below. Orientation 6 shows it turned a quarter clockwise,
    // so upright it is 32 x 64 with red on the right.
    VImage stored = twoBands(64, 32, { 255, 0, 0 }, { 0, 0, 255 }).copy();
    // Only the tag is set; the pixels stay as stored, so any turning has to happen in the decoder.
    stored.set(VIPS_META_ORIENTATION, 6);
    const QString file = save(stored, "turned.jpg", "[Q=95]");

    const std::optional<QSize> upright = QMImageDecoder::pixelSizeOfFile(file);
    ASSERT_TRUE(upright);
    EXPECT_EQ(*upright, QSize(32, 64));

    QSize offered;
    std::optional<QMImage> image = QMImageDecoder::decodeFile(file, [&](int w, int h) {
        // Records what the callback is told. It must be the upright 32 x 64, or callers would
        // compute their target from swapped sides.
        offered = QSize(w, h);
        return QSize(16, 32);
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(offered, QSize(32, 64));
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 32);
    // Stored top becomes the right side after a clockwise quarter turn: red near x = 14 and blue
    // near x = 1. A turn the other way would swap them.
    expectNear(pixelAt(*image, 14, 16), { 255, 0, 0, 255 }, 30);
    expectNear(pixelAt(*image, 1, 16), { 0, 0, 255, 255 }, 30);
}

TEST_F(ImageDecoderTest, ShrinkOnLoadStillGivesEveryTargetExactly)
{
    // Targets below, at and above the shrink steps of a 1003 x 757 JPEG, and enlargement.
    const QString file = save(twoBands(1003, 757, { 200, 100, 50 }, { 50, 100, 200 }), "large.jpg");
    // JPEG files can be loaded already shrunk by 2, 4 or 8. The 248 x 512 target needs a shrink of
    // about 4 across but only about 1.5 down, so a factor taken from the width alone would leave
    // too few rows. The 512 x 384 target falls just short of a shrink by 2.
    const QSize targets[]
        = { { 1000, 757 }, { 512, 384 }, { 248, 512 }, { 125, 94 }, { 64, 48 }, { 8, 6 }, { 2000, 1500 } };
    for (const QSize& target : targets) {
        SCOPED_TRACE(testing::Message() << target.width() << "x" << target.height());
        std::optional<QMImage> image
            = QMImageDecoder::decodeFile(file, fixedSize(target.width(), target.height()));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, target.width());
        EXPECT_EQ(image->height, target.height());
        EXPECT_TRUE(image->isValid());
        expectNear(pixelAt(*image, 0, 0), { 200, 100, 50, 255 }, 30);
    }
}

TEST_F(ImageDecoderTest, DamagedOrUnreadableFilesFailCleanly)
{
    const QString good = save(twoBands(300, 200, { 10, 20, 30 }, { 200, 100, 0 }), "good.jpg");
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    // The file is closed when the lambda returns, so its content is on disk before the decoder
    // opens the path.
    auto write = [&](const char* name, const QByteArray& content) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    QByteArray corrupted = bytes;
    // Starts a third of the way in to stay clear of the headers, and spares the last two bytes,
    // which hold the end marker.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() - 2; i += 7)
        corrupted[i] = static_cast<char>(0xFF); // markers everywhere in the entropy data
    const QString cases[] = {
        write("truncated.jpg", bytes.left(bytes.size() / 2)),
        write("header-only.jpg", bytes.left(40)),
        write("garbage.jpg", QByteArray(5000, 'x')),
        write("empty.png", QByteArray()),
        path("missing.jpg"),
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(QMImageDecoder::decodeFile(file, fixedSize(30, 20)));
    }
    // Shows that the failures above came from the files and not from the target, and that they do
    // not spoil later decoding.
    EXPECT_TRUE(QMImageDecoder::decodeFile(good, fixedSize(30, 20)));

    // Damage inside the compressed data is only a decoder warning: the picture may come out
    // garbled, but whole and of the asked size.
    std::optional<QMImage> garbled
        = QMImageDecoder::decodeFile(write("corrupted.jpg", corrupted), fixedSize(30, 20));
    // Either outcome is accepted, but a returned picture must be complete.
    if (garbled) {
        EXPECT_EQ(garbled->width, 30);
        EXPECT_EQ(garbled->height, 20);
        EXPECT_TRUE(garbled->isValid());
    }
}

TEST_F(ImageDecoderTest, AnEmptyTargetRefusesWithoutDecoding)
{
    const QString file = save(twoBands(16, 16, { 1, 2, 3 }, { 4, 5, 6 }), "small.png");
    // The callback can turn a picture down by returning a size without area; zero and negative
    // sides both count.
    EXPECT_FALSE(QMImageDecoder::decodeFile(file, fixedSize(0, 16)));
    EXPECT_FALSE(QMImageDecoder::decodeFile(file, fixedSize(16, -1)));
}

TEST_F(ImageDecoderTest, DecodingOnSeveralThreadsGivesTheSameBitmaps)
{
    const QString file = save(twoBands(640, 480, { 255, 128, 0 }, { 0, 128, 255 }), "shared.jpg");
    const std::optional<QMImage> reference = QMImageDecoder::decodeFile(file, fixedSize(160, 120));
    ASSERT_TRUE(reference);
    // Sized before the threads start and not resized afterwards, so each thread writes to its own
    // element and no lock is needed.
    std::vector<std::optional<QMImage>> results(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. The rest is
    // captured by reference and outlives them thanks to the joins below.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = QMImageDecoder::decodeFile(file, fixedSize(160, 120)); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::optional<QMImage>& result : results) {
        ASSERT_TRUE(result);
        // Compared byte for byte without tolerance: the same file and target must give the same
        // result on any thread.
        EXPECT_EQ(result->pixels, reference->pixels);
    }
}

TEST(ImageScaling, ScalesBitmapsToTheExactSizeAndRefusesInvalidOnes)
{
    QMImage image;
    image.width = 4;
    image.height = 2;
    image.hasAlpha = true;
    image.pixels.assign(4 * 2 * 4, 255);
    std::optional<QMImage> scaled = QMImageDecoder::scaleImage(image, 8, 3);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 8);
    EXPECT_EQ(scaled->height, 3);
    EXPECT_TRUE(scaled->hasAlpha);
    // The last pixel of the enlarged picture; evenly white input has to stay white right up to the
    // corner.
    expectNear(pixelAt(*scaled, 7, 2), { 255, 255, 255, 255 }, 1);

    QMImage broken = image;
    // A 4 x 2 RGBA bitmap needs 32 bytes. Scaling must compare that with the buffer first, or it
    // would read past its end.
    broken.pixels.resize(5); // fewer bytes than its size needs
    EXPECT_FALSE(QMImageDecoder::scaleImage(broken, 8, 3));
    EXPECT_FALSE(QMImageDecoder::scaleImage(image, 0, 3));
}

} // namespace
