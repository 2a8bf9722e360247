/*
 * Chooses and builds a backend, and supplies the share group's work that does not depend on the
 * window system. Start-up enters through createForStartup; the backend's own create then calls
 * loadFunctions with its context current, and createOffscreenTarget refuses unless the table
 * filled there reports framebuffer objects. The pixel helpers are static and make no context
 * current themselves: readPixels works on whatever framebuffer is bound, and readRGBA sizes the
 * buffer and delegates to it.
 */
#include "rendering/GLServices.h"

#include "foundation/Log.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServicesEGL.h"
#include "rendering/GLServicesQt.h"

#include <GL/glu.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

GLServices::~GLServices() = default;

#if defined(__SANITIZE_ADDRESS__)
namespace {
// Mesa's window-system vendor libraries (EGL, GLX), its shared dispatch and its drivers; their
// own dependencies stay with them.
bool isGraphicsDriver(const char* path)
{
    for (const char* part : { "libEGL_mesa", "libGLX_mesa", "libglapi", "libgallium", "_dri.so", "/dri/" })
        if (std::strstr(path, part))
            return true;
    return false;
}
} // namespace

GLServices::DriverKeeper::~DriverKeeper()
{
    // Walks the libraries loaded at this moment, so the keeper must be destroyed after the driver
    // has been brought in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // RTLD_NOLOAD loads nothing new; it only lets RTLD_NODELETE be added to a library
            // already in the process. The handle is dropped because the library is meant to stay.
            if (info->dlpi_name && isGraphicsDriver(info->dlpi_name))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk; any other value would stop it at the first library.
            return 0;
        },
        nullptr);
}
#else
GLServices::DriverKeeper::~DriverKeeper() = default;
#endif

GLServices::Backend GLServices::chooseBackend(bool askedForEGL)
{
    if (askedForEGL)
        return Backend::EGL;
    // The cast gives null both without an application and with a plain QCoreApplication. It comes
    // before platformName, which only means something once a GUI application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Backend::EGL;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return Backend::EGL;
    return Backend::Qt;
}

std::unique_ptr<GLServices> GLServices::create(Backend backend)
{
    if (backend == Backend::Qt)
        return GLServicesQt::create();
    return GLServicesEGL::create();
}

std::unique_ptr<GLServices> GLServices::createForStartup(bool askedForEGL)
{
    const Backend backend = chooseBackend(askedForEGL);
    std::unique_ptr<GLServices> services = create(backend);
    // Only a failed Qt attempt gets a second try. When EGL was the choice and failed, the caller
    // receives nullptr.
    if (!services && backend == Backend::Qt) {
        qmLog("OpenGL: no context through the window system, drawing headless");
        services = create(Backend::EGL);
    }
    return services;
}

bool GLServices::ensureCurrent()
{
    // The test comes first so that a view's context from the same group stays current instead of
    // being replaced by the shared one.
    return isShareGroupCurrent() || makeCurrent();
}

bool GLServices::loadFunctions(const GLFunctions::Resolver& resolve)
{
    // Null when no context is current, hence the test before the characters are read. "4.6 ..."
    // passes as core; "2.1 ..." needs the extension.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool core30 = version && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
    const bool extension = gluCheckExtension(
        reinterpret_cast<const GLubyte*>("GL_ARB_framebuffer_object"), glGetString(GL_EXTENSIONS));
    // Lookups hand out stubs for names the driver lacks, so only trust them when advertised.
    if (!core30 && !extension)
        return false;
    return m_functions.load(resolve);
}

std::unique_ptr<GLOffscreenTarget> GLServices::createOffscreenTarget(
    int width, int height, GLenum textureTarget)
{
    // ensureCurrent stands last, so a refused size or a missing function table leaves the current
    // context alone. After success the share group stays current for the caller.
    if (width <= 0 || height <= 0 || !m_functions.hasFramebufferObjects() || !ensureCurrent())
        return nullptr;
    return GLOffscreenTarget::create(*this, width, height, textureTarget);
}

namespace {
int bytesPerPixel(GLenum format)
{
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    default:
        return 0;
    }
}
} // namespace

bool GLServices::readPixels(
    int x, int y, int width, int height, GLenum format, uint8_t* destination, std::ptrdiff_t bytesPerLine)
{
    const int bpp = bytesPerPixel(format);
    if (bpp == 0 || width <= 0 || height <= 0 || !destination)
        return false;
    // Widened before multiplying, so a large width cannot overflow int.
    const std::ptrdiff_t row = std::ptrdiff_t(width) * bpp;
    if (bytesPerLine < row)
        return false;

    // Errors left by earlier calls are not this read's; the bound keeps a lost context from
    // holding us here.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) { }

    GLint savedAlignment = 4;
    GLint savedRowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &savedRowLength);
    // A row length left by other code would override the width when OpenGL works out the stride.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);

    // One call when the stride is what some pack alignment produces; row by row otherwise.
    int alignment = 0;
    for (int a : { 1, 2, 4, 8 }) {
        // Rounds the row up to a multiple of a. Three RGB pixels make 9 bytes: a stride of 12 is
        // met by alignment 4 and 16 by alignment 8, while 20 fits none and goes row by row.
        if ((row + a - 1) / a * a == bytesPerLine) {
            alignment = a;
            break;
        }
    }
    if (alignment) {
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, destination);
    } else {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int r = 0; r < height; ++r)
            glReadPixels(x, y + r, width, 1, format, GL_UNSIGNED_BYTE, destination + r * bytesPerLine);
    }

    glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, savedRowLength);
    // Covers the reads and the pixel-store calls alike; the saved pack settings are already back,
    // even when the read failed.
    return glGetError() == GL_NO_ERROR;
}

bool GLServices::readRGBA(int width, int height, std::vector<uint8_t>& pixels)
{
    if (width <= 0 || height <= 0)
        return false;
    // The buffer is resized before the read, so after a failure its contents are not a picture.
    const size_t size = size_t(width) * size_t(height) * 4;
    if (pixels.size() != size)
        pixels.resize(size);
    return readPixels(0, 0, width, height, GL_RGBA, pixels.data(), std::ptrdiff_t(width) * 4);
}

void GLServices::flipRows(uint8_t* data, std::ptrdiff_t bytesPerLine, int height)
{
    if (!data || height < 2)
        return;
    // The rows close in from both ends: with height 5, rows 0 and 4 swap, then 1 and 3, and row 2
    // stays. Whole strides are swapped, padding included, so the buffer must hold bytesPerLine
    // bytes for the last row too.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = data + top * bytesPerLine;
        uint8_t* b = data + bottom * bytesPerLine;
        std::swap_ranges(a, a + bytesPerLine, b);
    }
}
