// Start-up's decisions from the machine: the minimum OpenGL, the screen's memory, the frame rate.
#include "app/QMStartupChecks.h"

#include <gtest/gtest.h>

namespace {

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

INSTANTIATE_TEST_SUITE_P(Versions, MinimumOpenGL,
    ::testing::Values(VersionCase { "4.5 (Compatibility Profile) Mesa 22.3.6", false, "", true },
        VersionCase { "4.5 (Core Profile) Mesa 22.3.6", true, "", false }, // no fixed function
        VersionCase { "3.1 Mesa 22.3.6", true, "", true }, // before profiles existed
        VersionCase { "2.1 Mesa 22.3.6", false, "", true },
        VersionCase { "1.2.1", false, "GL_EXT_bgra", false }, // no multitexturing
        VersionCase { "1.2.1", false, "GL_EXT_bgra GL_ARB_multitexture", true },
        VersionCase { "", false, "", false }, VersionCase { "OpenGL ES 3.2", false, "", false }));

// The result is held within an unsigned 32-bit range. For 1280x800 it is 16384000 + 10485760 =
// 26869760; the negative width would give a sum below zero and yields 0, and 100000x100000 would
// need 160 thousand million bytes and stops at 4294967295.
TEST(StartupMemory, ScreenTakesWidthTimes16TimesHeightPlus10MB)
{
    EXPECT_EQ(qmFinderMemoryForScreen(1280, 800), 1280u * 16u * 800u + 10485760u);
    EXPECT_EQ(qmFinderMemoryForScreen(0, 0), 10485760u);
    EXPECT_EQ(qmFinderMemoryForScreen(-10000, 10000), 0u);
    EXPECT_EQ(qmFinderMemoryForScreen(100000, 100000), 4294967295u);
}

TEST(StartupFrameRate, AnythingBut30Is25)
{
    EXPECT_EQ(qmFramesPerSecondFromPreference(30), 30);
    EXPECT_EQ(qmFramesPerSecondFromPreference(24), 25);
    EXPECT_EQ(qmFramesPerSecondFromPreference(0), 25);
    EXPECT_EQ(qmFramesPerSecondFromPreference(25), 25);
}

} // namespace
