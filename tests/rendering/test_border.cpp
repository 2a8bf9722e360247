/*
 * Checks how frame artwork is fitted to landscape, portrait and square sizes, how the finished
 * frames are shared in a pool, and how their textures are made and dropped. The fixture writes a
 * ramp picture into a temporary frames folder and keeps the same ramp in memory. The tests scale
 * that copy with QMBorder::scaledImage and compare it, region by region, with the bitmap of the
 * pooled frame. The pool outlives a single test, so it is emptied before and after each one.
 */
#include "test_border_artwork.h"
#include "test_view_fixture.h"

#include "media/QMResources.h"
#include "rendering/QMBorder.h"

#include <QDirIterator>

namespace {

// The bitmap as an image, for comparing regions.
QImage bitmapImage(const QMBorder& border)
{
    const int w = int(border.size().width());
    const int h = int(border.size().height());
    // This QImage only wraps the border's bytes, packed at four per pixel without row padding;
    // copy() gives the result memory of its own, so it may outlive the border.
    return QImage(border.bitmap().data(), w, h, w * 4, QImage::Format_RGBA8888).copy();
}

// Artwork whose every pixel differs from its neighbours, so that any misplaced part shows.
QColor ramp(int x, int y)
{
    // Red and green repeat every 256 pixels, so blue has to tell the repeats apart: it is 0 at (0,
    // 0), 128 at (256, 0) and 85 at (0, 256).
    return QColor(x % 256, y % 256, (x / 2 + y / 3) % 256, 255);
}

::testing::AssertionResult sameRegion(const QImage& actual, QRect at, const QImage& expected, QPoint from)
{
    // Both regions are brought to one format, so that only colours are compared and not the way
    // each image stores them.
    const QImage a = actual.copy(at).convertToFormat(QImage::Format_RGBA8888);
    const QImage e = expected.copy(QRect(from, at.size())).convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return ::testing::AssertionFailure()
                    << "differs at (" << at.x() + x << ", " << at.y() + y << ") of region " << at.x() << ","
                    << at.y() << " " << at.width() << "x" << at.height();
    return ::testing::AssertionSuccess();
}

class BorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMBorder::deallocAllBorders(globals);
        ASSERT_TRUE(frames.write("Ramp", 512, ramp));
        // The ramp is opaque throughout, so the premultiplied format changes none of its colours.
        artwork = QImage(512, 512, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                artwork.setPixelColor(x, y, ramp(x, y));
    }
    void TearDown() override { QMBorder::deallocAllBorders(globals); }

    TestFrames frames;
    QMOpenGLGlobals globals;
    QImage artwork;
};

TEST_F(BorderTest, LandscapeFrameKeepsItsSideBandsAndStretchesTheMiddle)
{
    QMBorder* border = QMBorder::borderNamed("Ramp", QSizeF(512, 384));
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->title(), "Ramp");
    ASSERT_EQ(border->bitmap().size(), size_t(512 * 384 * 4));
    const QImage frame = bitmapImage(*border);
    // b = floor(384 x 92 / 512) = 69; the middle is the 384 x 384 artwork stretched to 559 wide.
    const QImage square = QMBorder::scaledImage(artwork, QSize(384, 384));
    const QImage middle = QMBorder::scaledImage(square, QSize(559, 384));
    EXPECT_TRUE(sameRegion(frame, QRect(0, 0, 69, 384), square, QPoint(0, 0)));
    // Between the bands 512 - 2 x 69 = 374 columns remain. They come from column 92 of the
    // stretched picture, which leaves 559 - 92 - 374 = 93 columns unused at its right.
    EXPECT_TRUE(sameRegion(frame, QRect(69, 0, 374, 384), middle, QPoint(92, 0)));
    // The right band starts at 512 - 69 = 443 in the frame and at 384 - 69 = 315 in the square
    // artwork.
    EXPECT_TRUE(sameRegion(frame, QRect(443, 0, 69, 384), square, QPoint(315, 0)));
}

TEST_F(BorderTest, PortraitFrameKeepsTopAndBottomBands)
{
    QMBorder* border = QMBorder::borderNamed("Ramp", QSizeF(384, 512));
    ASSERT_NE(border, nullptr);
    const QImage frame = bitmapImage(*border);
    const QImage square = QMBorder::scaledImage(artwork, QSize(384, 384));
    const QImage middle = QMBorder::scaledImage(square, QSize(384, 559));
    // Rows from the top here; the middle's part starts 92 rows above its bottom.
    EXPECT_TRUE(sameRegion(frame, QRect(0, 0, 384, 69), square, QPoint(0, 0)));
    // 559 - 92 - 374 = 93, so counted from the top the part begins at row 93, one row off the 92
    // used for columns in landscape.
    EXPECT_TRUE(sameRegion(frame, QRect(0, 69, 384, 374), middle, QPoint(0, 559 - 92 - 374)));
    EXPECT_TRUE(sameRegion(frame, QRect(0, 443, 384, 69), square, QPoint(0, 315)));
}

