/*
 * Describes the displays and the OpenGL renderer of this machine. Displays come from Qt's screen
 * list, while renderer facts are read from whichever context is current, so renderers and
 * sharedRendererID first have m_services provide one. A renderer is identified by hashing its
 * strings, and its memory comes from the first of three driver extensions found. The display masks
 * passed in select nothing, since one share group serves every display.
 */
#include "rendering/GLDisplayServices.h"

#include "rendering/GLServices.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Folds text into a running hash, so calls can be chained over several strings. A null text leaves
// the hash unchanged.
uint32_t fnv1a(uint32_t hash, const char* text)
{
    for (const char* p = text; p && *p; ++p) {
        hash ^= uint8_t(*p);
        hash *= 16777619u;
    }
    return hash;
}

constexpr uint32_t kFnvOffset = 2166136261u;

// Sizes are reported in 32 bits, so 4096 MB, which is 2^32 bytes, becomes 4294967295 instead of
// wrapping to 0.
uint32_t saturatedBytes(uint64_t bytes)
{
    return uint32_t(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

// gluCheckExtension matches whole names, where a plain substring search would also accept a longer
// name that contains this one. A context must be current.
bool glExtension(const char* name)
{
    return gluCheckExtension(reinterpret_cast<const GLubyte*>(name), glGetString(GL_EXTENSIONS)) == GL_TRUE;
}

// GLX is reached only when Qt already loaded it for its own context; nothing here links to X.
bool glxRendererVideoMemory(uint32_t& megabytes)
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process. That handle
    // counts as a reference, which the dlclose below gives back.
    void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!glx)
        return false;
    using GetCurrentContext = void* (*)();
    using GetCurrentDisplay = void* (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using QueryExtensionsString = const char* (*)(void*, int);
    using GetProcAddress = void (*(*)(const GLubyte*))();
    using QueryRendererInteger = int (*)(int, unsigned int*);
    constexpr int kGlxScreen = 0x800C;
    constexpr int kGlxRendererVideoMemory = 0x8187;

    auto getContext = reinterpret_cast<GetCurrentContext>(dlsym(glx, "glXGetCurrentContext"));
    auto getDisplay = reinterpret_cast<GetCurrentDisplay>(dlsym(glx, "glXGetCurrentDisplay"));
    auto queryContext = reinterpret_cast<QueryContext>(dlsym(glx, "glXQueryContext"));
    auto queryExtensions = reinterpret_cast<QueryExtensionsString>(dlsym(glx, "glXQueryExtensionsString"));
    auto getProc = reinterpret_cast<GetProcAddress>(dlsym(glx, "glXGetProcAddressARB"));
    bool found = false;
    if (getContext && getDisplay && queryContext && queryExtensions && getProc) {
        void* context = getContext();
        void* display = getDisplay();
        int screen = 0;
        // Under EGL there is no current GLX context, so found stays false and the caller tries the
        // other extensions. glXQueryContext returns 0 on success.
        if (context && display && queryContext(display, context, kGlxScreen, &screen) == 0) {
            const char* extensions = queryExtensions(display, screen);
            const bool has = extensions
                && gluCheckExtension(reinterpret_cast<const GLubyte*>("GLX_MESA_query_renderer"),
                    reinterpret_cast<const GLubyte*>(extensions));
            // glXGetProcAddressARB may return a non-null address for a function the driver lacks,
            // so the extension string decides whether to ask for it.
            auto query = has ? reinterpret_cast<QueryRendererInteger>(
                             getProc(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")))
                             : nullptr;
            unsigned int value = 0;
            if (query && query(kGlxRendererVideoMemory, &value)) {
                megabytes = value;
                found = true;
            }
        }
    }
    dlclose(glx);
    return found;
}
} // namespace

uint32_t GLDisplayServices::currentRendererID()
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!vendor && !renderer)
        return 0;
    // The line break keeps the strings apart: without it "ab" with "c" would hash like "a" with
    // "bc".
    const uint32_t id = fnv1a(fnv1a(fnv1a(kFnvOffset, vendor), "\n"), renderer);
    return id ? id : 1;
}

