#pragma once
// The process-wide graphics records: the texture target for photo textures, the capability
// summary, the six video-memory counters and the per-display capability records, plus the
// share group they were read from. Start-up fills them once (checkOpenGLFeatures); everything
// else reads them through qmOpenGLGlobals().
#include "rendering/QMOpenGLCapabilities.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <type_traits>

class GLServices;
class QMDisplayServices;

struct QMOpenGLExtensions {
    uint8_t rectangleTextures = 0;
    int32_t textureUnits = 1;
    int32_t maxTextureSize = 1024;
    int32_t videoMemory = 0;
    int32_t textureMemory = 0;
    uint8_t coreImageAccelerated = 0;
};

struct QMUsedOpenGLMemory {
    uint32_t finderMemory = 0;
    uint32_t textureMemory = 0;
    uint32_t pixelBufferMemory = 0;
    uint32_t frameTextureMemory = 0;
    uint32_t compositionMemory = 0;
    uint32_t compositionBlendMemory = 0;
};
static_assert(std::is_trivially_copyable_v<QMUsedOpenGLMemory> && sizeof(QMUsedOpenGLMemory) == 24);

struct QMOpenGLGlobals {
    GLenum QM_TEXTURE_TARGET = GL_TEXTURE_2D;
    QMOpenGLExtensions QM_OPENGL_EXTENSIONS;
    QMUsedOpenGLMemory QM_USED_OPENGL_MEMORY;
    std::unique_ptr<QMDisplayCaps[]> gDisplayCaps;
    uint32_t gNumDisplays = 0;
    bool openGLFeatureTested = false;
    // The one share group of the process; set by start-up before checkOpenGLFeatures, and
    // released by it before the application object goes (Qt contexts cannot outlive it).
    std::unique_ptr<GLServices> glServices;

    QMOpenGLGlobals();
    ~QMOpenGLGlobals();
};

// The process's records. Tests build their own QMOpenGLGlobals and pass it explicitly.
QMOpenGLGlobals& qmOpenGLGlobals();

// Decides texture target, texture-size limit, texture units and memory figures from the records
// of the displays whose renderer is the shared context's, collecting the records first when
// there are none or the displays changed.
void checkOpenGLFeatures(QMOpenGLGlobals& globals, QMDisplayServices& platform);
// The same for the process's records and share group; false when start-up has set no share group.
bool checkOpenGLFeatures();
