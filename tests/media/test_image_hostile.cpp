// Pictures a user can be handed: huge declared sizes, files of another kind than their ending,
// devices and FIFOs named like pictures.
#include "media/QMImageDecoder.h"
#include "support/ScopedTestSettings.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#undef signals // glib names a member "signals"
#include <vips/vips8>

using vips::VImage;

namespace {
// The smallest GIF that declares a width x height frame: screen and image descriptor of that
// size, no colour table, one LZW code block.
QByteArray gifDeclaring(int width, int height)
{
    auto le16 = [](int v) {
        QByteArray two(2, '\0');
        two[0] = char(v & 0xFF);
        two[1] = char((v >> 8) & 0xFF);
        return two;
    };
    return "GIF89a" + le16(width) + le16(height) + QByteArray("\x00\x00\x00", 3) + "," + QByteArray(4, '\0')
        + le16(width) + le16(height) + QByteArray("\x00\x02\x02\x4C\x01\x00;", 7);
}

// A 24-bit BMP of one grey colour, written by hand: only ImageMagick writes that kind here, and
// its module comes with the first picture only it reads.
QByteArray bmpOf(int width, int height)
{
    auto le = [](quint32 v, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[i] = char((v >> (8 * i)) & 0xFF);
        return out;
    };
    const int row = (width * 3 + 3) / 4 * 4;
    const quint32 pixels = quint32(row * height);
    return "BM" + le(54 + pixels, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(width, 4) + le(height, 4)
        + le(1, 2) + le(24, 2) + le(0, 4) + le(pixels, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4)
        + QByteArray(int(pixels), '\x80');
}

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QMImageDecoder::TargetSize texture(int side)
{
    return [side](int, int) { return QSize(side, side); };
}

class HostilePictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QMImageDecoder::initialize());
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { QMImageDecoder::setPixelLimit(0); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString save(const VImage& image, const QString& name, const char* saver = nullptr)
    {
        const QString path = m_dir.filePath(name);
        if (saver) { // the kinds only ImageMagick writes; the decoder blocks it as untrusted
            // Reading a BMP brings the ImageMagick module in.
            EXPECT_EQ(QMImageDecoder::pixelSizeOfFile(write(QStringLiteral("module.bmp"), bmpOf(3, 2))),
                QSize(3, 2));
            vips_operation_block_set("VipsForeignSaveMagick", FALSE);
            image.magicksave(QFile::encodeName(path).constData(), VImage::option()->set("format", saver));
        } else
            image.write_to_file(QFile::encodeName(path).constData());
        return path;
    }
    static VImage picture(int width, int height)
    {
        return (VImage::black(width, height, VImage::option()->set("bands", 3))
            + std::vector<double> { 200, 40, 10 })
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    }

    QTemporaryDir m_dir;
};
} // namespace

// A few dozen bytes declaring gigabytes of pixels are refused from the header alone.
TEST_F(HostilePictureTest, DeclaredHugeFramesAreRefusedBeforeDecoding)
{
    const QByteArray huge = gifDeclaring(65376, 65496);
    const QByteArray large = gifDeclaring(20000, 20000);
    EXPECT_LT(huge.size(), 40);
    for (const QString& path : { write("huge.gif", huge), write("large.gif", large) }) {
        EXPECT_FALSE(QMImageDecoder::decodeFile(path, texture(128))) << path.toStdString();
        EXPECT_FALSE(QMImageDecoder::pixelSizeOfFile(path)) << path.toStdString();
    }
    EXPECT_LT(peakMegabytes(), 1024); // 20000 x 20000 alone took 1.7 GB
    // Within the limit the same kind of file is read.
    const QString small = save(picture(60, 40), "small.gif");
    EXPECT_EQ(QMImageDecoder::pixelSizeOfFile(small), QSize(60, 40));
    EXPECT_TRUE(QMImageDecoder::decodeFile(small, texture(32)));
}

