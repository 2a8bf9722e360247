#include "media/QMPngDecoder.h"
#include "media/QMTiffDecoder.h"
#include "rendering/QMTextureDecodeQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

#undef signals // glib names a member "signals"
#include <vips/vips8>

using vips::VImage;

TEST(DecodeQueueCores, CgroupQuotaLimitsTheCores)
{
    struct Case {
        const char* cpuMax;
        int cores;
        int expected;
    };
    // The quota is divided by the period, rounded up and capped at the given cores: 150000 /
    // 100000 = 1.5 gives 2. Text that is no valid pair of positive numbers sets no limit.
    const std::vector<Case> cases {
        { "max 100000", 8, 8 },
        { "200000 100000", 8, 2 },
        { "150000 100000", 8, 2 }, // a part of a core counts as one
        { "50000 100000", 8, 1 },
        { "1600000 100000", 8, 8 }, // never more than affinity allows
        { "", 8, 8 },
        { "garbage", 8, 8 },
        { "100000x 100000", 8, 8 },
        { "-5 100000", 8, 8 },
        { "100000 0", 8, 8 },
        { "99999999999999999999999 100000", 4, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMTextureDecodeQueue::coresUnderCpuMax(c.cpuMax, c.cores), c.expected) << c.cpuMax;
}

TEST(DecodeQueueCores, ThreadsFollowTheUsableCores)
{
    const int cores = QMTextureDecodeQueue::usableCores();
    ASSERT_GE(cores, 1);
    EXPECT_EQ(QMTextureDecodeQueue::defaultThreadCount(1), 0); // one job: decoded in turn
    EXPECT_EQ(QMTextureDecodeQueue::defaultThreadCount(1000), cores < 2 ? 0 : cores);
}

namespace {

// The first bytes of a JPEG up to its frame header: SOI, an APP0 segment, then SOFn with the
// components' sampling factors.
std::vector<std::uint8_t> jpegHead(int marker, int width, int height, std::vector<int> sampling)
{
    std::vector<std::uint8_t> bytes { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10 };
    bytes.insert(bytes.end(), 14, 0); // the JFIF payload
    const int length = 8 + 3 * int(sampling.size());
    bytes.insert(bytes.end(),
        { 0xFF, std::uint8_t(marker), std::uint8_t(length >> 8), std::uint8_t(length), 8,
            std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width),
            std::uint8_t(sampling.size()) });
    for (std::size_t c = 0; c < sampling.size(); ++c)
        bytes.insert(bytes.end(), { std::uint8_t(c + 1), std::uint8_t(sampling[c]), 0 });
    return bytes;
}

// The same with an EXIF segment giving the orientation, right after SOI.
std::vector<std::uint8_t> turnedJpegHead(
    int orientation, int marker, int width, int height, std::vector<int> sampling)
{
    std::vector<std::uint8_t> head = jpegHead(marker, width, height, std::move(sampling));
    const std::vector<std::uint8_t> exif { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42,
        0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, std::uint8_t(orientation), 0, 0, 0, 0, 0, 0 };
    head.insert(head.begin() + 2, exif.begin(), exif.end());
    return head;
}

} // namespace

