// The headless share group on this machine's Mesa: contexts, capability figures, off-screen
// targets with read-back, shared textures and frame capture.
#include "rendering/GLDisplayServices.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/GLServicesEGL.h"
#include "rendering/QMFrameCapture.h"
#include "rendering/QMOpenGLCapabilities.h"
#include "rendering/QMOpenGLFeatures.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using RGBA = std::array<int, 4>;

// Expects tightly packed RGBA rows with row 0 at the bottom of the picture. In a buffer 64 pixels
// wide, pixel (32, 60) starts at byte (60 * 64 + 32) * 4 = 15488.
RGBA pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Allows a difference of 2 in each channel, since a colour given as a float is rounded when it is
// stored in 8 bits.
void expectNear(const RGBA& actual, const RGBA& expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

// One share group serves the whole suite, so GL state and objects left by one test are seen by the
// next. Tests therefore switch off what they enable and delete the names they make.
class GLServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Ownership passes to the static pointer, and TearDownTestSuite deletes it.
        services = GLServices::create(GLServices::Backend::EGL).release();
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
    }
    static void TearDownTestSuite()
    {
        delete services;
        services = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(services, nullptr);
        // Some tests end with no current context, so each one makes the shared context current
        // again.
        ASSERT_TRUE(services->makeCurrent());
    }

    // Leaves the new target bound, so drawing and clearing go to the target made last. It can
    // return null, so callers check the result before they use it.
    std::unique_ptr<GLOffscreenTarget> target(int width, int height, GLenum textureTarget = GL_TEXTURE_2D)
    {
        auto t = services->createOffscreenTarget(width, height, textureTarget);
        EXPECT_NE(t, nullptr);
        if (t)
            t->bind();
        return t;
    }

    static GLServices* services;
};
GLServices* GLServicesTest::services = nullptr;

TEST(GLBackendChoice, HeadlessWithoutGuiApplicationOrWhenAsked)
{
    // The test program runs a QCoreApplication: no window system to draw through.
    EXPECT_EQ(GLServices::chooseBackend(false), GLServices::Backend::EGL);
    EXPECT_EQ(GLServices::chooseBackend(true), GLServices::Backend::EGL);
}

TEST_F(GLServicesTest, SharedContextIsCompatibilityProfileWithFramebufferObjects)
{
    EXPECT_EQ(services->backend(), GLServices::Backend::EGL);
    EXPECT_FALSE(services->hasDisplay());
    EXPECT_TRUE(services->isShareGroupCurrent());
    EXPECT_TRUE(services->functions().hasFramebufferObjects());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The drawing tests need this profile, because they use glBegin and the matrix stacks, which a
    // core profile lacks.
    EXPECT_NE(std::string(version).find("Compatibility Profile"), std::string::npos) << version;
    EXPECT_GE(QMOpenGLVersionFromString(version), 0x0130);

    // Releasing the context must show in the query, and ensureCurrent must bring it back.
    services->doneCurrent();
    EXPECT_FALSE(services->isShareGroupCurrent());
    EXPECT_TRUE(services->ensureCurrent());
    EXPECT_TRUE(services->isShareGroupCurrent());
}

TEST_F(GLServicesTest, TemporaryContextSharesNothingAndRestoresTheCurrentOne)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture only when it is first bound. Without this glIsTexture
    // would be false in every context and would prove nothing about sharing.
    glBindTexture(GL_TEXTURE_2D, texture);
    const EGLContext shared = eglGetCurrentContext();

    // Both variables start with the values that would fail the checks, so they also show that the
    // function was run.
    EGLContext inside = EGL_NO_CONTEXT;
    GLboolean visibleInside = GL_TRUE;
    ASSERT_TRUE(services->withTemporaryContext([&] {
        inside = eglGetCurrentContext();
        visibleInside = glIsTexture(texture);
    }));
    EXPECT_NE(inside, EGL_NO_CONTEXT);
    EXPECT_NE(inside, shared);
    EXPECT_FALSE(visibleInside);
    EXPECT_EQ(eglGetCurrentContext(), shared);
    EXPECT_TRUE(glIsTexture(texture));
    // Deleting needs the shared context, so it comes before doneCurrent.
    glDeleteTextures(1, &texture);

    // With no context current beforehand, the state to restore is again none.
    services->doneCurrent();
    ASSERT_TRUE(services->withTemporaryContext([] {}));
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "nothing was current before";
}

