// Movie textures on both paths: the video-texture reader (frames straight into textures of the
// share group, one frame after the asked time) and the classic bitmap reader chosen by
// "NoCoreVideo"; movie end actions seen in frames the scene view draws.
#include "../media/test_movie_support.h"
#include "animation/QMOpenGLObject.h"
#include "foundation/Log.h"
#include "media/QMQuickTimeCoder.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMMovieTexture.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMQTMovie4.h"
#include "rendering/QMTexture.h"
#include "support/ScopedTestSettings.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 12; // 25 fps, 24 units each: duration 288
constexpr int kStep = 24;

class MovieTextureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        services = GLServices::create(GLServices::Backend::EGL).release();
        dir = new QTemporaryDir;
        moviePath = new QString(dir->filePath(QStringLiteral("colours.mov")));
        // 'raw ' keeps every colour exact, so a frame is named by its colour alone.
        ASSERT_TRUE(movietest::writeMovie(*moviePath, qmFourCharCode("raw "), 25, kWidth, kHeight, kFrames));
    }
    static void TearDownTestSuite()
    {
        delete services;
        delete moviePath;
        delete dir;
        services = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
        ASSERT_TRUE(services->makeCurrent());
        globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;
        globals.QM_OPENGL_EXTENSIONS.rectangleTextures = 1;
        globals.QM_OPENGL_EXTENSIONS.textureUnits = 8;
    }

    // The frame a texture holds, named by the colour of its top half; -1 when the bottom half is
    // not the movie's fixed bottom colour (the texture would be upside down).
    int frameInTexture(unsigned name)
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glBindTexture(globals.QM_TEXTURE_TARGET, name);
        glGetTexImage(globals.QM_TEXTURE_TARGET, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        auto at = [&](int x, int row) {
            const uint8_t* p = pixels.data() + (size_t(row) * kWidth + x) * 4;
            return movietest::Rgb { p[0], p[1], p[2] };
        };
        // Texture row 0 is the first row uploaded.
        if (!movietest::near(at(kWidth / 2, kHeight - 4), movietest::kBottomColour, 8))
            return -1;
        return movietest::nearestFrameColour(at(kWidth / 2, 4));
    }

    static GLServices* services;
    static QTemporaryDir* dir;
    static QString* moviePath;
    QMOpenGLGlobals globals;
};

GLServices* MovieTextureTest::services = nullptr;
QTemporaryDir* MovieTextureTest::dir = nullptr;
QString* MovieTextureTest::moviePath = nullptr;

TEST_F(MovieTextureTest, VideoTextureReaderReportsTheMovieAndStepsOneFrameForward)
{
    auto movie = QMQTMovie4::initWithMovieFile(*moviePath, globals);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->movieSize(), QSizeF(kWidth, kHeight));
    EXPECT_EQ(movie->movieTimeScale(), 600);
    EXPECT_EQ(movie->movieDuration(), kFrames * kStep);
    EXPECT_EQ(movie->movieScaleForOneMillisecondUsingFps(25), 24);
    EXPECT_EQ(movie->currentFrame(), 0u) << "nothing is decoded before the first request";

    struct Case {
        int time;
        int frame;
    };
    // Each request sets the time and steps one frame: the frame after the one at that time,
    // the same for a repeated time, and the last frame at and beyond the end.
    for (const Case& c :
        { Case { 0, 1 }, Case { 48, 3 }, Case { 48, 3 }, Case { 50, 3 }, Case { 24 * 5, 6 }, Case { 0, 1 },
            Case { kFrames * kStep - 1, kFrames - 1 }, Case { kFrames * kStep + 500, kFrames - 1 } }) {
        bool flipped = true;
        const unsigned name = movie->setMovieImageForTime(c.time, flipped);
        ASSERT_NE(name, QMQTMovie4::kNoTexture) << "time " << c.time;
        EXPECT_FALSE(flipped) << "rows run top to bottom";
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
        EXPECT_EQ(GLuint(bound), name) << "the frame comes back bound";
        EXPECT_EQ(frameInTexture(name), c.frame) << "time " << c.time;
    }
}

