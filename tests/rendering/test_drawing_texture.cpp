/*
 * Checks QMTexture against a live GL context by reading texels back and comparing them with the
 * bitmap the texture keeps or rebuilds from its file. Binding is the step that drives everything:
 * it creates the GL name, adds to the memory figure, asks a movie for a frame and calls the
 * compositor. The fixture's globals carry the texture target and that memory figure, so loops that
 * compare the figure set it back to zero after each pass. The movie opener and the compositor are
 * installed through static setters and outlive a texture, so each test that sets one clears it
 * again.
 */
#include "test_view_fixture.h"

#include "foundation/Log.h"
#include "test_texture_fakes.h"

#include <QTemporaryDir>

namespace {

constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };

// count must cover the whole of level 0 in bytes, because GL writes through the bare pointer
// without knowing the vector's size. Under GL's default pack alignment of 4, RGB rows that are not
// a multiple of 4 bytes long would be padded and need more room than width x height x 3. The
// texture stays bound afterwards.
std::vector<uint8_t> texelsOf(GLenum target, GLuint name, bool alpha, size_t count)
{
    std::vector<uint8_t> texels(count);
    glBindTexture(target, name);
    glGetTexImage(target, 0, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

using TextureGLTest = SceneTest;

TEST_F(TextureGLTest, CreatedLazilyAtFirstBindingAndRemadeAfterUnbinding)
{
    for (bool rectangle : { true, false }) {
        for (bool alpha : { false, true }) {
            SCOPED_TRACE(std::string(rectangle ? "rectangle" : "2-D") + (alpha ? ", RGBA" : ", RGB"));
            useRectangleTextures(rectangle);
            // 40 x 24 RGB rows are 120 bytes: no row padding may creep in.
            std::shared_ptr<QMTexture> t = texture(40, 24, kRed, { 0, 255, 0, 128 }, alpha);
            EXPECT_EQ(t->textureName(), 0u) << "nothing on the GPU before it is drawn";

            QMTextureDateType data {};
            data.alpha = 1;
            t->bindTextureForData(data, *globals);
            // Kept by value, since unbinding sets the texture's own name to 0 and the old one is
            // still needed to ask GL whether it was deleted.
            const GLuint name = t->textureName();
            ASSERT_TRUE(glIsTexture(name));
            EXPECT_EQ(data.numMultiTextures, 1);
            EXPECT_EQ(data.flipped, 0);
            const GLenum target = globals->QM_TEXTURE_TARGET;
            EXPECT_EQ(texelsOf(target, name, alpha, t->bitmap().size()), t->bitmap());
            // The figure counts 4 bytes per texel whatever the format: 40 x 24 texels would count
            // as 3840 bytes, though their RGB bitmap takes 2880.
            EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.textureMemory,
                uint32_t(t->textureWidth() * t->textureHeight() * 4));

            t->bindTextureForData(data, *globals);
            EXPECT_EQ(t->textureName(), name) << "made once";
            EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.textureMemory,
                uint32_t(2 * t->textureWidth() * t->textureHeight() * 4))
                << "each binding counts";

            t->unbindTexture();
            EXPECT_EQ(t->textureName(), 0u);
            EXPECT_FALSE(glIsTexture(name));
            EXPECT_FALSE(t->bitmap().empty()) << "the bitmap stays for the next binding";
            t->bindTextureForData(data, *globals);
            EXPECT_EQ(texelsOf(target, t->textureName(), alpha, t->bitmap().size()), t->bitmap());
            const GLuint last = t->textureName();
            // Deletion shows here only because t holds the last reference.
            t.reset();
            EXPECT_FALSE(glIsTexture(last)) << "a texture that goes deletes its name";
            // The next pass expects the figure of one single binding, so the sum must not carry
            // over.
            globals->QM_USED_OPENGL_MEMORY.textureMemory = 0;
        }
    }
}