// One limit for every decoder, JPEG (libjpeg and libvips) as much as the others, from the setting.
TEST_F(HostilePictureTest, ThePixelLimitComesFromTheSettingAndHoldsForEveryKind)
{
    EXPECT_EQ(QMImageDecoder::pixelLimit(), QMImageDecoder::defaultPixelLimit);
    ScopedTestSettings settings;
    settings.settings().setInteger(20000, QStringLiteral("MaximumPicturePixels"));
    ASSERT_TRUE(QMImageDecoder::initialize());
    EXPECT_EQ(QMImageDecoder::pixelLimit(), 20000);
    for (const char* ending : { "jpg", "png", "tif", "webp", "gif" }) {
        const QString within
            = save(picture(200, 100), QStringLiteral("within.%1").arg(QLatin1String(ending)));
        const QString beyond
            = save(picture(201, 100), QStringLiteral("beyond.%1").arg(QLatin1String(ending)));
        EXPECT_TRUE(QMImageDecoder::decodeFile(within, texture(64))) << ending;
        EXPECT_FALSE(QMImageDecoder::decodeFile(beyond, texture(64))) << ending;
        // Shrinking on load (JPEG by 8) does not get around it.
        EXPECT_FALSE(QMImageDecoder::decodeFile(beyond, texture(8))) << ending;
    }
    settings.settings().removeObjectForKey(QStringLiteral("MaximumPicturePixels"));
    ASSERT_TRUE(QMImageDecoder::initialize());
    EXPECT_EQ(QMImageDecoder::pixelLimit(), QMImageDecoder::defaultPixelLimit);
}

// A file goes only to the loader of the kind its ending names; untrusted loaders never see it.
TEST_F(HostilePictureTest, FilesAreReadOnlyByTheLoaderOfTheirKind)
{
    const VImage image = picture(40, 30);
    const QString png = save(image, "source.png");
    const QString jpeg = save(image, "source.jpg");
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    QFile jpegFile(jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jpegFile.readAll();
    const QByteArray ppm = "P6\n4 4\n255\n" + QByteArray(48, '\x7f'); // an untrusted loader's kind
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";

    const struct {
        QString path;
        bool read;
    } cases[] = {
        { png, true },
        { jpeg, true },
        { save(image, "source.bmp", "bmp"), true },
        { save(image, "source.psd", "psd"), true },
        { write("png-named.jpg", pngBytes), false },
        { write("jpeg-named.png", jpegBytes), false },
        { write("ppm-named.png", ppm), false },
        { write("ppm-named.tif", ppm), false },
        { write("svg-named.bmp", svg), false },
        { write("svg-named.psd", svg), false },
        { write("jpeg-named.bmp", jpegBytes), false },
        { write("source.ppm", ppm), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMImageDecoder::decodeFile(c.path, texture(16)).has_value(), c.read)
            << c.path.toStdString();
        EXPECT_EQ(QMImageDecoder::pixelSizeOfFile(c.path).has_value(), c.read) << c.path.toStdString();
    }
}

// Reading a device or FIFO named like a picture would never end: only regular files are read.
TEST_F(HostilePictureTest, DevicesAndFifosAreNotRead)
{
    const QString zero = m_dir.filePath(QStringLiteral("zero.jpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToPicture = m_dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(save(picture(20, 10), "real.png"), linkToPicture));
    for (const QString& path : { zero, fifo }) {
        EXPECT_FALSE(QMImageDecoder::decodeFile(path, texture(16))) << path.toStdString();
        EXPECT_FALSE(QMImageDecoder::pixelSizeOfFile(path)) << path.toStdString();
    }
    EXPECT_TRUE(QMImageDecoder::decodeFile(linkToPicture, texture(16)));
}

// Inputs the picture fuzz target found; the first byte picks the ending, as it does there.
TEST_F(HostilePictureTest, FuzzFindingsDecodeWithoutHarm)
{
    static const char* const endings[] = { "jpg", "png", "gif", "tif", "bmp", "psd", "pct", "webp", "heic" };
    int inputs = 0;
    QDirIterator it(QStringLiteral(QM_TEST_DATA_DIR "/fuzz/picture"), QDir::Files);
    while (it.hasNext()) {
        QFile input(it.next());
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        const char* ending = endings[static_cast<unsigned char>(bytes[0]) % std::size(endings)];
        const QString path = write(QStringLiteral("finding.%1").arg(QLatin1String(ending)), bytes.mid(1));
        const auto image = QMImageDecoder::decodeFile(path, texture(128));
        EXPECT_TRUE(!image || image->isValid()) << input.fileName().toStdString();
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