TEST_F(MovieTextureTest, VideoTextureReaderRefusesWhatItCannotPlay)
{
    const QString garbage = dir->filePath(QStringLiteral("garbage.mov"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_EQ(QMQTMovie4::initWithMovieFile(garbage, globals), nullptr);
    EXPECT_EQ(QMQTMovie4::initWithMovieFile(dir->filePath(QStringLiteral("missing.mov")), globals), nullptr);
    EXPECT_EQ(QMQTMovie4::initWithMovieFile(QString(), globals), nullptr);

    // Without a current context of the share group no texture context can be made: all ones,
    // and the reader stays without texture.
    auto movie = QMQTMovie4::initWithMovieFile(*moviePath, globals);
    ASSERT_NE(movie, nullptr);
    services->doneCurrent();
    bool flipped = false;
    EXPECT_EQ(movie->setMovieImageForTime(0, flipped), QMQTMovie4::kNoTexture);
    ASSERT_TRUE(services->makeCurrent());
    EXPECT_EQ(movie->currentFrame(), 0u);
}

TEST_F(MovieTextureTest, NoCoreVideoChoosesTheBitmapPathAndInternalErrorsAreReported)
{
    ScopedTestSettings defaults;
    auto video = QMMovieTexture::openMovie(*moviePath, globals);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->deliversTextures());
    EXPECT_EQ(video->movieSize(), QSize(kWidth, kHeight));

    defaults.settings().setBool(true, QMMovieTexture::noCoreVideoKey);
    auto classic = QMMovieTexture::openMovie(*moviePath, globals);
    ASSERT_NE(classic, nullptr);
    EXPECT_FALSE(classic->deliversTextures());
    EXPECT_EQ(classic->movieDuration(), kFrames * kStep);
    EXPECT_EQ(classic->movieScaleForOneMillisecondUsingFps(25), 24);
    // The bitmap path shows the frame at the time itself.
    const std::optional<QMImage> image = classic->movieImageForTime(48);
    ASSERT_TRUE(image && image->isValid());
    EXPECT_EQ(movietest::nearestFrameColour(movietest::pixelAt(*image, kWidth / 2, 4)), 2);
    EXPECT_TRUE(
        movietest::near(movietest::pixelAt(*image, kWidth / 2, kHeight - 4), movietest::kBottomColour, 8));

    // The reader's internal error ends at the opener as one reported line.
    std::vector<std::string> lines;
    qmSetLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(QMMovieTexture::openMovie(dir->filePath(QStringLiteral("missing.mov")), globals), nullptr);
    EXPECT_EQ(QMMovieTexture::openClassicMovie(QString()), nullptr);
    qmSetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("QMQTMovie"), std::string::npos);
    EXPECT_NE(lines[0].find("nil theNSMovie"), std::string::npos);
    EXPECT_NE(lines[1].find("nil movie file path"), std::string::npos);
}

// --- Playback in drawn frames ---

struct PlaybackCase {
    std::string name;
    bool classic;
    int endAction;
};

class MoviePlaybackTest : public MovieTextureTest, public ::testing::WithParamInterface<PlaybackCase> { };

// The frame a drawn picture shows: the scene's centre column, upper part, named by its colour.
int frameInScene(const std::vector<uint8_t>& pixels, int width, int height)
{
    // Rows arrive bottom first: the picture's top half lies above the middle.
    const uint8_t* p = pixels.data() + (size_t(height / 2 + height / 8) * width + width / 2) * 4;
    return movietest::nearestFrameColour({ p[0], p[1], p[2] });
}

TEST_P(MoviePlaybackTest, EndActionsShowInRenderedFrames)
{
    const PlaybackCase& c = GetParam();
    ScopedTestSettings defaults;
    defaults.settings().setBool(c.classic, QMMovieTexture::noCoreVideoKey);
    QMMovieTexture::installMovieOpener(globals);

    auto texture = std::make_shared<QMTexture>(QMTextureOptions { true, 8 });
    ASSERT_TRUE(texture->initWithFile(*moviePath, 512));
    ASSERT_EQ(texture->mediaType(), 1);
    ASSERT_EQ(texture->useCoreVideo(), !c.classic);
    ASSERT_EQ(texture->movieStep(), kStep);

    constexpr int size = 96;
    QMOpenGLView view(globals, services);
    view.setBounds(QSizeF(size, size));
    view.setDrawCoordSystem(false);
    // Close enough that the picture fills the middle of the frame.
    view.setCamera(QMCameraType { 0, 0, 3, 0, 0, 0, 45 });
    QMOpenGLObject object(1, 512, &view);
    object.setOriginalTexture(texture, nullptr);
    object.resetOpenGLObjectToTimeZero();
    object.setMovieEndAction(c.endAction);
    object.updatePositionFaceUp();
    view.setCamera(QMCameraType { 0, 0, 3, 0, 0, 0, 45 });
    QMOpenGLObjectList objects { &object };
    view.setOpenGLObjectsArrays({ &objects });
    GLOffscreenTarget* target = view.offscreenTarget(size, size);
    ASSERT_NE(target, nullptr);

    std::vector<int> shown;
    std::vector<uint8_t> pixels;
    for (int f = 1; f <= 3 * kFrames; ++f) {
        object.setTextureTime(f);
        target->bind();
        view.drawRect();
        ASSERT_TRUE(target->readRGBA(pixels));
        shown.push_back(frameInScene(pixels, size, size));
        // The picture is the frame at the object's movie time; the video-texture path one after.
        const int atTime = std::min(object.movieTime() / kStep + (c.classic ? 0 : 1), kFrames - 1);
        EXPECT_EQ(shown.back(), atTime) << "frame " << f << " movie time " << object.movieTime();
    }

    // The shape of the sequence: up to the last frame, then back down (bounce) or from the first
    // again (loop).
    const auto top = std::find(shown.begin(), shown.end(), kFrames - 1);
    ASSERT_NE(top, shown.end());
    EXPECT_TRUE(std::is_sorted(shown.begin(), top));
    const auto after = std::find_if(top, shown.end(), [](int s) { return s != kFrames - 1; });
    ASSERT_NE(after, shown.end());
    if (c.endAction == 2)
        EXPECT_EQ(*after, kFrames - 2) << "bounce plays backwards from the end";
    else
        EXPECT_LE(*after, 1) << "loop starts again at the beginning";
    QMTexture::setMovieOpener(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EndActions, MoviePlaybackTest,
    ::testing::Values(PlaybackCase { "VideoTextureLoop", false, 1 },
        PlaybackCase { "VideoTextureBounce", false, 2 }, PlaybackCase { "BitmapLoop", true, 1 },
        PlaybackCase { "BitmapBounce", true, 2 }),
    movietest::CaseName());

} // namespace
