#pragma once
// The pieces of start-up that decide something from the machine: the minimum OpenGL this program
// needs (a compatibility context with multitexturing, OpenGL 1.3 or later), the memory taken by
// the screen, and the frame rate.
#include <QSize>
#include <QString>

#include <cstdint>

struct QMOpenGLVersion {
    int major = 0;
    int minor = 0;
    bool compatibility = false; // fixed-function calls are available
    bool multitexture = false; // OpenGL 1.3 or GL_ARB_multitexture
};

// Reads the version of the current context; all zero without one.
QMOpenGLVersion qmCurrentOpenGLVersion();
// Parses "4.5 (Compatibility Profile) Mesa 22.3.6" or "2.1 Mesa …".
QMOpenGLVersion qmParseOpenGLVersion(
    const QString& versionText, bool profileIsCore, const QString& extensions);
bool qmMeetsMinimumOpenGL(const QMOpenGLVersion& version);

// The screen's share of graphics memory: width × 16 × height + 10 MB, 0 for negative results and
// 2³² − 1 at most.
std::uint32_t qmFinderMemoryForScreen(double width, double height);
// "FramesPerSecond": 30 stays 30, anything else is 25.
int qmFramesPerSecondFromPreference(long long value);

// A new document's photo size on this graphics card: 1024 where its largest texture allows it and
// its texture memory is unknown (software OpenGL reports none) or at least 256 MB; 512 from 64 MB;
// else 256.
int qmDefaultPhotoSize(int maxTextureSize, long long textureMemory);
// A new document's export size: the last export's when there is one, else 1280 × 720, or the
// screen's size (even numbers) when that is smaller.
QSize qmDefaultExportSize(const QSize& screen, const QSize& lastExport);