// With equal sides there are no bands to keep: the whole artwork is scaled once.
TEST_F(BorderTest, SquareFrameIsTheScaledArtwork)
{
    QMBorder* border = QMBorder::borderNamed("Ramp", QSizeF(256, 256));
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(sameRegion(bitmapImage(*border), QRect(0, 0, 256, 256),
        QMBorder::scaledImage(artwork, { 256, 256 }), QPoint(0, 0)));
}

TEST_F(BorderTest, FramesAreSharedPerTitleAndExactSize)
{
    ASSERT_TRUE(frames.writeBand("Band", Qt::blue));
    QMBorder* a = QMBorder::borderNamed("Ramp", QSizeF(512, 384));
    EXPECT_EQ(QMBorder::borderNamed("Ramp", QSizeF(512, 384)), a);
    // One pixel less in height is already another frame; sizes are not rounded to a near match.
    QMBorder* b = QMBorder::borderNamed("Ramp", QSizeF(512, 383));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    QMBorder* c = QMBorder::borderNamed("Band", QSizeF(512, 384));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(QMBorder::pooledBorderCount(), 3);

    EXPECT_EQ(QMBorder::borderNamed("", QSizeF(512, 384)), nullptr);
    EXPECT_EQ(QMBorder::borderNamed("No Such Frame", QSizeF(512, 384)), nullptr);
    // Failed lookups must leave no entry behind, so the count stays at the three frames made
    // above.
    EXPECT_EQ(QMBorder::pooledBorderCount(), 3);
}

TEST_F(BorderTest, TexturesAreCountedAndMadeAgainAfterDroppingAllFrames)
{
    // Textures need a current context. It is held by a plain pointer and deleted by hand at the
    // end, after the last frame has been dropped.
    GLServices* services = GLServices::create(GLServices::Backend::EGL).release();
    ASSERT_NE(services, nullptr);
    ASSERT_TRUE(services->makeCurrent());
    globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;

    QMBorder* border = QMBorder::borderNamed("Ramp", QSizeF(64, 48));
    ASSERT_NE(border, nullptr);
    const GLuint name = border->bindBorderTexture(globals);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(border->bindBorderTexture(globals), name) << "made once";
    // 64 x 48 x 4 = 12288 bytes, counted once although the texture was bound twice.
    EXPECT_EQ(globals.QM_USED_OPENGL_MEMORY.frameTextureMemory, uint32_t(64 * 48 * 4));

    // The texture holds the bitmap, top row first.
    std::vector<uint8_t> texels(64 * 48 * 4);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, border->bitmap());

    QMBorder::deallocAllBorders(globals);
    EXPECT_EQ(globals.QM_USED_OPENGL_MEMORY.frameTextureMemory, 0u);
    EXPECT_EQ(QMBorder::pooledBorderCount(), 0);
    EXPECT_FALSE(glIsTexture(name)) << "a dropped frame deletes its texture";

    QMBorder* again = QMBorder::borderNamed("Ramp", QSizeF(64, 48));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(glIsTexture(again->bindBorderTexture(globals)));
    EXPECT_EQ(globals.QM_USED_OPENGL_MEMORY.frameTextureMemory, uint32_t(64 * 48 * 4));
    // Deleting textures needs the context, so the frames go before the services; TearDown then
    // finds an empty pool.
    QMBorder::deallocAllBorders(globals);
    delete services;
}

TEST_F(BorderTest, ShippedArtworkHasOpaqueEdgesAndAClearMiddle)
{
    QStringList titles;
    QDirIterator it(qmResourcePath("Borders"), { "*.tif" }, QDir::Files);
    while (it.hasNext())
        titles << QFileInfo(it.next()).completeBaseName();
    // Without this an empty or missing folder would let the loop pass with nothing checked.
    ASSERT_GE(titles.size(), 2);
    for (const QString& title : titles) {
        QMBorder* border = QMBorder::borderNamed(title, QSizeF(512, 384));
        ASSERT_NE(border, nullptr) << title.toStdString();
        const QImage frame = bitmapImage(*border);
        // At 512 x 384 the bands are 69 pixels deep, so column 20 and row 10 lie well inside them
        // and (256, 192) is the centre of the opening.
        EXPECT_EQ(frame.pixelColor(256, 192).alpha(), 0) << title.toStdString();
        EXPECT_EQ(frame.pixelColor(20, 192).alpha(), 255) << title.toStdString();
        EXPECT_EQ(frame.pixelColor(256, 10).alpha(), 255) << title.toStdString();
    }
}

} // namespace
