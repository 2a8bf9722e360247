/*
 * Follows a texture from a file path to its bitmap. Two table tests call static functions for the
 * size arithmetic and for the kind a path's ending gives, without touching the disk. The fixture
 * tests write small files into a temporary folder, load them with initWithFile and compare sizes,
 * bytes and captured log lines. Movies take another way: they go through an opener installed for
 * the whole program, so the movie test first loads without one and then installs a fake.
 */
#include "rendering/QMTexture.h"

#include "test_texture_fakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SizeCase {
    int pixelWidth, pixelHeight, size;
    bool rectangleTextures;
    int width, height; // 0 x 0: no texture
};

// Widths are rounded to multiples of 8 while heights are not, as 307 shows. In the row 1003 x 1000
// both sides come out as 512 because the width is cut to 1000 before it is compared and divided;
// with the raw 1003 the height would be 1000 * 512 / 1003 = 510. The row 4000 x 3 gives 3 * 512 /
// 4000, which is 0 rows, hence no texture.
TEST(TextureSizing, FollowsTheSizeTable)
{
    const SizeCase cases[] = {
        { 1600, 1200, 512, true, 512, 384 },
        { 1200, 1600, 512, true, 384, 512 },
        { 1000, 1500, 512, true, 344, 512 }, // 341.3 -> 341, remainder 5 rounds up
        { 1000, 1550, 512, true, 328, 512 }, // 330, remainder 2 rounds down
        { 1003, 1500, 512, true, 344, 512 }, // 1003 wide counts as 1000
        { 1007, 600, 512, true, 512, 307 }, // 600 * 512 / 1000, not / 1007
        { 1003, 1000, 512, true, 512, 512 }, // h >= w8 is the portrait rule
        { 800, 800, 256, true, 256, 256 },
        { 1003, 500, 0, true, 1000, 500 }, // size 0 keeps the picture's size
        { 1600, 1200, 512, false, 512, 512 }, // 2-D textures are squares
        { 1000, 1550, 64, false, 64, 64 },
        { 7, 100, 512, true, 0, 0 }, // narrower than 8 pixels
        { 4000, 3, 512, true, 0, 0 }, // flatter than one row
        { 0, 100, 512, true, 0, 0 },
        { 640, 480, 0, false, 0, 0 },
    };
    for (const SizeCase& c : cases) {
        // A failed expectation shows just two numbers, so the trace tells which row they belong
        // to.
        SCOPED_TRACE(testing::Message() << c.pixelWidth << "x" << c.pixelHeight << " size " << c.size
                                        << (c.rectangleTextures ? " rect" : " 2d"));
        const QSize result
            = QMTexture::textureSizeForPixelSize(c.pixelWidth, c.pixelHeight, c.size, c.rectangleTextures);
        EXPECT_EQ(result.width(), c.width);
        EXPECT_EQ(result.height(), c.height);
    }
}

// The ending is compared with the end of the whole path and needs no dot: "backupdv" is a movie
// and "xjpg" an image, but "/p/pngs/" ends in a slash and is neither.
TEST(TextureFileKind, MovieEndingsComeFirstAndCaseIsIgnored)
{
    const std::pair<const char*, QMTextureFileKind> cases[] = {
        { "/p/Holiday.JPG", QMTextureFileKind::Image },
        { "/p/clip.MOV", QMTextureFileKind::Movie },
        { "/p/notes.txt", QMTextureFileKind::None },
        { "/p/backupdv", QMTextureFileKind::Movie },
        { "/p/a.mpeg", QMTextureFileKind::Movie },
        { "/p/a.jpeg", QMTextureFileKind::Image },
        { "/p/a.m4v", QMTextureFileKind::Movie },
        { "/p/scan.TIFF", QMTextureFileKind::Image },
        { "/p/old.pct", QMTextureFileKind::Image },
        { "/p/phone.HEIC", QMTextureFileKind::Image },
        { "/p/movie.qt", QMTextureFileKind::Movie },
        { "/p/noending", QMTextureFileKind::None },
        { "/p/pngs/", QMTextureFileKind::None },
        { "/p/xjpg", QMTextureFileKind::Image },
    };
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(QMTexture::fileKindForPath(QString::fromUtf8(path)), kind);
    }
}

