/*
 * Fills one process-wide graphics record with the texture target and limits that photo textures
 * must respect. The argument-free check wraps the stored share group in a display service and
 * passes it to the overload that does the work. That overload first drops stale per-display
 * records, collects new ones if none are held, then resets the summary and overwrites it from the
 * records whose renderer is the shared context's.
 */
#include "rendering/QMOpenGLFeatures.h"

#include "rendering/GLDisplayServices.h"
#include "rendering/GLServices.h"
#include "rendering/QMDisplayServices.h"

#include <GL/glext.h>

#include <algorithm>
#include <limits>

// Constructor and destructor are defined here because the header only forward-declares GLServices,
// and unique_ptr needs the complete type to delete it.
QMOpenGLGlobals::QMOpenGLGlobals() = default;
QMOpenGLGlobals::~QMOpenGLGlobals() = default;

QMOpenGLGlobals& qmOpenGLGlobals()
{
    static QMOpenGLGlobals globals;
    return globals;
}

namespace {
// The summary holds signed figures; a renderer on several gigabytes of unified memory would
// otherwise read as negative.
int32_t signedBytes(uint32_t bytes)
{
    // The comparison is made unsigned, before the cast: 3221225472 bytes (3 GiB) becomes
    // 2147483647.
    return int32_t(std::min<uint32_t>(bytes, uint32_t(std::numeric_limits<int32_t>::max())));
}
} // namespace

void checkOpenGLFeatures(QMOpenGLGlobals& globals, QMDisplayServices& platform)
{
    if (globals.gDisplayCaps
        && HaveOpenGLCapsChanged(platform, globals.gDisplayCaps.get(), globals.gNumDisplays)) {
        globals.gDisplayCaps.reset();
        globals.gNumDisplays = 0;
    }
    if (!globals.gDisplayCaps) {
        // The first call only counts, the second fills the array and sets count to the records
        // written.
        uint32_t count = 0;
        CheckOpenGLCaps(platform, 0, nullptr, &count);
        globals.gDisplayCaps = std::make_unique<QMDisplayCaps[]>(count);
        CheckOpenGLCaps(platform, count, globals.gDisplayCaps.get(), &count);
        globals.gNumDisplays = count;
    }

    const uint32_t rendererID = platform.sharedRendererID();

    QMOpenGLExtensions& features = globals.QM_OPENGL_EXTENSIONS;
    // Defaults are restored first, so when no record matches, nothing from an earlier run
    // survives.
    features.rectangleTextures = 0;
    globals.QM_TEXTURE_TARGET = GL_TEXTURE_2D;
    features.maxTextureSize = 1024;
    features.textureUnits = 1;
    features.videoMemory = 0;
    features.textureMemory = 0;

    for (uint32_t i = 0; i < globals.gNumDisplays; ++i) {
        const QMDisplayCaps& caps = globals.gDisplayCaps[i];
        // ID 0 means no renderer; it must not pair a zeroed record with a context that failed.
        if (caps.rendererID == 0 || caps.rendererID != rendererID)
            continue;
        if (caps.extensionFlags[kQMTextureRectangleFlag]) {
            features.rectangleTextures = 1;
            globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;
        }
        features.maxTextureSize = features.rectangleTextures ? caps.maxRectTextureSize : caps.maxTextureSize;
        features.textureUnits = caps.textureUnits;
        features.videoMemory = signedBytes(caps.videoMemory);
        features.textureMemory = signedBytes(caps.textureMemory);
    }
    globals.openGLFeatureTested = true;
}

bool checkOpenGLFeatures()
{
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (!globals.glServices)
        return false;
    GLDisplayServices platform(*globals.glServices);
    checkOpenGLFeatures(globals, platform);
    return true;
}
