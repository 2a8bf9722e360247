// A progressive JPEG gets one verdict whatever size it is shown at: read at 1/8 for a small photo
// or whole for a large one, a damaged file is refused both times, and a file that ends early on
// purpose (fewer scans, then its end marker) is drawn as libvips draws it at that scale.
#include "media/QMImageDecoder.h"
#include "media/QMJpegDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#undef signals // glib names a member "signals"
#include <vips/vips8>

using vips::VImage;

namespace {

// Detail at every scale, so that every scan carries terms and every flipped bit lands in data.
VImage busyPicture(int width, int height, int bands)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * bands);
    std::uint32_t noise = 777;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                noise = noise * 1664525u + 1013904223u;
                const double wave = std::sin(x * (0.04 + 0.05 * b) + y * (0.09 - 0.02 * b)) * 70.0;
                const double value
                    = 128.0 + wave + ((x / 11 + y / 7) % 2) * 40.0 - 20.0 + double(noise >> 28);
                pixels[(std::size_t(y) * width + x) * bands + b]
                    = std::uint8_t(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    return VImage::new_from_memory(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set(
            "interpretation", bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// Where each scan's SOS marker stands, and where the end marker does. Inside entropy data an
// 0xFF is followed by 0x00 or a restart code, so FF DA marks scans only.
std::vector<qsizetype> scanStarts(const QByteArray& bytes)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = bytes.indexOf(QByteArray("\xFF\xDA", 2)); at >= 0;
         at = bytes.indexOf(QByteArray("\xFF\xDA", 2), at + 2))
        starts.push_back(at);
    starts.push_back(bytes.size() - 2); // EOI
    return starts;
}

// The entropy data of scan `scan` begins after its header.
qsizetype dataOf(const QByteArray& bytes, qsizetype scanAt)
{
    return scanAt + 2 + ((std::uint8_t(bytes[scanAt + 2]) << 8) | std::uint8_t(bytes[scanAt + 3]));
}

struct Variant {
    std::string name;
    QByteArray bytes;
};

// Damage in the scans that cannot change a picture at 1/8 (and in one that can), of the kinds a
// disk or a transfer makes, and scans out of their order.
std::vector<Variant> damagedVariants(const std::string& kind, const QByteArray& good)
{
    std::vector<Variant> variants;
    const std::vector<qsizetype> scans = scanStarts(good);
    const int count = int(scans.size()) - 1;
    EXPECT_GE(count, 6) << kind;
    if (count < 6)
        return variants;
    const auto scanBytes = [&](int s) {
        return good.mid(scans[std::size_t(s)], scans[std::size_t(s) + 1] - scans[std::size_t(s)]);
    };
    for (int s = count - 4; s < count; ++s) {
        const qsizetype begin = dataOf(good, scans[std::size_t(s)]);
        const qsizetype length = scans[std::size_t(s) + 1] - begin;
        for (int i = 1; i <= 3; ++i) {
            QByteArray flipped = good;
            const qsizetype at = begin + length * i / 4;
            flipped[at] = char(flipped[at] ^ (0x10 << (i % 3)));
            variants.push_back(
                { kind + ": bit flipped in scan " + std::to_string(s + 1) + " at " + std::to_string(at),
                    flipped });
        }
        QByteArray cut = good.left(begin + length / 2);
        variants.push_back({ kind + ": cut short in scan " + std::to_string(s + 1), cut });
        QByteArray cutWithEnd = cut + QByteArray("\xFF\xD9", 2);
        variants.push_back(
            { kind + ": cut in scan " + std::to_string(s + 1) + ", then an end marker", cutWithEnd });
        // Sixteen one bits and more: no code of any table.
        QByteArray badCode = good;
        badCode.insert(begin, QByteArray("\xFF\x00\xFF\x00\xFF\x00", 6));
        variants.push_back(
            { kind + ": no such code at the start of scan " + std::to_string(s + 1), badCode });
    }
    for (int s = 1; s < count - 1; ++s) {
        QByteArray without = good;
        without.remove(scans[std::size_t(s)], scans[std::size_t(s) + 1] - scans[std::size_t(s)]);
        variants.push_back({ kind + ": scan " + std::to_string(s + 1) + " left out", without });
        QByteArray repeated = good;
        repeated.insert(scans[std::size_t(s) + 1], scanBytes(s));
        variants.push_back({ kind + ": scan " + std::to_string(s + 1) + " repeated", repeated });
    }
    QByteArray swapped = good;
    swapped.replace(scans[std::size_t(count - 2)], scans[std::size_t(count)] - scans[std::size_t(count - 2)],
        scanBytes(count - 1) + scanBytes(count - 2));
    variants.push_back({ kind + ": the last two scans swapped", swapped });
    return variants;
}

class JpegVerdictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QMImageDecoder::initialize());
        ASSERT_TRUE(m_dir.isValid());
    }
    QString write(const QString& name, const QByteArray& content)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    QByteArray encode(int width, int height, int bands, const char* options)
    {
        const QString file = m_dir.filePath(QStringLiteral("source.jpg"));
        busyPicture(width, height, bands).write_to_file((QFile::encodeName(file) + options).constData());
        QFile source(file);
        return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

QMImageDecoder::TargetSize fixed(QSize size)
{
    return [size](int, int) { return size; };
}

// Largest difference of any channel; 256 when the sizes differ.
int largestDifference(const QMImage& image, const VImage& reference)
{
    if (reference.width() != image.width || reference.height() != image.height)
        return 256;
    std::size_t size = 0;
    auto* memory = static_cast<std::uint8_t*>(reference.write_to_memory(&size));
    const int bands = reference.bands();
    int largest = 0;
    for (std::size_t pixel = 0; pixel < std::size_t(image.width) * image.height; ++pixel) {
        for (int c = 0; c < 3; ++c) {
            const int expected = memory[pixel * bands + (bands == 1 ? 0 : c)];
            largest = std::max(largest, std::abs(int(image.pixels[pixel * 3 + c]) - expected));
        }
    }
    g_free(memory);
    return largest;
}

// At photo size 128 the file is read at 1/8; at 1024 whole: both must refuse it or both draw it.
TEST_F(JpegVerdictTest, ADamagedProgressiveFileGetsOneVerdictAtEverySize)
{
    std::vector<Variant> variants;
    for (const auto& [kind, bands, options] :
        { std::tuple { "4:4:4", 3, "[Q=90,interlace,subsample_mode=off]" },
            std::tuple { "4:2:0", 3, "[Q=85,interlace,subsample_mode=on]" },
            std::tuple { "grey", 1, "[Q=90,interlace]" } }) {
        const std::vector<Variant> more = damagedVariants(kind, encode(1024, 768, bands, options));
        variants.insert(variants.end(), more.begin(), more.end());
    }
    int refused = 0;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        const QString file = write(QStringLiteral("damaged.jpg"), variant.bytes);
        const std::optional<QMImage> small = QMImageDecoder::decodeFile(file, fixed({ 128, 96 }));
        const std::optional<QMImage> whole = QMImageDecoder::decodeFile(file, fixed({ 1024, 768 }));
        EXPECT_EQ(small.has_value(), whole.has_value());
        refused += whole ? 0 : 1;
    }
    // The table must hold files refused whole: those are the ones the 1/8 route could draw.
    EXPECT_GT(refused, 0);
}