TEST_F(TextureGLTest, MovieWithPlaybackDisabledKeepsItsFrame)
{
    auto t = std::make_shared<QMTexture>();
    QMTexture::setMovieOpener([](const QString&) { return std::make_unique<FakeMovieSource>(32, 16, 6000); });
    ASSERT_TRUE(t->initWithMovieFile("clip.mov", 64));
    // The source already belongs to the texture, so the opener is needed for opening only.
    QMTexture::setMovieOpener({});
    auto* movie = static_cast<FakeMovieSource*>(t->movie());

    QMTextureDateType data {};
    data.moviePlaybackDisabled = 1;
    data.movieTime = 500;
    t->bindTextureForData(data, *globals);
    EXPECT_TRUE(glIsTexture(t->textureName())) << "the first frame from opening";
    // Opening asked for time 1. Had the binding asked as well, 500 would follow it in the list.
    EXPECT_EQ(movie->askedTimes, std::vector<int> { 1 });

    data.moviePlaybackDisabled = 0;
    t->bindTextureForData(data, *globals);
    EXPECT_EQ(movie->askedTimes, (std::vector<int> { 1, 500 })) << "playing: a new frame at every binding";
    EXPECT_TRUE(glIsTexture(t->textureName()));
}

// A picture file whose every pixel differs from its neighbours, so a wrong byte shows.
QString writeGradient(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Red wraps at x = 37 (259 & 255 = 3), but since 7 and 5 are odd, red repeats only after 256
    // columns and green after 256 rows. Within the sizes used here no two pixels are alike, so a
    // shifted or swapped row cannot pass.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    // An empty path reports a failed save, which callers assert on. PNG is lossless, so the
    // pattern survives the file.
    return image.save(path, "PNG") ? path : QString();
}

TEST_F(TextureGLTest, APictureFromAFileKeepsNoSecondCopyOnceUploaded)
{
    QTemporaryDir dir;
    const QString photo = writeGradient(dir.filePath("photo.png"), 90, 60);
    ASSERT_FALSE(photo.isEmpty());
    for (bool rectangle : { true, false }) {
        SCOPED_TRACE(rectangle ? "rectangle" : "2-D");
        useRectangleTextures(rectangle);
        QMTextureOptions options;
        options.rectangleTextures = rectangle;
        // Never bound, so it keeps the bitmap that the uploaded texture gives up and serves as the
        // expected value.
        QMTexture reference(options);
        ASSERT_TRUE(reference.initWithFile(photo, 64));
        const std::vector<uint8_t> pixels = reference.bitmap();
        ASSERT_FALSE(pixels.empty());

        QMTexture t(options);
        ASSERT_TRUE(t.initWithFile(photo, 64));
        EXPECT_TRUE(t.readsItsFileAgain());
        QMTextureDateType data {};
        data.alpha = 1;
        t.bindTextureForData(data, *globals);
        ASSERT_TRUE(glIsTexture(t.textureName()));
        EXPECT_TRUE(t.bitmap().empty()) << "the texture holds the picture";
        EXPECT_EQ(t.textureWidth(), reference.textureWidth());
        EXPECT_EQ(t.textureHeight(), reference.textureHeight());
        const GLenum target = globals->QM_TEXTURE_TARGET;
        // Read as RGB although data.alpha is 1: the picture has no alpha channel, and
        // pixels.size() counts three bytes per texel.
        EXPECT_EQ(texelsOf(target, t.textureName(), false, pixels.size()), pixels);
        EXPECT_EQ(
            globals->QM_USED_OPENGL_MEMORY.textureMemory, uint32_t(t.textureWidth() * t.textureHeight() * 4))
            << "the memory figure counts the picture as before";

        // Dropped (a new photo size, a lost share group): the next binding reads the file again.
        t.unbindTexture();
        t.bindTextureForData(data, *globals);
        ASSERT_TRUE(glIsTexture(t.textureName()));
        EXPECT_EQ(texelsOf(target, t.textureName(), false, pixels.size()), pixels);
        EXPECT_TRUE(t.bitmap().empty());
        // Brings the pixels back into memory without another binding.
        ASSERT_TRUE(t.restoreBitmap());
        EXPECT_EQ(t.bitmap(), pixels);
        globals->QM_USED_OPENGL_MEMORY.textureMemory = 0;
    }
    std::shared_ptr<QMTexture> made = texture(8, 8, kRed, kGreen);
    EXPECT_FALSE(made->readsItsFileAgain());
    // Either answer is accepted for a texture without a file; what fails is reporting success
    // while leaving the bitmap empty.
    EXPECT_FALSE(made->restoreBitmap() && made->bitmap().empty());
}