void GLDisplayServices::currentRendererMemory(uint32_t& videoMemory, uint32_t& textureMemory)
{
    videoMemory = 0;
    textureMemory = 0;
    uint32_t megabytes = 0;
    if (glxRendererVideoMemory(megabytes)) {
        // Mesa does not tell texture memory apart; on unified memory it is all the same RAM.
        videoMemory = textureMemory = saturatedBytes(uint64_t(megabytes) << 20);
        return;
    }
    if (glExtension("GL_NVX_gpu_memory_info")) {
        GLint dedicatedKB = 0;
        GLint availableKB = 0;
        glGetIntegerv(0x9047 /* GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &dedicatedKB);
        glGetIntegerv(0x9048 /* GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &availableKB);
        // The driver reports kilobytes, hence the shift by 10. A negative value is raised to 0
        // first, as the cast to unsigned would turn it into a huge size.
        videoMemory = saturatedBytes(uint64_t(std::max(dedicatedKB, 0)) << 10);
        textureMemory = saturatedBytes(uint64_t(std::max(availableKB, 0)) << 10);
        return;
    }
    if (glExtension("GL_ATI_meminfo")) {
        // This query writes four integers, so the array needs all four places; only the first, the
        // total free memory, is used.
        GLint freeKB[4] = {};
        glGetIntegerv(0x87FC /* GL_TEXTURE_FREE_MEMORY_ATI */, freeKB);
        videoMemory = textureMemory = saturatedBytes(uint64_t(std::max(freeKB[0], 0)) << 10);
    }
}

std::optional<std::vector<QMDisplayDescription>> GLDisplayServices::activeDisplays(uint32_t maxCount)
{
    std::vector<QMDisplayDescription> displays;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!m_services.hasDisplay() || !gui) {
        // Headless: one display without bounds, drawn only off-screen.
        if (maxCount > 0) {
            QMDisplayDescription headless;
            headless.displayID = 1;
            headless.displayMask = 1;
            headless.mode = Dictionary { { QStringLiteral("BitsPerPixel"), qint64(32) },
                { QStringLiteral("RefreshRate"), 0.0 } };
            displays.push_back(headless);
        }
        return displays;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Each screen gets one bit of the mask, so the loop stops at 32: shifting a 32-bit value by 32
    // is undefined.
    for (qsizetype i = 0; i < screens.size() && displays.size() < maxCount && i < 32; ++i) {
        const QScreen* screen = screens[i];
        const QRectF bounds(screen->geometry());
        const double ratio = screen->devicePixelRatio();
        QMDisplayDescription d;
        // The screen's own strings are hashed rather than its index, so the ID does not depend on
        // its place in the list.
        const QByteArray identity = (screen->name() + QLatin1Char('\n') + screen->manufacturer()
            + QLatin1Char('\n') + screen->model() + QLatin1Char('\n') + screen->serialNumber())
                                        .toUtf8();
        d.displayID = fnv1a(kFnvOffset, identity.constData());
        if (d.displayID == 0)
            d.displayID = 1;
        d.displayMask = 1u << i;
        d.originX = bounds.x() * ratio;
        d.originY = bounds.y() * ratio;
        // Qt gives sizes in device-independent pixels: a width of 1280 at ratio 1.5 becomes 1920.
        d.width = bounds.width() * ratio;
        d.height = bounds.height() * ratio;
        d.mode = Dictionary { { QStringLiteral("BitsPerPixel"), qint64(screen->depth()) },
            { QStringLiteral("RefreshRate"), screen->refreshRate() } };
        d.screenDevice = screen;
        displays.push_back(d);
    }
    return displays;
}

std::optional<std::vector<QMRendererDescription>> GLDisplayServices::renderers(uint32_t displayMask)
{
    QMRendererDescription renderer;
    // Whatever renderer the share group runs on draws every display here, software ones too:
    // it is the one the scene view will use.
    renderer.accelerated = true;
    renderer.fullScreenCapable = m_services.hasDisplay();
    const bool read = m_services.withTemporaryContext([&renderer] {
        renderer.rendererID = currentRendererID();
        currentRendererMemory(renderer.videoMemory, renderer.textureMemory);
    });
    // A failed context or missing renderer strings give nullopt, rather than a description with ID
    // 0.
    if (!read || renderer.rendererID == 0)
        return std::nullopt;
    return std::vector<QMRendererDescription> { renderer };
}

bool GLDisplayServices::withContextForDisplay(uint32_t displayMask, const std::function<void()>& body)
{
    return m_services.withTemporaryContext(body);
}

uint32_t GLDisplayServices::sharedRendererID()
{
    // The ID comes from the same hash as in renderers, so the two can be compared.
    if (!m_services.ensureCurrent())
        return 0;
    return currentRendererID();
}
