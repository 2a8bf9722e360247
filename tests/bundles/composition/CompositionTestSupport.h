#pragma once
// Shared set-up of the composition suites: the process's share group (headless EGL) and records,
// the shipped resources, small compositions written for a test, and pictures as textures.
#include "bundles/composition/QMQCRenderer.h"
#include "bundles/composition/QMQuartzComposer.h"
#include "cli/QMCommandLine.h"
#include "document/QMCompositionModule.h"
#include "document/QMSession.h"
#include "foundation/Log.h"
#include "foundation/StderrAlertPresenter.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace comptest {

inline void useSourceResources()
{
    if (!qEnvironmentVariableIsSet("QUILLMERE_RESOURCES"))
        qputenv("QUILLMERE_RESOURCES", QByteArray(QM_SOURCE_DIR "/resources"));
}

// The process's graphics as the programs set them up, with the module started.
inline bool setUpGraphics()
{
    useSourceResources();
    // Left for the process: the share group and the module stay until the end of the run.
    static StderrAlertPresenter* alerts = new StderrAlertPresenter(stderr);
    static QMSession* session = new QMSession(*alerts);
    if (!session->setUpGraphics())
        return false;
    return QMCompositionModule::isLoaded() && qmOpenGLGlobals().glServices->ensureCurrent();
}

inline QString writeComposition(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text.toUtf8());
    return path;
}

struct Rgba {
    int r, g, b, a;
};

// A picture of one colour on the left half and another on the right, as its texture and bitmap
// (RGBA, top row first).
struct Picture {
    Picture(int w, int h, Rgba left, Rgba right)
        : width(w)
        , height(h)
    {
        bitmap.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = x < w / 2 ? left : right;
                uint8_t* p = &bitmap[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
                p[3] = uint8_t(c.a);
            }
        const GLenum target = qmOpenGLGlobals().QM_TEXTURE_TARGET;
        glGenTextures(1, &texture);
        glBindTexture(target, texture);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(target, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
        glBindTexture(target, 0);
    }
    ~Picture() { glDeleteTextures(1, &texture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width;
    int height;
    GLuint texture = 0;
    std::vector<uint8_t> bitmap;
};

// A texture's pixels, RGBA, first row first.
inline std::vector<uint8_t> texturePixels(GLuint texture, int w, int h)
{
    const GLenum target = qmOpenGLGlobals().QM_TEXTURE_TARGET;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    glBindTexture(target, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(target, 0);
    return pixels;
}

inline ::testing::AssertionResult pixelNear(
    const std::vector<uint8_t>& pixels, int w, int x, int y, Rgba expected, int tolerance = 3)
{
    const uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
    const int actual[4] = { p[0], p[1], p[2], p[3] };
    const int wanted[4] = { expected.r, expected.g, expected.b, expected.a };
    for (int i = 0; i < 4; ++i)
        if (wanted[i] >= 0 && std::abs(actual[i] - wanted[i]) > tolerance)
            return ::testing::AssertionFailure()
                << "pixel (" << x << ", " << y << ") is (" << actual[0] << ", " << actual[1] << ", "
                << actual[2] << ", " << actual[3] << "), expected (" << wanted[0] << ", " << wanted[1] << ", "
                << wanted[2] << ", " << wanted[3] << ")";
    return ::testing::AssertionSuccess();
}

class ScopedLogCapture {
public:
    ScopedLogCapture()
    {
        qmSetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~ScopedLogCapture() { qmSetLogSink(nullptr); }
    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

} // namespace comptest
