// The libjpeg route for JPEGs that shrink on load: its pictures must equal libvips's complete
// decode at the same scale, and anything it cannot read must come back as none, not a crash.
#include "media/QMImageDecoder.h"
#include "media/QMJpegDecoder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <string>

#undef signals // glib names a member "signals"
#include <vips/vips8>

using vips::VImage;

namespace {

// Detail at every scale and in every channel, so any missing coefficient shows in the result.
VImage busyPicture(int width, int height, int bands)
{
    // One byte per channel, with the channels of a pixel side by side. The fixed noise seed and
    // plain arithmetic give the same picture at each run, so a failing comparison can be repeated.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * bands);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                // Unsigned arithmetic wraps by definition, so the sequence is well defined. Only
                // the top four bits are used below, as a number from 0 to 15.
                noise = noise * 1664525u + 1013904223u;
                // Each band has its own wave frequencies, so a mix-up of channels shows as well as
                // a lost coefficient.
                const double wave = std::sin(x * (0.05 + 0.07 * b) + y * (0.11 - 0.03 * b)) * 80.0;
                // Integer divisions make a checkerboard of hard edges: its cells are 13, 18, 23 or
                // 28 pixels wide for bands 0 to 3 and 9 high, and each adds -30 or +30.
                const double blocks = ((x / (13 + 5 * b) + y / 9) % 2) * 60.0 - 30.0;
                // The sum stays between 128 - 80 - 30 - 8 = 10 and 128 + 80 + 30 + 7 = 245, so the
                // clamp below flattens nothing; it matters once an amplitude is raised.
                const double value = 128.0 + wave + blocks + double(noise >> 28) - 8.0;
                pixels[(std::size_t(y) * width + x) * bands + b]
                    = std::uint8_t(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    // The band count alone does not name a colour space, so it is set here: four bands must be
    // saved as a CMYK JPEG for the test of files libjpeg turns down.
    const auto interpretation = bands == 1 ? VIPS_INTERPRETATION_B_W
        : bands == 4                       ? VIPS_INTERPRETATION_CMYK
                                           : VIPS_INTERPRETATION_sRGB;
    // new_from_memory refers to the vector's bytes without copying them. The closing copy_memory
    // gives the image a buffer of its own before the vector goes out of scope; without it the
    // returned image would read freed memory.
    return VImage::new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", interpretation))
        .copy_memory();
}

// Four quadrants of distinct colours, to tell every turn and mirror apart.
VImage quadrants(int width, int height)
{
    // Adding three constants to a one-band black image makes it three-band. The right part takes
    // width - width / 2, so that an odd width still adds up.
    const VImage top
        = (VImage::black(width / 2, height / 2) + std::vector<double> { 230, 30, 30 })
              .join(VImage::black(width - width / 2, height / 2) + std::vector<double> { 30, 230, 30 },
                  VIPS_DIRECTION_HORIZONTAL);
    // Clockwise from the top left the colours are red, green, yellow and blue. Any two of them
    // differ by 200 in at least one channel.
    const VImage bottom
        = (VImage::black(width / 2, height - height / 2) + std::vector<double> { 30, 30, 230 })
              .join(VImage::black(width - width / 2, height - height / 2)
                      + std::vector<double> { 230, 230, 30 },
                  VIPS_DIRECTION_HORIZONTAL);
    // The additions above turned the pixels into floats, so they are cast back to bytes and marked
    // as sRGB before the picture is saved.
    return top.join(bottom, VIPS_DIRECTION_VERTICAL)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A scale choice that ignores the header, so a test can force a denominator, including ones the
// decoder must turn down, such as 1 and 3.
QMJpegDecoder::ScaleChoice always(int denominator)
{
    return [denominator](const QMJpegDecoder::Header&) { return denominator; };
}

// Largest difference of any channel between the decoded RGB picture and libvips's own decode.
int largestDifference(const QMImage& image, const VImage& reference)
{
    // Two bytes differ by 255 at most, so 256 fails any tolerance and a wrong size cannot pass as
    // a close match. It also keeps the loop below inside both buffers.
    if (reference.width() != image.width || reference.height() != image.height)
        return 256;
    std::size_t size = 0;
    // libvips allocates this buffer and hands it over; it is released with g_free once the loop is
    // done.
    auto* memory = static_cast<std::uint8_t*>(reference.write_to_memory(&size));
    const int bands = reference.bands();
    int largest = 0;
    for (std::size_t pixel = 0; pixel < std::size_t(image.width) * image.height; ++pixel) {
        for (int c = 0; c < 3; ++c) {
            // A grey reference has one band, and its value is expected in all three channels of
            // the decoded picture. The picture itself is read at three bytes per pixel, so it must
            // have no alpha.
            const int expected = memory[pixel * bands + (bands == 1 ? 0 : c)];
            largest = std::max(largest, std::abs(int(image.pixels[pixel * 3 + c]) - expected));
        }
    }
    g_free(memory);
    return largest;
}

// Takes a position as fractions of the size, so pictures of different sizes can be compared at the
// same place: 0.2 across is column 8 of 40 and column 64 of 320. The minimum keeps 1.0 on the last
// pixel.
std::array<int, 3> colourAt(const QMImage& image, double fx, double fy)
{
    const int x = std::min(image.width - 1, int(fx * image.width));
    const int y = std::min(image.height - 1, int(fy * image.height));
    const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * image.bytesPerPixel();
    return { p[0], p[1], p[2] };
}

// What libjpeg can be told to write and libvips cannot: any sampling, restart markers, optimised
// tables.
struct EncoderSettings {
    // The test tables fill these fields by position, so { 3, 2, 1, 80, 1 } is three components,
    // 2x1 luma, quality 80 and a restart each MCU row. Moving or inserting a field would silently
    // change those cases. The value must equal the picture's band count; 1 means grey.
    int components = 3;
    // With chroma at 1x1, luma factors of 2x2 give 4:2:0, 2x1 gives 4:2:2, 1x2 gives 4:4:0 and 1x1
    // gives 4:4:4.
    int horizontal = 2; // luma sampling factors; chroma is always 1x1
    int vertical = 2;
    int quality = 90;
    // Zero here and in the next field means no restart markers. When both are set libjpeg goes by
    // the rows and works out the MCU interval from them.
    int restartRows = 0; // restart marker every this many MCU rows
    int restartBlocks = 0; // ... or every this many MCUs
    bool optimise = false;
    bool progressive = false; // libjpeg's standard script: spectral selection and refinement
};

// Compresses the picture in memory with libjpeg and returns the complete file. The calls keep the
// order libjpeg needs: error handler, create, destination, input format, defaults, own settings,
// start.
QByteArray encodeJpeg(const VImage& picture, const EncoderSettings& settings)
{
    std::size_t size = 0;
    auto* pixels = static_cast<std::uint8_t*>(picture.write_to_memory(&size));
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The error handler has to be in place before the compressor is created, as creation can
    // already report errors. This standard one ends the process on a fatal error, so a bad setting
    // stops the whole test program.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates the output buffer and replaces it as it grows, so the pointer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = settings.components;
    info.in_color_space = settings.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set just above, and they overwrite sampling,
    // quality and restart settings. Whatever the test chooses must therefore come after this call.
    jpeg_set_defaults(&info);
    // TRUE caps the quantisation steps at 255, the limit of baseline JPEG. Quality 5 scales the
    // standard tables tenfold, so a step of 121 would be 1210 and becomes 255.
    jpeg_set_quality(&info, settings.quality, TRUE);
    info.comp_info[0].h_samp_factor = settings.horizontal;
    info.comp_info[0].v_samp_factor = settings.vertical;
    info.restart_in_rows = settings.restartRows;
    info.restart_interval = unsigned(settings.restartBlocks);
    info.optimize_coding = settings.optimise;
    if (settings.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t(picture.width()) * settings.components;
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the buffer is released. That buffer came from malloc and the
    // pixels from glib, hence the two different ways of freeing below.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    jpeg_destroy_compress(&info);
    std::free(out);
    g_free(pixels);
    return bytes;
}

// Each test gets a fresh fixture and so an empty folder of its own, which goes away with the files
// in it when the test ends. A failed assertion in SetUp keeps the test body from running.
class JpegDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QMImageDecoder::initialize());
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The options are libvips's bracketed saver settings, such as "[Q=85,interlace]", appended to
    // the file name for the saver. The returned path is without them and can be opened as it is.
    QString save(const VImage& image, const QString& name, const char* options)
    {
        const QString file = path(name);
        image.write_to_file((QFile::encodeName(file) + options).constData());
        return file;
    }
    // An existing file of that name is replaced, which lets a loop reuse one name. The file is
    // closed, and so fully written, by the time the caller has the path.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // Gives empty bytes when the file cannot be opened.
    static QByteArray contents(const QString& file)
    {
        QFile source(file);
        return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Compares libjpeg's picture with libvips's own shrink on load at 1/8, 1/4 and 1/2. Neither 517
// nor 389 is a multiple of 8, so the blocks at the right and bottom edges are only partly filled.
TEST_F(JpegDecoderTest, ScaledDecodeEqualsTheCompleteDecodeAtTheSameScale)
{
    struct Case {
        const char* name;
        int bands;
        const char* options;
    };
    const Case cases[] = {
        { "progressive 4:4:4", 3, "[Q=92,interlace,subsample_mode=off]" },
        { "progressive 4:2:0", 3, "[Q=85,interlace,subsample_mode=on]" },
        { "progressive grey", 1, "[Q=90,interlace]" },
        { "baseline 4:2:0", 3, "[Q=85,subsample_mode=on]" },
    };
    for (const Case& c : cases) {
        const QString file
            = save(busyPicture(517, 389, c.bands), QString::fromUtf8(c.name) + ".jpg", c.options);
        for (int denominator : { 8, 4, 2 }) {
            SCOPED_TRACE(testing::Message() << c.name << " at 1/" << denominator);
            std::optional<QMJpegDecoder::Picture> picture
                = QMJpegDecoder::decodeFile(file, always(denominator));
            ASSERT_TRUE(picture);
            // The header keeps the size of the complete picture, whatever the scale of the decoded
            // one.
            EXPECT_EQ(picture->header.width, 517);
            EXPECT_EQ(picture->header.height, 389);
            const VImage complete = VImage::new_from_file(
                QFile::encodeName(file).constData(), VImage::option()->set("shrink", denominator));
            // One step of difference per channel is allowed here; the exact comparison is between
            // the two libjpeg routes, further down.
            EXPECT_LE(largestDifference(picture->image, complete), 1);
            EXPECT_EQ(picture->progressive, std::strstr(c.options, "interlace") != nullptr);
            // At 1/8 each 8x8 block becomes one pixel made from its DC term, so scans holding only
            // AC terms add nothing. At 1/4 and 1/2 some AC terms count, so no number of scans is
            // required there.
            if (picture->progressive
                && denominator == 8) { // scans that only refine unseen detail are skipped
                EXPECT_LT(picture->scansDecoded, picture->scansInFile);
            }
        }
    }
}

TEST_F(JpegDecoderTest, InstalledCameraPhotosMatchTheCompleteDecodeAtOneEighth)
{
    // Camera-sized progressive JPEGs with 2x1 chroma (lomiri-wallpapers-16.04), when installed.
    const QString photos[] = { "/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg",
        "/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg" };
    // One installed photo is enough for the test to count as run; it is reported as skipped only
    // if neither is there.
    int tested = 0;
    for (const QString& file : photos) {
        if (!QFileInfo::exists(file))
            continue;
        SCOPED_TRACE(file.toStdString());
        std::optional<QMJpegDecoder::Picture> picture = QMJpegDecoder::decodeFile(file, always(8));
        ASSERT_TRUE(picture);
        const VImage complete
            = VImage::new_from_file(QFile::encodeName(file).constData(), VImage::option()->set("shrink", 8));
        EXPECT_LE(largestDifference(picture->image, complete), 1);
        EXPECT_LT(picture->scansDecoded, picture->scansInFile);
        ++tested;
    }
    if (tested == 0)
        GTEST_SKIP() << "lomiri-wallpapers-16.04 is not installed";
}

// Repeats by hand what the picture decoder should do, load at the strongest shrink that still
// covers the target and then scale to it, and compares the results byte by byte.
TEST_F(JpegDecoderTest, PoolPathGivesWhatLibvipsGivesThroughShrinkOnLoad)
{
    // 1/8, 1/4 and 1/2 of 1600 x 1200 are each still at least as large as the target.
    const QString file = save(busyPicture(1600, 1200, 3), "camera.jpg", "[Q=88,interlace]");
    const QSize targets[] = { { 200, 150 }, { 400, 300 }, { 512, 384 }, { 801, 600 } };
    for (const QSize& target : targets) {
        SCOPED_TRACE(testing::Message() << target.width() << "x" << target.height());
        std::optional<QMImage> image = QMImageDecoder::decodeFile(file, [&](int, int) { return target; });
        ASSERT_TRUE(image);
        // Finds the strongest shrink that leaves both sides at least as large as the target. For
        // 512 x 384, 1/8 gives 200 x 150 and 1/4 gives 400 x 300, both too small, so it stops at
        // 1/2 with 800 x 600. For 801 x 600 that is one column short, and the picture is loaded
        // whole.
        int shrink = 8;
        while (shrink > 1 && (1600 / shrink < target.width() || 1200 / shrink < target.height()))
            shrink /= 2;
        const VImage loaded = VImage::new_from_file(
            QFile::encodeName(file).constData(), VImage::option()->set("shrink", shrink));
        std::size_t size = 0;
        void* memory = loaded.write_to_memory(&size);
        QMImage shrunk;
        shrunk.width = loaded.width();
        shrunk.height = loaded.height();
        shrunk.pixels.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
        g_free(memory);
        // The reference goes through the same scaler as the picture under test, so a difference
        // points to the loading step and not to the resampling.
        std::optional<QMImage> expected = QMImageDecoder::scaleImage(shrunk, target.width(), target.height());
        ASSERT_TRUE(expected);
        ASSERT_EQ(image->width, target.width());
        ASSERT_EQ(image->height, target.height());
        EXPECT_FALSE(image->hasAlpha);
        int largest = 0;
        for (std::size_t i = 0; i < image->pixels.size(); ++i)
            largest = std::max(largest, std::abs(int(image->pixels[i]) - int(expected->pixels[i])));
        EXPECT_LE(largest, 1);
    }
}

// Saves the same stored pixels with each of the eight orientation tags and checks the size offered
// to the caller, the final size and the colour in each quadrant.
TEST_F(JpegDecoderTest, EveryExifOrientationIsHonouredAsLibvipsDoes)
{
    const VImage stored = quadrants(320, 240);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        VImage tagged = stored.copy();
        tagged.set(VIPS_META_ORIENTATION, orientation);
        const QString file = save(tagged, QStringLiteral("turn%1.jpg").arg(orientation), "[Q=95,interlace]");

        std::optional<QMJpegDecoder::Picture> picture = QMJpegDecoder::decodeFile(file, always(8));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->header.orientation, orientation);

        QSize offered;
        // Orientations 5 to 8 turn the picture by a quarter, so the stored 320 x 240 is shown as
        // 240 x 320 and the target has to be upright too.
        const QSize target = orientation >= 5 ? QSize(30, 40) : QSize(40, 30);
        std::optional<QMImage> image = QMImageDecoder::decodeFile(file, [&](int w, int h) {
            offered = QSize(w, h);
            return target;
        });
        ASSERT_TRUE(image);
        // The callback must be offered the size that pixelSizeOfFile reports. If that gives none,
        // the default QSize is -1 x -1 and cannot match a real offer.
        EXPECT_EQ(offered, QMImageDecoder::pixelSizeOfFile(file).value_or(QSize()));
        EXPECT_EQ(image->width, target.width());
        EXPECT_EQ(image->height, target.height());

        tagged.set(VIPS_META_ORIENTATION, orientation);
        // libvips turns the uncompressed original upright, which makes the reference independent
        // of the JPEG decoding under test.
        const VImage upright = tagged.autorot();
        std::size_t size = 0;
        void* memory = upright.write_to_memory(&size);
        QMImage reference;
        reference.width = upright.width();
        reference.height = upright.height();
        reference.pixels.assign(
            static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
        g_free(memory);
        // The four points lie well inside the quadrants, away from the blurred borders. A wrong
        // turn or mirror puts another colour there and is off by about 200 in some channel, far
        // beyond the 30 left for compression and scaling.
        for (const auto& [fx, fy] : { std::pair { 0.2, 0.2 }, { 0.8, 0.2 }, { 0.2, 0.8 }, { 0.8, 0.8 } }) {
            const auto actual = colourAt(*image, fx, fy);
            const auto expected = colourAt(reference, fx, fy);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(actual[c], expected[c], 30) << "at " << fx << "," << fy;
        }
    }
}

// Decodes each file twice at 1/8, once by the default route and once with libjpeg alone, and
// demands identical pixels. The table varies sampling, restarts, quality, tiny sizes and
// progressive coding.
TEST_F(JpegDecoderTest, DcRouteEqualsLibjpegAtOneEighthExactly)
{
    struct Case {
        const char* name;
        int width;
        int height;
        EncoderSettings settings;
    };
    // After the name and the size come the encoder settings in field order: { 3, 2, 2, 75, 0, 1 }
    // is 4:2:0 at quality 75 with a restart marker after each MCU.
    const Case cases[] = {
        { "4:2:0", 517, 389, { 3, 2, 2, 85 } },
        { "4:2:2", 517, 389, { 3, 2, 1, 85 } },
        { "4:4:0", 517, 389, { 3, 1, 2, 85 } },
        { "4:4:4", 517, 389, { 3, 1, 1, 92 } },
        { "grey", 517, 389, { 1, 1, 1, 90 } },
        { "4:2:0 restarts every MCU", 203, 77, { 3, 2, 2, 75, 0, 1 } },
        { "4:4:4 restarts every 7 MCUs", 203, 77, { 3, 1, 1, 75, 0, 7 } },
        { "4:2:2 restarts every row", 203, 77, { 3, 2, 1, 80, 1 } },
        { "grey restarts every 9 blocks", 203, 77, { 1, 1, 1, 80, 0, 9 } },
        { "optimised tables", 517, 389, { 3, 2, 2, 90, 0, 0, true } },
        { "quality 100, largest terms", 333, 222, { 3, 2, 2, 100 } },
        { "quality 5, coarsest steps", 333, 222, { 3, 2, 1, 5 } },
        { "quality 5, chroma of DC terms only", 333, 222, { 3, 2, 2, 5 } },
        { "smaller than a block", 7, 5, { 3, 2, 2, 90 } },
        { "one pixel", 1, 1, { 3, 1, 1, 90 } },
        { "one MCU row", 640, 9, { 3, 2, 2, 90 } },
        { "progressive 4:2:0", 517, 389, { 3, 2, 2, 85, 0, 0, false, true } },
        { "progressive 4:2:2", 517, 389, { 3, 2, 1, 85, 0, 0, false, true } },
        { "progressive 4:4:0", 517, 389, { 3, 1, 2, 85, 0, 0, false, true } },
        { "progressive 4:4:4", 517, 389, { 3, 1, 1, 92, 0, 0, false, true } },
        { "progressive grey", 517, 389, { 1, 1, 1, 90, 0, 0, false, true } },
        { "progressive 4:2:0 restarts every MCU", 203, 77, { 3, 2, 2, 75, 0, 1, false, true } },
        { "progressive 4:2:0 restarts every 5 MCUs", 203, 77, { 3, 2, 2, 75, 0, 5, false, true } },
        { "progressive 4:4:4 restarts every row", 203, 77, { 3, 1, 1, 80, 1, 0, false, true } },
        { "progressive quality 100", 333, 222, { 3, 2, 2, 100, 0, 0, false, true } },
        { "progressive quality 5", 333, 222, { 3, 2, 2, 5, 0, 0, false, true } },
        { "progressive smaller than a block", 7, 5, { 3, 2, 2, 90, 0, 0, false, true } },
        { "progressive one MCU row", 640, 9, { 3, 2, 2, 90, 0, 0, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromUtf8(c.name).replace(' ', '-') + ".jpg",
            encodeJpeg(busyPicture(c.width, c.height, c.settings.components), c.settings));
        const std::optional<QMJpegDecoder::Picture> fast = QMJpegDecoder::decodeFile(file, always(8));
        const std::optional<QMJpegDecoder::Picture> reference
            = QMJpegDecoder::decodeFile(file, always(8), QMJpegDecoder::Route::LibjpegOnly);
        ASSERT_TRUE(fast);
        ASSERT_TRUE(reference);
        // Without this check a file the DC route turned down could be decoded by libjpeg both
        // times, and the comparison below would prove nothing.
        EXPECT_TRUE(fast->fromDcTerms);
        EXPECT_FALSE(reference->fromDcTerms);
        // A partly filled last block is dropped: 517 / 8 gives 64 columns, not 65. A picture
        // smaller than one block still gives one pixel, so 7 x 5 becomes 1 x 1.
        EXPECT_EQ(fast->image.width, std::max(1, c.width / 8));
        EXPECT_EQ(fast->image.height, std::max(1, c.height / 8));
        EXPECT_EQ(fast->image.width, reference->image.width);
        EXPECT_EQ(fast->image.height, reference->image.height);
        EXPECT_TRUE(fast->image.pixels == reference->image.pixels);
    }
}

// Damage anywhere in the entropy data: the DC route must never give a picture libjpeg would not
// give, nor a different one. Where libjpeg reads without a warning, the pictures are equal.
TEST_F(JpegDecoderTest, DcRouteAgreesWithLibjpegOnDamagedData)
{
    std::vector<std::pair<std::string, QByteArray>> cases;
    const auto damage = [&](const std::string& kind, const QByteArray& good) {
        // With three components the scan header takes 14 bytes: marker 2, length 2, component
        // count 1, two for each component and 3 for the spectral selection and approximation. The
        // entropy data starts right after it. A missing marker gives -1 + 14 = 13, which the
        // assertion below catches.
        const qsizetype data = good.indexOf(QByteArray("\xFF\xDA", 2)) + 14;
        ASSERT_GT(data, 14);
        std::uint32_t noise = 99;
        for (int i = 0; i < 40; ++i) {
            noise = noise * 1664525u + 1013904223u;
            QByteArray damaged = good;
            // The last two bytes, the end marker, are left out of the range. In a progressive file
            // the range also covers the headers and tables of later scans, so those get damaged as
            // well.
            const qsizetype at = data + qsizetype(noise >> 8) % (good.size() - data - 2);
            // The low three bits of the noise pick which of the eight bits is flipped, so exactly
            // one bit changes in each copy.
            damaged[at] = char(damaged[at] ^ (1 << (noise & 7)));
            cases.emplace_back(kind + ": bit flipped at " + std::to_string(at), damaged);
        }
        // Stray bytes go in just ahead of the two-byte end marker, where the entropy data has
        // already ended.
        QByteArray extra = good;
        extra.insert(extra.size() - 2, QByteArray(3, '\x55'));
        cases.emplace_back(kind + ": bytes before the end", extra);
        QByteArray missingRestart = good;
        missingRestart.remove(missingRestart.indexOf(QByteArray("\xFF\xD1", 2)), 2);
        cases.emplace_back(kind + ": a restart marker missing", missingRestart);
        // The third restart marker is renumbered from 2 to 5, which breaks the running count from
        // 0 to 7 while the data around it stays intact.
        QByteArray wrongRestart = good;
        wrongRestart[wrongRestart.indexOf(QByteArray("\xFF\xD2", 2)) + 1] = char(0xD5);
        cases.emplace_back(kind + ": a restart marker out of turn", wrongRestart);
        cases.emplace_back(kind + ": cut short", good.left(good.size() - 40));
        // JPEG allows extra FF bytes as fill before a marker, so unlike the other changes this one
        // leaves a valid file.
        QByteArray fill = good;
        fill.insert(fill.size() - 2, QByteArray(2, '\xFF'));
        cases.emplace_back(kind + ": fill bytes before the end", fill);
    };
    // 203 x 77 in 4:2:0 is 13 x 5 = 65 MCUs. A restart every 4 of them puts 16 markers in a scan
    // that covers all components, so the numbers 1 and 2 that the lambda looks for are there.
    damage("baseline", encodeJpeg(busyPicture(203, 77, 3), { 3, 2, 2, 85, 0, 4 }));
    const QByteArray progressive = encodeJpeg(busyPicture(203, 77, 3), { 3, 2, 2, 85, 0, 4, false, true });
    damage("progressive", progressive);
    // A scan left out, one repeated, and a table between scans redefined wrongly.
    const qsizetype secondScan
        = progressive.indexOf(QByteArray("\xFF\xDA", 2), progressive.indexOf("\xFF\xDA") + 2);
    const qsizetype thirdScan = progressive.indexOf(QByteArray("\xFF\xDA", 2), secondScan + 2);
    ASSERT_GT(thirdScan, secondScan);
    // The piece removed runs from one scan header to the next, so it also takes along any tables
    // standing between the two scans.
    QByteArray withoutScan = progressive;
    withoutScan.remove(secondScan, thirdScan - secondScan);
    cases.emplace_back("progressive: a scan left out", withoutScan);
    QByteArray repeatedScan = progressive;
    repeatedScan.insert(thirdScan, progressive.mid(secondScan, thirdScan - secondScan));
    cases.emplace_back("progressive: a scan repeated", repeatedScan);
    QByteArray badTable = progressive;
    const qsizetype table = badTable.indexOf(QByteArray("\xFF\xC4", 2), secondScan);
    ASSERT_GT(table, 0);
    // Marker, length and table id take the first five bytes, so this one is the number of codes
    // one bit long. Raising it makes the counts add up to one more symbol than the segment holds.
    badTable[table + 5] = char(badTable[table + 5] + 1);
    cases.emplace_back("progressive: a table between scans miscounted", badTable);
    // Found by fuzzing: chroma terms far beyond what an encoder makes, where libjpeg's vector code
    // saturates.
    QDirIterator findings(QStringLiteral(QM_TEST_DATA_DIR "/fuzz/jpeg_eighth"), QDir::Files);
    while (findings.hasNext()) {
        const QString finding = findings.next();
        cases.emplace_back(finding.toStdString(), contents(finding));
    }

    int equalPictures = 0;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString file = write("damaged.jpg", bytes);
        const std::optional<QMJpegDecoder::Picture> fast = QMJpegDecoder::decodeFile(file, always(8));
        const std::optional<QMJpegDecoder::Picture> reference
            = QMJpegDecoder::decodeFile(file, always(8), QMJpegDecoder::Route::LibjpegOnly);
        // Both routes must agree on whether there is a picture at all, before its pixels are
        // looked at. Which of them produced it is not checked here, since a damaged file may take
        // either.
        ASSERT_EQ(fast.has_value(), reference.has_value());
        if (fast) {
            EXPECT_TRUE(fast->image.pixels == reference->image.pixels);
            ++equalPictures;
        }
    }
    // Flipped bits in magnitudes leave valid data, so some of these must have been read.
    EXPECT_GT(equalPictures, 0);
}

// TEM is a marker without parameters, which libjpeg passes over wherever markers may stand:
// before the first scan or between scans, both routes read the file, and read it alike.
TEST_F(JpegDecoderTest, ATemMarkerIsPassedOverByBothRoutes)
{
    const QByteArray tem("\xFF\x01", 2);
    for (const bool progressive : { false, true }) {
        const QByteArray good
            = encodeJpeg(busyPicture(203, 77, 3), { 3, 2, 2, 85, 0, 0, false, progressive });
        const qsizetype firstScan = good.indexOf(QByteArray("\xFF\xDA", 2));
        // A baseline file from this encoder has a single scan, so the search gives -1; the value
        // is used only in the progressive case.
        const qsizetype secondScan = good.indexOf(QByteArray("\xFF\xDA", 2), firstScan + 2);
        std::vector<std::pair<std::string, QByteArray>> cases;
        QByteArray beforeFirst = good;
        beforeFirst.insert(firstScan, tem);
        cases.emplace_back("before the first scan", beforeFirst);
        QByteArray twice = good;
        twice.insert(firstScan, tem + tem);
        cases.emplace_back("twice before the first scan", twice);
        if (progressive) {
            ASSERT_GT(secondScan, firstScan);
            QByteArray between = good;
            between.insert(secondScan, tem);
            cases.emplace_back("between scans", between);
        }
        const QString plain = write("plain.jpg", good);
        // The untouched file, read by libjpeg alone, is the yardstick: the marker must change
        // neither route's pixels.
        const std::optional<QMJpegDecoder::Picture> expected
            = QMJpegDecoder::decodeFile(plain, always(8), QMJpegDecoder::Route::LibjpegOnly);
        ASSERT_TRUE(expected);
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(std::string(progressive ? "progressive, " : "baseline, ") + name);
            const QString file = write("tem.jpg", bytes);
            const std::optional<QMJpegDecoder::Picture> fast = QMJpegDecoder::decodeFile(file, always(8));
            const std::optional<QMJpegDecoder::Picture> reference
                = QMJpegDecoder::decodeFile(file, always(8), QMJpegDecoder::Route::LibjpegOnly);
            ASSERT_TRUE(reference);
            ASSERT_TRUE(fast);
            EXPECT_TRUE(reference->image.pixels == expected->image.pixels);
            EXPECT_TRUE(fast->image.pixels == reference->image.pixels);
            // The marker must not make the DC route give up and leave the file to libjpeg.
            EXPECT_TRUE(fast->fromDcTerms);
        }
    }
}

// Builds small Exif blocks byte by byte and checks that a damaged or unsuitable one gives 1, the
// orientation that needs no turning.
TEST(JpegExif, OrientationIsReadOnlyFromWellFormedDirectories)
{
    // "Exif\0\0", TIFF header, one directory entry; the value field holds the orientation.
    auto exif = [](bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                    std::uint16_t value, std::uint32_t directory = 8, std::uint16_t entries = 1) {
        std::vector<std::uint8_t> bytes = { 'E', 'x', 'i', 'f', 0, 0 };
        // Writes the high byte first for big-endian and the low byte first otherwise; the cast
        // keeps just the lowest eight bits of what it is given. put32 orders its two halves the
        // same way.
        auto put16 = [&](std::uint16_t v) {
            bytes.push_back(std::uint8_t(bigEndian ? v >> 8 : v));
            bytes.push_back(std::uint8_t(bigEndian ? v : v >> 8));
        };
        auto put32 = [&](std::uint32_t v) {
            put16(std::uint16_t(bigEndian ? v >> 16 : v));
            put16(std::uint16_t(bigEndian ? v : v >> 16));
        };
        bytes.push_back(bigEndian ? 'M' : 'I');
        bytes.push_back(bigEndian ? 'M' : 'I');
        put16(42);
        // The offset counts from the byte-order mark, not from "Exif". The mark, the 42 and this
        // field take 8 bytes, so 8 means the directory follows at once.
        put32(directory);
        // Two entries are written whatever this count says, which lets a case declare fewer or
        // more than there are.
        put16(entries);
        put16(0x0100); // an image-width entry before the orientation
        put16(4);
        put32(1);
        put32(640);
        put16(tag);
        put16(type);
        put32(count);
        // The value field is four bytes wide and a SHORT fills its first two in either byte order;
        // the zero that follows is padding.
        put16(value);
        put16(0);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    // The last two arguments are the directory offset and the declared entry count. A count of 1
    // hides the orientation, which comes second, while 0xFFFF still finds it before the data runs
    // out. The offset 0xFFFFFFF0 would wrap in 32-bit arithmetic: adding 24 gives 8, which looks
    // valid.
    std::vector<Case> cases = {
        { "little-endian", exif(false, 0x0112, 3, 1, 6, 8, 2), 6 },
        { "big-endian", exif(true, 0x0112, 3, 1, 8, 8, 2), 8 },
        { "entry beyond the count", exif(false, 0x0112, 3, 1, 6, 8, 1), 1 },
        { "value out of range", exif(true, 0x0112, 3, 1, 9, 8, 2), 1 },
        { "zero", exif(true, 0x0112, 3, 1, 0, 8, 2), 1 },
        { "not a SHORT", exif(false, 0x0112, 4, 1, 6, 8, 2), 1 },
        { "count larger than the data", exif(false, 0x0112, 3, 1, 6, 8, 0xFFFF), 6 },
        { "directory past the end", exif(false, 0x0112, 3, 1, 6, 0xFFFFFFF0u, 2), 1 },
        { "no orientation tag", exif(false, 0x0113, 3, 1, 6, 8, 2), 1 },
    };
    std::vector<std::uint8_t> badOrder = exif(false, 0x0112, 3, 1, 6, 8, 2);
    // Byte 6 is the first letter of the byte-order mark, right after the six bytes of "Exif" and
    // its two zeros.
    badOrder[6] = 'X';
    cases.push_back({ "unknown byte order", badOrder, 1 });
    // Taking four bytes off the end removes the value field, leaving 8 of the 12 bytes of the
    // orientation entry.
    std::vector<std::uint8_t> cut = exif(false, 0x0112, 3, 1, 6, 8, 2);
    // erase, not resize: GCC 12 takes resize(size() - 4) for a possible huge growth and warns.
    cut.erase(cut.end() - 4, cut.end());
    cases.push_back({ "entry cut short", cut, 1 });
    cases.push_back({ "header only", { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I' }, 1 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMJpegDecoder::orientationFromExif(c.bytes.data(), c.bytes.size()), c.expected);
    }
    EXPECT_EQ(QMJpegDecoder::orientationFromExif(nullptr, 0), 1);
}

// Truncated or damaged files must give no picture from the libjpeg decoder and none from the
// picture decoder either, so a later fallback may not turn them into a partial one.
TEST_F(JpegDecoderTest, DamagedFilesFailCleanlyOnBothRoutes)
{
    const QByteArray progressive
        = contents(save(busyPicture(400, 300, 3), "good-progressive.jpg", "[Q=85,interlace]"));
    const QByteArray baseline = contents(save(busyPicture(400, 300, 3), "good-baseline.jpg", "[Q=85]"));
    ASSERT_GT(progressive.size(), 1000);
    // Where the DC scans of the progressive file end: cutting there leaves all that 1/8 needs,
    // but the file is still incomplete.
    const qsizetype secondScan
        = progressive.indexOf(QByteArray("\xFF\xDA", 2), progressive.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
    ASSERT_GT(secondScan, 0);
    QByteArray garbageAfterSoi("\xFF\xD8\xFF", 3);
    garbageAfterSoi.append(QByteArray(3000, 'x'));
    QByteArray badSegment = progressive;
    const qsizetype sos = badSegment.indexOf(QByteArray("\xFF\xDA", 2));
    // This is the high byte of the scan header's length: the usual 12 for three components becomes
    // 0x7F0C, or 32524.
    badSegment[sos + 2] = char(0x7F); // a scan header longer than the file allows

    const std::pair<const char*, QByteArray> cases[] = {
        { "progressive cut in its first scan", progressive.left(secondScan - 50) },
        { "progressive cut after its first scans", progressive.left(secondScan) },
        { "progressive cut before its end", progressive.left(progressive.size() - 100) },
        { "progressive without EOI", progressive.left(progressive.size() - 2) },
        { "baseline cut in half", baseline.left(baseline.size() / 2) },
        { "header only", progressive.left(40) },
        { "scan header too long", badSegment },
        { "garbage after SOI", garbageAfterSoi },
        { "SOI only", QByteArray("\xFF\xD8\xFF", 3) },
        { "empty", QByteArray() },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString file = write(QString::fromUtf8(name).replace(' ', '-') + ".jpg", bytes);
        EXPECT_FALSE(QMJpegDecoder::decodeFile(file, always(8)));
        // The target of 40 x 30 fits within 1/8 of 400 x 300, which is 50 x 37, so a shrinking
        // decode is possible here too and the damage is what has to stop it.
        EXPECT_FALSE(QMImageDecoder::decodeFile(file, [](int, int) { return QSize(40, 30); }));
    }
    EXPECT_FALSE(QMJpegDecoder::decodeFile(path("missing.jpg"), always(8)));
    // The intact file decodes, so the refusals above come from the damage and not from the kind of
    // picture.
    EXPECT_TRUE(QMJpegDecoder::decodeFile(write("copy.jpg", progressive), always(8)));
}

// Checks that the libjpeg decoder turns down CMYK, PNG and unsupported scales, and that the
// picture decoder still reads those files.
TEST_F(JpegDecoderTest, UnusualFilesAreLeftToLibvipsAndTheSizeIsAskedOnce)
{
    const QString cmyk = save(busyPicture(320, 240, 4), "cmyk.jpg", "[Q=90]");
    const QString png = save(busyPicture(320, 240, 3), "plain.png", "");
    const QString small = save(busyPicture(320, 240, 3), "small.jpg", "[Q=90,interlace]");
    EXPECT_FALSE(QMJpegDecoder::decodeFile(cmyk, always(8)));
    EXPECT_FALSE(QMJpegDecoder::decodeFile(png, always(8)));
    EXPECT_FALSE(QMJpegDecoder::decodeFile(small, always(1))); // no shrink: libvips's job
    EXPECT_FALSE(QMJpegDecoder::decodeFile(small, always(3)));

    // Target 300 x 200 needs the whole picture, so libjpeg declines and libvips decodes.
    for (const QString& file : { cmyk, png, small }) {
        SCOPED_TRACE(file.toStdString());
        // The counter shows that the caller's size function runs once per picture, even when one
        // decoder turns the file down and another takes over. Half of 320 x 240 is 160 x 120, too
        // small for 300 x 200, so no shrink fits.
        int asked = 0;
        std::optional<QMImage> image = QMImageDecoder::decodeFile(file, [&](int, int) {
            ++asked;
            return QSize(300, 200);
        });
        ASSERT_TRUE(image);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(image->width, 300);
        EXPECT_EQ(image->height, 200);
    }
}

} // namespace