TEST_F(GLServicesTest, CapabilityRecordOfLlvmpipe)
{
    GLDisplayServices platform(*services);
    uint32_t count = 0;
    CheckOpenGLCaps(platform, 0, nullptr, &count);
    ASSERT_EQ(count, 1u) << "one headless display";
    QMDisplayCaps caps[1];
    CheckOpenGLCaps(platform, 1, caps, &count);
    ASSERT_EQ(count, 1u);

    const QMDisplayCaps& c = caps[0];
    EXPECT_NE(c.rendererID, 0u);
    EXPECT_EQ(c.rendererID, platform.sharedRendererID());
    // glGetString answers for the shared context that SetUp made current. The record must name the
    // same renderer in full, so a string cut short would fail too.
    EXPECT_EQ(std::string(c.rendererName), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(std::string(c.vendorName), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(c.glVersion, QMOpenGLVersionFromString(c.versionString));
    EXPECT_EQ(c.extensionFlags[kQMTextureRectangleFlag], 1);
    EXPECT_EQ(c.extensionFlags[QMExtensionFlagIndex("GL_ARB_multitexture")], 1);
    EXPECT_EQ(c.extensionFlags[QMExtensionFlagIndex("GL_APPLE_fence")], 0);
    // Everything above holds for whichever driver is in use. The skip leaves the test here, before
    // figures that belong to one renderer.
    if (std::string(c.rendererName).find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "limits below are those of llvmpipe, not " << c.rendererName;
    EXPECT_EQ(c.glVersion, 0x0450);
    EXPECT_EQ(c.textureUnits, 8);
    EXPECT_EQ(c.maxTextureSize, 16384);
    EXPECT_EQ(c.maxRectTextureSize, 16384);
    EXPECT_GT(c.max3DTextureSize, 0);
    EXPECT_GT(c.maxCubeMapTextureSize, 0);
    // Mesa reports no memory figures under EGL.
    EXPECT_EQ(c.videoMemory, 0u);
    EXPECT_EQ(c.textureMemory, 0u);
    // A second look at the same platform must find nothing changed, or the records would be
    // collected again each time.
    EXPECT_FALSE(HaveOpenGLCapsChanged(platform, caps, count));
}

TEST_F(GLServicesTest, CheckOpenGLFeaturesChoosesRectangleTextures)
{
    QMOpenGLGlobals globals;
    GLDisplayServices platform(*services);
    checkOpenGLFeatures(globals, platform);
    EXPECT_TRUE(globals.openGLFeatureTested);
    EXPECT_EQ(globals.gNumDisplays, 1u);
    EXPECT_EQ(globals.QM_TEXTURE_TARGET, GLenum(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(globals.QM_OPENGL_EXTENSIONS.rectangleTextures, 1);
    // The rectangle limit is the one that counts once rectangle textures are chosen.
    EXPECT_EQ(globals.QM_OPENGL_EXTENSIONS.maxTextureSize, globals.gDisplayCaps[0].maxRectTextureSize);
    EXPECT_EQ(globals.QM_OPENGL_EXTENSIONS.textureUnits, globals.gDisplayCaps[0].textureUnits);
    // Whatever contexts the check used, the shared one must be current again for the caller.
    EXPECT_TRUE(services->isShareGroupCurrent());
}

TEST_F(GLServicesTest, ClearedTargetReadsBackItsColour)
{
    for (GLenum textureTarget : { GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_RECTANGLE_ARB) }) {
        // Odd and unequal sides bring out mistakes in row length or swapped axes. The buffer holds
        // 17 * 9 * 4 = 612 bytes, and pixel (16, 8) is its last.
        auto t = target(17, 9, textureTarget);
        ASSERT_TRUE(t);
        // Times 255 these give 51, 102 and 153, with alpha 0.
        glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(t->readRGBA(pixels));
        ASSERT_EQ(pixels.size(), 17u * 9u * 4u);
        for (auto [x, y] : { std::pair { 0, 0 }, { 16, 8 }, { 8, 4 } })
            expectNear(pixelAt(pixels, 17, x, y), { 51, 102, 153, 0 }, "cleared");
    }
}

TEST_F(GLServicesTest, RedQuadThroughPerspectiveProjection)
{
    const int size = 64;
    auto t = target(size, size);
    ASSERT_TRUE(t);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Works only with a depth buffer in the target; it was cleared just before, so both quads pass
    // the test.
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 90 degrees the visible half-height equals the distance. The square of half-size 1 at
    // distance 2 therefore reaches from -0.5 to 0.5, which is pixels 16 to 47 of 64. The samples
    // at 17 and 46 lie just inside, and those at 14 and 52 outside.
    gluPerspective(90.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // At distance 2 with a 90-degree view the square of half-size 1 covers the middle half.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -2);
    glVertex3f(1, -1, -2);
    glVertex3f(1, 1, -2);
    glVertex3f(-1, 1, -2);
    glEnd();
    // A green strip over the top rows only, to tell top from bottom: at distance 1.5 it covers
    // y from 0.8 to 1 in normalised coordinates, pixel rows 58 to 63.
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(-1, 1.2f, -1.5f);
    glVertex3f(1, 1.2f, -1.5f);
    glVertex3f(1, 1.5f, -1.5f);
    glVertex3f(-1, 1.5f, -1.5f);
    glEnd();
    // The setting belongs to the shared context and would carry over into later tests.
    glDisable(GL_DEPTH_TEST);

    std::vector<uint8_t> pixels;
    ASSERT_TRUE(t->readRGBA(pixels));
    expectNear(pixelAt(pixels, size, 32, 32), { 255, 0, 0, 255 }, "centre");
    expectNear(pixelAt(pixels, size, 17, 17), { 255, 0, 0, 255 }, "inside lower left corner");
    expectNear(pixelAt(pixels, size, 14, 32), { 0, 0, 255, 255 }, "left of the quad");
    expectNear(pixelAt(pixels, size, 32, 14), { 0, 0, 255, 255 }, "below the quad");
    expectNear(pixelAt(pixels, size, 32, 46), { 255, 0, 0, 255 }, "inside the top edge");
    expectNear(pixelAt(pixels, size, 32, 52), { 0, 0, 255, 255 }, "above the quad");
    // Rows come bottom first, so the strip is in the last rows of the buffer.
    expectNear(pixelAt(pixels, size, 32, 60), { 0, 255, 0, 255 }, "strip, top of the picture");
    expectNear(pixelAt(pixels, size, 32, 3), { 0, 0, 255, 255 }, "bottom of the picture");
}

TEST_F(GLServicesTest, TwoTargetsShareOneTextureAndTargetsServeAsTextures)
{
    const uint8_t texels[] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete and not be applied. Nearest filtering also keeps the four colours unmixed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    // Fills the bound target with the texture. `s` and `t` are the coordinates of the upper right
    // corner: 1 and 1 for a 2-D texture, the size in texels for a rectangle texture.
    auto drawTexturedQuad = [](GLenum textureTarget, GLuint name, float s, float t) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(textureTarget);
        glBindTexture(textureTarget, name);
        // Replacing ignores the current colour, which an earlier test may have left at something
        // other than white.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(s, 0);
        glVertex2f(1, 0);
        glTexCoord2f(s, t);
        glVertex2f(1, 1);
        glTexCoord2f(0, t);
        glVertex2f(0, 1);
        glEnd();
        glDisable(textureTarget);
    };

    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    auto first = target(32, 32);
    auto second = target(16, 8);
    ASSERT_TRUE(first && second);
    // Making `second` bound it, so `first` has to be bound again before drawing.
    first->bind();
    drawTexturedQuad(GL_TEXTURE_2D, texture, 1, 1);
    second->bind();
    drawTexturedQuad(GL_TEXTURE_2D, texture, 1, 1);
    // `second` is still bound here, so each target must read its own pixels and not those of the
    // bound one.
    ASSERT_TRUE(first->readRGBA(a));
    ASSERT_TRUE(second->readRGBA(b));
    // Texel rows also run bottom first: red, green below; blue, white above.
    expectNear(pixelAt(a, 32, 4, 4), { 255, 0, 0, 255 }, "first, lower left");
    expectNear(pixelAt(a, 32, 28, 28), { 255, 255, 255, 255 }, "first, upper right");
    expectNear(pixelAt(b, 16, 2, 1), { 255, 0, 0, 255 }, "second, lower left");
    expectNear(pixelAt(b, 16, 14, 1), { 0, 255, 0, 255 }, "second, lower right");
    expectNear(pixelAt(b, 16, 2, 7), { 0, 0, 255, 255 }, "second, upper left");

    // The first target's colour texture, drawn into the second; rectangle coordinates are texels.
    auto rectangle = target(8, 8, GL_TEXTURE_RECTANGLE_ARB);
    ASSERT_TRUE(rectangle);
    // The helper has just bound the rectangle target, so this magenta goes there and not into
    // `second`.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    second->bind();
    drawTexturedQuad(GL_TEXTURE_RECTANGLE_ARB, rectangle->colorTexture(), 8, 8);
    ASSERT_TRUE(second->readRGBA(b));
    expectNear(pixelAt(b, 16, 8, 4), { 255, 0, 255, 255 }, "target drawn as texture");

    // The name is noted first, because the target that knows it is about to go.
    const GLuint colour = first->colorTexture();
    first.reset();
    EXPECT_FALSE(glIsTexture(colour)) << "a destroyed target frees its texture";
    glDeleteTextures(1, &texture);
}

TEST_F(GLServicesTest, ReadPixelsHonoursStrideAndFormat)
{
    auto t = target(5, 3);
    ASSERT_TRUE(t);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the second clear to row 2, the top one. The rows then differ, black below
    // and yellow above, and a wrong stride would show.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 2, 5, 1);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    struct Case {
        GLenum format;
        int stride;
    };
    // 15 bytes a row: tight, aligned to 4 and 8, and an odd stride that no alignment gives.
    for (Case c : { Case { GL_RGB, 15 }, Case { GL_RGB, 16 }, Case { GL_RGB, 17 }, Case { GL_RGB, 24 },
             Case { GL_RGBA, 20 } }) {
        const int bpp = c.format == GL_RGB ? 3 : 4;
        // The filler 0xEE marks bytes that reading must leave alone, and no channel in the picture
        // has that value.
        std::vector<uint8_t> data(size_t(c.stride) * 3, 0xEE);
        ASSERT_TRUE(GLServices::readPixels(0, 0, 5, 3, c.format, data.data(), c.stride)) << c.stride;
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(data[x * bpp], 0) << "bottom row, stride " << c.stride;
            // The top row starts two strides into the buffer, at byte 34 for a stride of 17.
            EXPECT_EQ(data[2 * c.stride + x * bpp], 255) << "top row red, stride " << c.stride;
            EXPECT_EQ(data[2 * c.stride + x * bpp + 1], 255) << "top row green, stride " << c.stride;
        }
        // With tight rows the last byte of the stride belongs to a pixel. At stride 17 the pixels
        // end at byte 14, so byte 16 must still be filler.
        if (c.stride > 5 * bpp) {
            EXPECT_EQ(data[c.stride - 1], 0xEE) << "padding untouched, stride " << c.stride;
        }
    }
    // 64 bytes would hold three rows of 20, so the refusals below come from the arguments and not
    // from the size of the buffer.
    std::vector<uint8_t> data(64);
    EXPECT_FALSE(GLServices::readPixels(0, 0, 5, 3, GL_RGB, data.data(), 14)) << "stride shorter than a row";
    EXPECT_FALSE(GLServices::readPixels(0, 0, 5, 3, GL_BGRA, data.data(), 20)) << "unsupported format";
    EXPECT_FALSE(GLServices::readPixels(0, 0, 0, 3, GL_RGBA, data.data(), 20)) << "empty";
}

TEST(GLFlipRows, ReversesRowOrder)
{
    struct Case {
        int height;
        std::vector<uint8_t> rows;
        std::vector<uint8_t> flipped;
    };
    // Rows are two bytes long. A single row stays as it is, and with an odd number of rows the
    // middle one keeps its place.
    const Case cases[] = {
        { 1, { 1, 2 }, { 1, 2 } },
        { 2, { 1, 2, 3, 4 }, { 3, 4, 1, 2 } },
        { 3, { 1, 2, 3, 4, 5, 6 }, { 5, 6, 3, 4, 1, 2 } },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = c.rows;
        GLServices::flipRows(data.data(), 2, c.height);
        EXPECT_EQ(data, c.flipped) << c.height;
    }
}

TEST_F(GLServicesTest, CaptureKeepsOpenGLRowOrderUnlessFlipped)
{
    auto t = target(4, 6);
    ASSERT_TRUE(t);
    glClearColor(0, 0, 1, 0); // background alpha 0, as the scene view clears
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1); // bottom row red, opaque
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    QMFrameCapture capture;
    // The fractions are dropped, so 4.9 x 6.2 gives an image of 4 x 6 pixels.
    const QRectF bounds(0.0, 0.0, 4.9, 6.2);
    // Reads from the target bound above. The result is a reference to the image kept inside
    // `capture`, and the next capture changes what it shows.
    const QImage& plain = capture.getBitmapImage(bounds);
    ASSERT_EQ(plain.size(), QSize(4, 6));
    EXPECT_TRUE(plain.hasAlphaChannel());
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(255, 0, 0, 255)) << "first row is the scene's bottom";
    EXPECT_EQ(plain.pixelColor(3, 5).alpha(), 0) << "background stays transparent";

    // A deep copy is needed to keep this picture, since `plain` refers to the image that is about
    // to be replaced.
    const QImage copy = plain.copy();
    const QImage& withBackground = capture.getBitmapImageWithBackground(bounds);
    EXPECT_EQ(&withBackground, &capture.image()) << "the new capture replaces the old";
    // Without an alpha channel the background reads as opaque blue, although it was cleared with
    // alpha 0.
    EXPECT_FALSE(withBackground.hasAlphaChannel());
    EXPECT_EQ(withBackground.pixelColor(2, 3), QColor(0, 0, 255));
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(255, 0, 0, 255)) << "copies taken earlier stay intact";

    // The flipped picture is returned as an image of its own. The second argument chooses between
    // an opaque background and kept alpha.
    const QImage upright = capture.getFlippedBitmapImageWithBackground(bounds, true);
    EXPECT_FALSE(upright.hasAlphaChannel());
    EXPECT_EQ(upright.pixelColor(1, 5), QColor(255, 0, 0)) << "last row is the scene's bottom";
    EXPECT_EQ(upright.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(capture.image().pixelColor(1, 0), QColor(255, 0, 0)) << "the kept capture is not flipped";
    const QImage uprightAlpha = capture.getFlippedBitmapImageWithBackground(bounds, false);
    EXPECT_TRUE(uprightAlpha.hasAlphaChannel());
    EXPECT_EQ(uprightAlpha.pixelColor(1, 5), QColor(255, 0, 0, 255));

    // A width of 0.5 is cut to 0. The result is a null image, and the capture kept from before is
    // dropped as well.
    EXPECT_TRUE(capture.getBitmapImage(QRectF(0, 0, 0.5, 3)).isNull()) << "no pixels to read";
    EXPECT_TRUE(capture.image().isNull());
}

} // namespace