// A file whose later scans are not there at all (it ends with its end marker) is drawn; libjpeg
// then smooths the blocks whose terms are missing, and the 1/8 picture must be the one libvips
// reads at that scale.
TEST_F(JpegVerdictTest, AProgressiveFileWithFewerScansIsDrawnAsLibvipsDrawsIt)
{
    for (const auto& [kind, bands, options] :
        { std::tuple { "4:4:4", 3, "[Q=90,interlace,subsample_mode=off]" },
            std::tuple { "4:2:0", 3, "[Q=85,interlace,subsample_mode=on]" },
            std::tuple { "grey", 1, "[Q=90,interlace]" } }) {
        const QByteArray good = encode(517, 389, bands, options);
        const std::vector<qsizetype> scans = scanStarts(good);
        for (std::size_t kept = 1; kept < scans.size(); ++kept) {
            SCOPED_TRACE(testing::Message()
                << kind << ", the first " << kept << " of " << scans.size() - 1 << " scans");
            const QString file
                = write(QStringLiteral("fewer.jpg"), good.left(scans[kept]) + QByteArray("\xFF\xD9", 2));
            const std::optional<QMJpegDecoder::Picture> fast
                = QMJpegDecoder::decodeFile(file, [](const QMJpegDecoder::Header&) { return 8; });
            const std::optional<QMJpegDecoder::Picture> reference = QMJpegDecoder::decodeFile(
                file, [](const QMJpegDecoder::Header&) { return 8; }, QMJpegDecoder::Route::LibjpegOnly);
            ASSERT_TRUE(fast);
            ASSERT_TRUE(reference);
            EXPECT_TRUE(fast->image.pixels == reference->image.pixels);
            const VImage libvips = VImage::new_from_file(
                QFile::encodeName(file).constData(), VImage::option()->set("shrink", 8));
            EXPECT_EQ(largestDifference(fast->image, libvips), 0);
        }
    }
}

} // namespace