// googletest builds a new fixture for each test, so folder and log lines start empty. The log
// member takes its sink away when destroyed, before its list of lines goes.
class TextureFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    ScopedLogCapture m_log;
};

TEST_F(TextureFileTest, ImagesBecomeBitmapsOfTheTextureSize)
{
    const QString photo = writePicture(path("Photo.PNG"), 1007, 600, Qt::red);
    QMTexture texture(QMTextureOptions { true, 8 });
    ASSERT_TRUE(texture.initWithFile(photo, 512));
    EXPECT_EQ(texture.mediaType(), 0);
    EXPECT_EQ(texture.textureSize(), 512);
    EXPECT_EQ(texture.textureWidth(), 512);
    EXPECT_EQ(texture.textureHeight(), 307);
    // Depth takes the size asked for, not the height, so the depth ratio is 1 while the height
    // ratio follows the picture.
    EXPECT_EQ(texture.textureDepth(), 512);
    EXPECT_FALSE(texture.hasAlpha());
    EXPECT_EQ(texture.bitmap().size(), 512u * 307u * 3u);
    EXPECT_FLOAT_EQ(texture.heightToWidthRatio(), 307.0f / 512.0f);
    EXPECT_FLOAT_EQ(texture.depthToWidthRatio(), 1.0f);
    EXPECT_EQ(texture.filename(), photo);
    EXPECT_EQ(texture.movieDuration(), 0);
    EXPECT_EQ(texture.movieTimeStep(), 0);
    EXPECT_EQ(texture.texArrayCount(), 0);
    EXPECT_EQ(texture.textureName(), 0u);
    EXPECT_EQ(texture.bitmap()[0], 255); // red, top row first
    EXPECT_EQ(texture.bitmap()[1], 0);
    EXPECT_TRUE(m_log.lines.empty());

    // Without rectangle textures the ratio describes the square texture; the picture's own 1007 to
    // 600 no longer shows in it.
    QMTexture square(QMTextureOptions { false, 8 });
    ASSERT_TRUE(square.initWithFile(photo, 128));
    EXPECT_EQ(square.textureWidth(), 128);
    EXPECT_EQ(square.textureHeight(), 128);
    EXPECT_FLOAT_EQ(square.heightToWidthRatio(), 1.0f);
}

TEST_F(TextureFileTest, PicturesWithAlphaKeepFourBytesPerPixel)
{
    const QString photo
        = writePicture(path("glass.png"), 64, 80, QColor(0, 0, 255, 100), QImage::Format_ARGB32);
    // Default options are enough here: the width of 48 shows that they allow rectangle textures.
    QMTexture texture;
    ASSERT_TRUE(texture.initWithFile(photo, 64));
    EXPECT_TRUE(texture.hasAlpha());
    EXPECT_EQ(texture.textureWidth(), 48); // 51.2 -> 51, rounded to 48
    EXPECT_EQ(texture.textureHeight(), 64);
    ASSERT_EQ(texture.bitmap().size(), 48u * 64u * 4u);
    EXPECT_NEAR(texture.bitmap()[3], 100, 2);
}

