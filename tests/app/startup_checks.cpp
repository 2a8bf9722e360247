// Start-up's decisions from the machine: the minimum OpenGL, the screen's memory, the frame rate.
#include "app/QMStartupChecks.h"

#include <gtest/gtest.h>

namespace {

// One driver's report and the verdict expected for it: the version string, whether the context is
// a core one, and the extension names separated by spaces.
struct VersionCase {
    const char* version;
    bool core;
    const char* extensions;
    bool meets;
};

class MinimumOpenGL : public ::testing::TestWithParam<VersionCase> { };

TEST_P(MinimumOpenGL, NeedsACompatibilityContextWithMultitexturing)
{
    const VersionCase c = GetParam();
    const QMOpenGLVersion v
        = qmParseOpenGLVersion(QString::fromLatin1(c.version), c.core, QString::fromLatin1(c.extensions));
    EXPECT_EQ(qmMeetsMinimumOpenGL(v), c.meets) << c.version;
}

// Multitexturing is part of OpenGL from 1.3 on, so 1.2.1 passes only when the extension list names
// it. The core flag counts against 4.5 but not against 3.1. An empty version string and an OpenGL
// ES one are refused.
INSTANTIATE_TEST_SUITE_P(Versions, MinimumOpenGL,
    ::testing::Values(VersionCase { "4.5 (Compatibility Profile) Mesa 22.3.6", false, "", true },
        VersionCase { "4.5 (Core Profile) Mesa 22.3.6", true, "", false }, // no fixed function
        VersionCase { "3.1 Mesa 22.3.6", true, "", true }, // before profiles existed
        VersionCase { "2.1 Mesa 22.3.6", false, "", true },
        VersionCase { "1.2.1", false, "GL_EXT_bgra", false }, // no multitexturing
        VersionCase { "1.2.1", false, "GL_EXT_bgra GL_ARB_multitexture", true },
        VersionCase { "", false, "", false }, VersionCase { "OpenGL ES 3.2", false, "", false }));

TEST(StartupMemory, ScreenTakesWidthTimes16TimesHeightPlus10MB)
{
    // 1280 * 16 * 800 is 16384000, and with the fixed 10485760 the result is 26869760.
    EXPECT_EQ(qmFinderMemoryForScreen(1280, 800), 1280u * 16u * 800u + 10485760u);
    EXPECT_EQ(qmFinderMemoryForScreen(0, 0), 10485760u);
    // The sum is negative here and is held at 0 instead of wrapping round to a large unsigned
    // number.
    EXPECT_EQ(qmFinderMemoryForScreen(-10000, 10000), 0u);
    // The product is 160000000000, far above 32 bits, so the result stays at the largest unsigned
    // value.
    EXPECT_EQ(qmFinderMemoryForScreen(100000, 100000), 4294967295u);
}

TEST(StartupFrameRate, AnythingBut30Is25)
{
    EXPECT_EQ(qmFramesPerSecondFromPreference(30), 30);
    // 24 is not rounded to itself or up to 30; it falls back to 25 like the other values.
    EXPECT_EQ(qmFramesPerSecondFromPreference(24), 25);
    EXPECT_EQ(qmFramesPerSecondFromPreference(0), 25);
    EXPECT_EQ(qmFramesPerSecondFromPreference(25), 25);
}

TEST(NewDocumentDefaults, PhotoSizeFollowsTheCardsMemoryAndLargestTexture)
{
    constexpr long long MB = 1048576;
    // Memory sets a size first: 1024 from 256 MB, 512 from 64 MB, 256 at 32 MB, while 0 sets no
    // limit. The largest texture then caps it, and the result stays a power of two: a maximum of
    // 100 gives 64.
    const struct {
        int maxTexture;
        long long memory;
        int size;
    } cases[] = { { 16384, 0, 1024 }, // software OpenGL: no memory reported
        { 16384, 512 * MB, 1024 }, { 16384, 256 * MB, 1024 }, { 16384, 128 * MB, 512 },
        { 16384, 64 * MB, 512 }, { 16384, 32 * MB, 256 }, { 512, 0, 512 }, { 256, 512 * MB, 256 },
        { 100, 0, 64 } };
    for (const auto& c : cases)
        EXPECT_EQ(qmDefaultPhotoSize(c.maxTexture, c.memory), c.size) << c.maxTexture << " " << c.memory;
}

TEST(NewDocumentDefaults, ExportSizeIsTheLastOr720pOrTheSmallerScreen)
{
    // A usable last size wins over the screen. Otherwise 1280 x 720 is taken, or a 16:9 picture of
    // the screen's width when that is smaller: 1024 * 9 / 16 = 576. An invalid or zero last size
    // counts as none, and an unknown screen does not shrink the default.
    const struct {
        QSize screen, last, size;
    } cases[] = { { QSize(1920, 1080), QSize(), QSize(1280, 720) },
        { QSize(3200, 2000), QSize(0, 0), QSize(1280, 720) }, { QSize(1024, 768), QSize(), QSize(1024, 576) },
        { QSize(1920, 1080), QSize(720, 576), QSize(720, 576) }, // the last export's
        { QSize(1920, 1080), QSize(20, 10000), QSize(1280, 720) }, // not a size an export takes
        { QSize(), QSize(), QSize(1280, 720) } };
    for (const auto& c : cases)
        EXPECT_EQ(qmDefaultExportSize(c.screen, c.last), c.size)
            << c.screen.width() << "x" << c.screen.height();
}

} // namespace
