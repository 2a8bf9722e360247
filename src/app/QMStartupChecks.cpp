/*
 * Turns facts about the machine (OpenGL strings, screen size, texture memory, a stored preference)
 * into the values start-up decides by. Querying is kept apart from deciding: one function reads
 * the current context and hands plain strings to the parser, whose result the minimum check then
 * judges. Apart from that query, which needs a current context to give a version, the functions
 * depend on their arguments alone and keep no state.
 */
#include "app/QMStartupChecks.h"

#include <QRegularExpression>

#include <GL/gl.h>

QMOpenGLVersion qmParseOpenGLVersion(
    const QString& versionText, bool profileIsCore, const QString& extensions)
{
    QMOpenGLVersion v;
    // Anchored at the start, so only the first number pair counts: "2.1 Mesa" gives 2 and 1. Text
    // that begins otherwise leaves the record at zero and false, which fails the minimum.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("^\\s*(\\d+)\\.(\\d+)")).match(versionText);
    if (!m.hasMatch())
        return v;
    v.major = m.captured(1).toInt();
    v.minor = m.captured(2).toInt();
    // Before 3.2 every context is a compatibility one; after it only without the core profile.
    v.compatibility = (v.major < 3 || (v.major == 3 && v.minor < 2)) ? true : !profileIsCore;
    // The list is split first, so a longer extension name that merely contains this one does not
    // count.
    v.multitexture = v.major > 1 || (v.major == 1 && v.minor >= 3)
        || extensions.split(QLatin1Char(' ')).contains(QStringLiteral("GL_ARB_multitexture"));
    return v;
}

QMOpenGLVersion qmCurrentOpenGLVersion()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version)
        return {};
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL_CONTEXT_PROFILE_MASK and its core bit; older contexts leave the value 0.
    GLint profile = 0;
    // glGetError clears one flag per call, hence the loops. The extension query above is itself an
    // error in a core profile, and the mask query is one in older contexts; neither may be left
    // for later checks to find.
    while (glGetError() != GL_NO_ERROR) { }
    glGetIntegerv(0x9126, &profile);
    while (glGetError() != GL_NO_ERROR) { }
    const bool core = (profile & 0x1) != 0;
    return qmParseOpenGLVersion(
        QString::fromLatin1(version), core, extensions ? QString::fromLatin1(extensions) : QString());
}

bool qmMeetsMinimumOpenGL(const QMOpenGLVersion& version)
{
    return version.compatibility && version.multitexture;
}

std::uint32_t qmFinderMemoryForScreen(double width, double height)
{
    // 1920 × 1080 gives 33177600 + 10485760 = 43663360 bytes.
    const double bytes = width * 16.0 * height + 10485760.0;
    // The negated test also catches NaN, which must not reach the conversion below.
    if (!(bytes > 0))
        return 0;
    if (bytes >= 4294967296.0)
        return 4294967295u;
    return std::uint32_t(bytes);
}

int qmFramesPerSecondFromPreference(long long value)
{
    return value == 30 ? 30 : 25;
}

int qmDefaultPhotoSize(int maxTextureSize, long long textureMemory)
{
    constexpr long long MB = 1048576;
    int size = 256;
    if (textureMemory <= 0 || textureMemory >= 256 * MB)
        size = 1024;
    else if (textureMemory >= 64 * MB)
        size = 512;
    // With a limit of 300, 1024 becomes 512 and then 256. The loop stops at 64, even for a limit
    // of 0.
    while (size > 64 && size > maxTextureSize)
        size /= 2;
    return size;
}

QSize qmDefaultExportSize(const QSize& screen, const QSize& lastExport)
{
    if (lastExport.width() >= 32 && lastExport.height() >= 32 && lastExport.width() <= 8000
        && lastExport.height() <= 8000)
        return lastExport;
    QSize size(1280, 720);
    if (screen.width() >= 32 && screen.height() >= 32
        && (screen.width() < size.width() || screen.height() < size.height())) {
        // A 1024 × 600 screen gives 1024 × 576: the shape stays 16:9 and the tighter side decides.
        // Clearing the lowest bit afterwards makes odd results even.
        size = size.scaled(screen, Qt::KeepAspectRatio);
        size = QSize(size.width() & ~1, size.height() & ~1);
    }
    return size;
}