// Stands in for the renderer of compositions: it returns whatever name the test sets, with 0
// meaning that nothing was rendered, and records its calls.
class FakeCompositor : public QMTextureCompositor {
public:
    unsigned renderTexture(const QMTexture& texture, const QMTextureDateType& data) override
    {
        ++calls;
        // Copies the text, as data holds only a pointer to the caller's string; a null first entry
        // is recorded as an empty path.
        lastPath = data.quartzRenderers[0] ? *data.quartzRenderers[0] : QString();
        return result;
    }
    unsigned result = 0;
    int calls = 0;
    QString lastPath;
};

TEST_F(TextureGLTest, CompositionsReplaceThePictureOnlyWhenRenderedAndEnabled)
{
    std::shared_ptr<QMTexture> t = texture(16, 16, kRed, kGreen);
    QMTextureDateType data {};
    t->bindTextureForData(data, *globals);
    const QString path = "/tmp/ripple.fs";
    // Only the address is stored, so path has to outlive every call that uses data.
    data.quartzRenderers[0] = &path;
    EXPECT_EQ(t->renderCompositionsForTextureData(data), t->textureName()) << "no compositor installed";

    FakeCompositor compositor;
    QMTexture::setCompositor(&compositor);
    // An arbitrary number that tells the compositor's answer from the texture's own name; it is
    // never bound here.
    compositor.result = 4242;
    EXPECT_EQ(t->renderCompositionsForTextureData(data), 4242u);
    EXPECT_EQ(compositor.lastPath, path);
    data.quartzCompositionDisabled = 1;
    EXPECT_EQ(t->renderCompositionsForTextureData(data), t->textureName());
    data.quartzCompositionDisabled = 0;
    data.quartzRenderers[0] = nullptr;
    EXPECT_EQ(t->renderCompositionsForTextureData(data), t->textureName());
    // The one call is the successful one: a disabled composition and a null renderer both return
    // before the compositor is reached.
    EXPECT_EQ(compositor.calls, 1);

    // Capture starts only now, so the single line expected below must come from the failed
    // rendering.
    ScopedLogCapture log;
    data.quartzRenderers[0] = &path;
    compositor.result = 0;
    EXPECT_EQ(t->renderCompositionsForTextureData(data), t->textureName());
    // The hook points at a local object and must be cleared before that goes out of scope; doing
    // it ahead of the ASSERT covers an early return too.
    QMTexture::setCompositor(nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Can't alloc shared composer for size 16x16.");
}

TEST_F(TextureGLTest, CompositionsKeepThePixelsOfAPictureFromAFile)
{
    QTemporaryDir dir;
    const QString photo = writeGradient(dir.filePath("photo.png"), 40, 30);
    ASSERT_FALSE(photo.isEmpty());
    QMTexture reference;
    ASSERT_TRUE(reference.initWithFile(photo, 32));
    QMTexture t;
    ASSERT_TRUE(t.initWithFile(photo, 32));
    QMTextureDateType data {};
    data.alpha = 1;
    t.bindTextureForData(data, *globals);
    ASSERT_TRUE(t.bitmap().empty());

    FakeCompositor compositor;
    QMTexture::setCompositor(&compositor);
    compositor.result = 77;
    const QString path = "/tmp/ripple.fs";
    data.quartzRenderers[0] = &path;
    // The name already exists, so this binding uploads nothing new; the renderer entry alone makes
    // the texture read its pixels again.
    t.bindTextureForData(data, *globals);
    EXPECT_EQ(t.bitmap(), reference.bitmap()) << "read from the file again for the compositions";
    // Forces a fresh upload at the next binding, the step after which a picture without
    // compositions drops its bitmap.
    t.unbindTexture();
    data.quartzRenderers[0] = nullptr;
    t.bindTextureForData(data, *globals);
    QMTexture::setCompositor(nullptr);
    EXPECT_EQ(t.bitmap(), reference.bitmap()) << "and kept from then on";
    // The last binding had no renderer, so only the one before it reached the compositor.
    EXPECT_EQ(compositor.calls, 1);
    globals->QM_USED_OPENGL_MEMORY.textureMemory = 0;
}

} // namespace