TEST(DecodeQueueMemory, EstimatesWhatAJpegHoldsWhileDecoding)
{
    constexpr std::int64_t kTexture = 4LL * 512 * 512;
    // 4000 x 3000 at 1/4 (1/8 would be smaller than 512): 1000 x 750 RGB.
    constexpr std::int64_t kReduced = 1000LL * 750 * 3;
    // Progressive 4:2:0: 250 x 188 units of 2 x 2 luma blocks and one block of each chroma.
    constexpr std::int64_t kCoefficients420 = 250LL * 188 * 6 * 128;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> head;
        std::int64_t expected;
    };
    const std::vector<Case> cases {
        { "baseline 4:2:0", jpegHead(0xC0, 4000, 3000, { 0x22, 0x11, 0x11 }), kReduced + kTexture },
        { "extended sequential", jpegHead(0xC1, 4000, 3000, { 0x22, 0x11, 0x11 }), kReduced + kTexture },
        { "progressive 4:2:0", jpegHead(0xC2, 4000, 3000, { 0x22, 0x11, 0x11 }),
            kReduced + kTexture + kCoefficients420 },
        { "progressive 4:4:4", jpegHead(0xC2, 4000, 3000, { 0x11, 0x11, 0x11 }),
            kReduced + kTexture + 500LL * 375 * 3 * 128 },
        // At 1/8 the DC route holds one term a block, whole blocks only of chroma halved both ways.
        { "progressive grey, shrunk 1/8", jpegHead(0xC2, 8000, 6000, { 0x11 }),
            1000LL * 750 * 3 + kTexture + 1000LL * 750 * 2 },
        { "progressive 4:2:0, shrunk 1/8", jpegHead(0xC2, 8000, 6000, { 0x22, 0x11, 0x11 }),
            1000LL * 750 * 3 + kTexture + 500LL * 375 * (4 * 2 + 2 * 128) },
        { "progressive 4:2:2, shrunk 1/8", jpegHead(0xC2, 8000, 6000, { 0x21, 0x11, 0x11 }),
            1000LL * 750 * 3 + kTexture + 500LL * 750 * (2 + 1 + 1) * 2 },
        { "progressive, chroma sampled 2x2, shrunk 1/8: libjpeg's",
            jpegHead(0xC2, 8000, 6000, { 0x22, 0x22, 0x11 }),
            1000LL * 750 * 3 + kTexture + 500LL * 375 * (4 + 4 + 1) * 128 },
        { "too small to shrink", jpegHead(0xC0, 600, 500, { 0x11, 0x11, 0x11 }), 600LL * 500 * 3 + kTexture },
        { "no JPEG", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }, -1 },
        { "scan before any frame header", { 0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0, 0, 0, 0, 0, 0 }, -1 },
        { "cut inside the frame header",
            [] {
                auto head = jpegHead(0xC0, 4000, 3000, { 0x22, 0x11, 0x11 });
                head.resize(head.size() - 4);
                return head;
            }(),
            -1 },
        { "no sampling factor", jpegHead(0xC0, 4000, 3000, { 0x22, 0x00, 0x11 }), -1 },
        { "zero width", jpegHead(0xC0, 0, 3000, { 0x11 }), -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            QMTextureDecodeQueue::jpegDecodeBytesEstimate(c.head.data(), c.head.size(), 512), c.expected)
            << c.name;

    // Textures of the picture's proportions: 6000 x 4000 becomes 512 x 341, which 1/8 covers, and
    // so it does when EXIF turns the picture upright; a square texture needs 1/4.
    constexpr std::int64_t kEighth = 750LL * 500 * 3 + kTexture + 750LL * 500 * 3 * 2;
    constexpr std::int64_t kQuarter = 1500LL * 1000 * 3 + kTexture + 750LL * 500 * 3 * 128;
    const std::vector<std::uint8_t> level = jpegHead(0xC2, 6000, 4000, { 0x11, 0x11, 0x11 });
    const std::vector<std::uint8_t> turned = turnedJpegHead(6, 0xC2, 6000, 4000, { 0x11, 0x11, 0x11 });
    EXPECT_EQ(QMTextureDecodeQueue::jpegDecodeBytesEstimate(level.data(), level.size(), 512, true), kEighth);
    EXPECT_EQ(
        QMTextureDecodeQueue::jpegDecodeBytesEstimate(turned.data(), turned.size(), 512, true), kEighth);
    EXPECT_EQ(
        QMTextureDecodeQueue::jpegDecodeBytesEstimate(level.data(), level.size(), 512, false), kQuarter);
}