TEST_F(TextureFileTest, UnreadableAndUnknownFilesGiveNoTexture)
{
    const QString damaged
        = writeBytes(path("broken.JPG"), QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 24));
    // Readable picture data under an ending that is not a picture kind stays silent.
    const QString renamed = writePicture(path("picture.txt"), 16, 16, Qt::green);
    // The writers return an empty string when they fail; without these checks a failed write would
    // look like a properly refused file.
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_FALSE(renamed.isEmpty());

    QMTexture fromDamaged;
    EXPECT_FALSE(fromDamaged.initWithFile(damaged, 256));
    EXPECT_TRUE(fromDamaged.bitmap().empty());
    QMTexture fromRenamed;
    // The ending decides before the content is looked at. This refusal adds no log line, which is
    // why three failed loads leave four lines and not six.
    EXPECT_FALSE(fromRenamed.initWithFile(renamed, 256));
    QMTexture fromMissing;
    EXPECT_FALSE(fromMissing.initWithFile(path("missing.png"), 256));

    // Each failure names the file, then the file and the reason.
    ASSERT_EQ(m_log.lines.size(), 4u);
    EXPECT_EQ(m_log.lines[0], "Can't load image file '" + damaged.toStdString());
    // A search from the back limited to position 0 is a test for "starts with"; the reason's
    // wording is left open.
    EXPECT_EQ(m_log.lines[1].rfind(damaged.toStdString() + ": ", 0), 0u) << m_log.lines[1];
    EXPECT_GT(m_log.lines[1].size(), damaged.size() + 2);
    EXPECT_EQ(fromDamaged.failureReason().toStdString(), m_log.lines[1].substr(damaged.size() + 2));
    EXPECT_EQ(m_log.lines[2], "Can't load image file '" + path("missing.png").toStdString());
    EXPECT_EQ(m_log.lines[3], path("missing.png").toStdString() + ": no such file");
}

TEST_F(TextureFileTest, MoviesOpenThroughTheInstalledOpener)
{
    {
        // Must run before the opener below is installed. The media type is already 1 although the
        // load fails, so the kind is set before the movie is opened.
        QMTexture texture;
        EXPECT_FALSE(texture.initWithFile(path("clip.mov"), 256)); // no movie support installed
        EXPECT_EQ(texture.mediaType(), 1);
    }
    ScopedMovieOpener opener(1003, 500, 6000);
    QMTexture texture;
    // No such file exists on disk: the ending alone leads to the opener, and the fake merely
    // records the path.
    ASSERT_TRUE(texture.initWithFile(path("holiday.MOV"), 256));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], path("holiday.MOV"));
    EXPECT_EQ(texture.mediaType(), 1);
    EXPECT_EQ(texture.movieDuration(), 6000);
    // The opener handed the source over and kept a bare pointer, so it may be read only while the
    // texture is alive. The fake answers 600 / 25 = 24, the step expected next.
    EXPECT_EQ(opener.last->askedFps, 25);
    EXPECT_EQ(texture.movieStep(), 24);
    EXPECT_EQ(texture.movieTimeStep(), 24);
    EXPECT_EQ(texture.filename(), path("holiday.MOV"));
    EXPECT_FALSE(texture.useCoreVideo());
    // The first frame at the movie's own size, width cut to a multiple of 8.
    EXPECT_EQ(opener.last->askedTimes, std::vector<int> { 1 });
    EXPECT_EQ(texture.textureWidth(), 1000);
    EXPECT_EQ(texture.textureHeight(), 500);
    EXPECT_EQ(texture.bitmap().size(), 1000u * 500u * 3u);

    QMTexture named;
    EXPECT_TRUE(named.initWithFile(path("backupdv"), 256));
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(TextureFileTest, AnImageWithoutPixelsLeavesNoBitmap)
{
    QMTexture texture;
    QMImage frame;
    frame.width = 64;
    frame.height = 32;
    frame.pixels.assign(64 * 32 * 3, 7);
    // A good picture goes in first, so that the empty one afterwards has an old bitmap and old
    // sizes to clear.
    ASSERT_TRUE(texture.buildOpenGLTextureForImage(frame, 32));
    EXPECT_EQ(texture.textureWidth(), 32);
    EXPECT_EQ(texture.textureHeight(), 16);

    QMImage empty;
    EXPECT_FALSE(texture.buildOpenGLTextureForImage(empty, 32));
    EXPECT_TRUE(texture.bitmap().empty());
    EXPECT_EQ(texture.textureWidth(), 0);
    // With a width of 0 the ratio is 0, not the result of a division by zero.
    EXPECT_EQ(texture.heightToWidthRatio(), 0.0f);
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_EQ(m_log.lines[0], "image representation isn't bitmap.");
}

} // namespace