// PNG, TIFF and WebP read in sequence or at the reduced size hold far less than the whole
// picture; an interlaced PNG and the other kinds hold all of it.
TEST(DecodeQueueMemory, EstimatesWhatOtherKindsHoldWhileDecoding)
{
    constexpr std::int64_t kTexture = 4LL * 512 * 512;
    const auto png = [](int bitDepth, int interlace, int colourType = 2) {
        std::vector<std::uint8_t> head { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H',
            'D', 'R', 0, 0, 0x17, 0x70, 0, 0, 0x0F, 0xA0, std::uint8_t(bitDepth), std::uint8_t(colourType), 0,
            0, std::uint8_t(interlace), 0, 0, 0, 0 };
        return head;
    };
    // The same followed by a chunk and the start of the pixels, as a whole file begins.
    const auto pngWithPixels = [&](int bitDepth, int interlace, int colourType, const char* chunk) {
        std::vector<std::uint8_t> head = png(bitDepth, interlace, colourType);
        for (const char* name : { chunk, "IDAT" }) {
            const std::uint8_t size = std::strcmp(name, "IDAT") == 0 ? 0 : 6;
            head.insert(head.end(), { 0, 0, 0, size });
            head.insert(head.end(), name, name + 4);
            head.insert(head.end(), std::size_t(size) + 4, 0);
        }
        return head;
    };
    // Read row by row: a few rows, the reduced picture and the texture.
    const std::int64_t kRows = QMPngDecoder::heldBytesEstimate(6000, 4000, 512, 512) + kTexture;
    const std::vector<std::uint8_t> tiff { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    const std::vector<std::uint8_t> webp { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
        ' ' };
    const std::vector<std::uint8_t> gif { 'G', 'I', 'F', '8', '9', 'a' };
    constexpr std::int64_t kWhole = 4LL * 6000 * 4000;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> head;
        std::int64_t expected;
    };
    const std::vector<Case> cases {
        { "PNG, 8 bits", pngWithPixels(8, 0, 2, "pHYs"), kRows },
        { "PNG, 16 bits", pngWithPixels(16, 0, 2, "gAMA"), kRows },
        { "PNG, grey", pngWithPixels(8, 0, 0, "gAMA"), kRows },
        { "PNG, palette", pngWithPixels(8, 0, 3, "PLTE"), kRows },
        // libvips reads those with transparency, premultiplied in floats: about the whole picture.
        { "PNG, palette with transparency", pngWithPixels(8, 0, 3, "tRNS"),
            7LL * 6000 * 4000 + 2 * kTexture },
        { "PNG, alpha", pngWithPixels(8, 0, 6, "pHYs"), 7LL * 6000 * 4000 + 2 * kTexture },
        { "PNG, grey and alpha", png(16, 0, 4), 7LL * 6000 * 4000 + 2 * kTexture },
        // Without its pixels within the bytes read, the chunks before them are unknown.
        { "PNG, 8 bits, pixels beyond", png(8, 0),
            4LL * 6000 * QMTextureDecodeQueue::kSequentialRows + 2 * kTexture },
        { "PNG, 16 bits, pixels beyond", png(16, 0),
            8LL * 6000 * QMTextureDecodeQueue::kSequentialRows + 2 * kTexture },
        { "PNG, interlaced", png(8, 1), kWhole + kTexture },
        { "PNG, interlaced, with pixels", pngWithPixels(8, 1, 2, "pHYs"), kWhole + kTexture },
        { "TIFF", tiff, 8LL * 6000 * QMTextureDecodeQueue::kSequentialRows + 2 * kTexture },
        // Scaled so that its shorter side covers the square texture: 768 x 512, with the
        // scaler's rows and the file (none here).
        { "WebP", webp, 12LL * 768 * 512 + 2 * kTexture + (1 << 20) },
        { "GIF", gif, kWhole + kTexture },
        { "unknown", {}, kWhole + kTexture },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            QMTextureDecodeQueue::otherDecodeBytesEstimate(c.head.data(), c.head.size(), 6000, 4000, 512),
            c.expected)
            << c.name;
    }
    // A sequential read of a short picture holds no more than the picture; a WebP smaller than
    // its texture is not enlarged.
    EXPECT_EQ(QMTextureDecodeQueue::otherDecodeBytesEstimate(png(8, 0).data(), 33, 600, 400, 512),
        4LL * 600 * 400 + 2 * kTexture);
    EXPECT_EQ(QMTextureDecodeQueue::otherDecodeBytesEstimate(webp.data(), webp.size(), 300, 200, 512),
        12LL * 300 * 200 + 2 * kTexture + (1 << 20));
    // libvips holds the whole WebP file.
    EXPECT_EQ(
        QMTextureDecodeQueue::otherDecodeBytesEstimate(webp.data(), webp.size(), 300, 200, 512, false, 5000),
        5000 + 12LL * 300 * 200 + 2 * kTexture + (1 << 20));
    // Through the file: a written PNG is estimated by its header, below what its pixels hold;
    // a rectangle texture keeps its proportions.
    QTemporaryDir dir;
    QImage picture(3000, 2000, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 30));
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(picture.save(path));
    EXPECT_EQ(QMTextureDecodeQueue::decodeBytesEstimate(path, 512),
        QMPngDecoder::heldBytesEstimate(3000, 2000, 512, 512) + kTexture);
    EXPECT_EQ(QMTextureDecodeQueue::decodeBytesEstimate(path, 512, true),
        QMPngDecoder::heldBytesEstimate(3000, 2000, 512, 341) + kTexture);
    EXPECT_LT(
        QMTextureDecodeQueue::decodeBytesEstimate(path, 512), 3LL * 3000 * 64 + 3LL * 512 * 512 + kTexture);
    // A TIFF's first directory, written after its pixels, tells whether it is read scanline by
    // scanline or has alpha.
    const VImage colour = (VImage::black(900, 600, VImage::option()->set("bands", 3)) + 90)
                              .cast(VIPS_FORMAT_UCHAR)
                              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const QString plain = dir.filePath(QStringLiteral("colour.tif"));
    const QString alpha = dir.filePath(QStringLiteral("alpha.tif"));
    colour.write_to_file(QFile::encodeName(plain).constData());
    colour.bandjoin_const({ 255 }).write_to_file(QFile::encodeName(alpha).constData());
    EXPECT_EQ(QMTextureDecodeQueue::decodeBytesEstimate(plain, 512),
        QMTiffDecoder::heldBytesEstimate(900, 600, 512, 512) + kTexture);
    // A compressed strip is read whole: the largest strip of the file comes on top.
    const QString lzw = dir.filePath(QStringLiteral("lzw.tif"));
    colour.write_to_file((QFile::encodeName(lzw) + "[compression=lzw]").constData());
    const std::int64_t withStrip = QMTextureDecodeQueue::decodeBytesEstimate(lzw, 512);
    EXPECT_GT(withStrip, QMTextureDecodeQueue::decodeBytesEstimate(plain, 512));
    EXPECT_LE(withStrip, QMTextureDecodeQueue::decodeBytesEstimate(plain, 512) + QFileInfo(lzw).size());
    // In tiles, libvips reads it in sequence.
    const QString tiles = dir.filePath(QStringLiteral("tiles.tif"));
    colour.write_to_file((QFile::encodeName(tiles) + "[tile]").constData());
    EXPECT_EQ(QMTextureDecodeQueue::decodeBytesEstimate(tiles, 512), 8LL * 900 * 600 + 2 * kTexture);
    EXPECT_EQ(QMTextureDecodeQueue::decodeBytesEstimate(alpha, 512), 7LL * 900 * 600 + 2 * kTexture);
}

class DecodeQueueBudgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Progressive pictures, so each holds its coefficients while it decodes; a shade each.
        for (int i = 0; i < 12; ++i) {
            QImage picture(640, 480, QImage::Format_RGB888);
            picture.fill(QColor(20 * i, 100, 255 - 20 * i));
            const QString path = m_dir.filePath(QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QImageWriter writer(path, "jpeg");
            writer.setProgressiveScanWrite(true);
            ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
            // At 300 they decode at 1/2, where libjpeg holds every coefficient.
            m_jobs.push_back({ path, 300 });
        }
        m_jobBytes = QMTextureDecodeQueue::decodeBytesEstimate(
            m_jobs.front().path, 300, QMTextureOptions().rectangleTextures);
        ASSERT_GT(m_jobBytes, 640LL * 480 * 2) << "the coefficients of a progressive picture count";
    }

    QTemporaryDir m_dir;
    std::vector<QMTextureDecodeQueue::Job> m_jobs;
    std::int64_t m_jobBytes = 0;
};

// However many threads, the pictures in flight stay within the budget, but for the one the pool
// waits for, which starts even when the budget is smaller than one picture; every texture comes,
// in order.
TEST_F(DecodeQueueBudgetTest, PicturesInFlightStayWithinTheBudget)
{
    struct Case {
        const char* name;
        int threads;
        std::int64_t budget;
    };
    const std::vector<Case> cases {
        { "smaller than one picture", 4, 1 }, // one at a time
        { "room for three", 6, 3 * m_jobBytes },
        { "one thread, room for two", 1, 2 * m_jobBytes },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMTextureDecodeQueue queue(m_jobs, QMTextureOptions(), c.threads, c.budget);
        for (int i = 0; i < int(m_jobs.size()); ++i) {
            const std::unique_ptr<QMTexture> texture = queue.take(i);
            ASSERT_NE(texture, nullptr) << i;
            EXPECT_EQ(texture->filename(), m_jobs[std::size_t(i)].path);
        }
        EXPECT_GE(queue.peakBytesInFlight(), m_jobBytes);
        // The one waited for may start beyond the budget, no other.
        EXPECT_LE(queue.peakBytesInFlight(), c.budget + m_jobBytes);
    }
}
