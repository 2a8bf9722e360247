/*
 * Builds a desktop OpenGL context on Mesa's surfaceless EGL platform and manages its lifetime. The
 * static create works through display, extensions, configuration, context and function table in
 * that order, each step relying on the one before; when one fails it logs a line and lets the
 * destructor undo what was reached. Instances share one EGL display, counted in gDisplayUsers,
 * while each owns its context. Making current, releasing and the temporary context all pass
 * EGL_NO_SURFACE for this display, so there is nothing to draw into until a framebuffer object is
 * bound.
 */
#include "rendering/GLServicesEGL.h"

#include "foundation/Log.h"

#include <EGL/eglext.h>

#include <cstring>

namespace {
// eglGetPlatformDisplayEXT hands every caller the same display, and eglTerminate would pull it
// from under the others, so the last user terminates it.
int gDisplayUsers = 0;

// Finds a whole word in a space-separated extension list. A bare strstr would also accept a longer
// name that merely begins with the token, as "EGL_KHR_image" does in "EGL_KHR_image_base".
bool hasToken(const char* list, const char* token)
{
    // EGL answers null when it cannot list extensions, for example without client extension
    // support; that counts as not found.
    if (!list)
        return false;
    const size_t length = std::strlen(token);
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<GLServicesEGL> GLServicesEGL::create()
{
    // Declared first and so destroyed last, on every way out of this function.
    const DriverKeeper keepDriver;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // eglGetProcAddress may return a pointer for a function that is not supported, so the
    // extension string has to confirm it.
    if (!getPlatformDisplay || !hasToken(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        qmLog("OpenGL: EGL has no surfaceless platform");
        return nullptr;
    }

    std::unique_ptr<GLServicesEGL> services(new GLServicesEGL);
    services->m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (services->m_display == EGL_NO_DISPLAY || !eglInitialize(services->m_display, &major, &minor)) {
        qmLog("OpenGL: cannot initialise the surfaceless EGL display");
        // Makes the destructor return at once: this instance has not been counted yet, and
        // lowering gDisplayUsers here could terminate the display under another user.
        services->m_display = EGL_NO_DISPLAY;
        return nullptr;
    }
    // From here on every early return runs the destructor with a valid display, which takes this
    // count back.
    ++gDisplayUsers;

    const char* extensions = eglQueryString(services->m_display, EGL_EXTENSIONS);
    // The bound API decides what eglCreateContext makes; EGL starts out with OpenGL ES, so this
    // must precede createContext.
    if (!hasToken(extensions, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
        qmLog("OpenGL: EGL cannot make desktop OpenGL contexts without a surface");
        return nullptr;
    }
    // With the extension, m_config stays null, which eglCreateContext then takes as "no
    // configuration".
    if (!hasToken(extensions, "EGL_KHR_no_config_context")) {
        // EGL_SURFACE_TYPE 0 is needed because the default asks for window support, which a
        // context without surfaces does not use.
        const EGLint attributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
            EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, 0, EGL_NONE };
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
        if (!eglChooseConfig(services->m_display, attributes, &services->m_config, 1, &count) || count < 1) {
            qmLog("OpenGL: no EGL configuration for desktop OpenGL");
            return nullptr;
        }
    }

    services->m_context = services->createContext(EGL_NO_CONTEXT);
    // The context must be current before loadFunctions, which reads the version and extension
    // strings from it. It is still current when create returns.
    if (services->m_context == EGL_NO_CONTEXT || !services->makeCurrent()) {
        qmLog("OpenGL: cannot create the shared EGL context");
        return nullptr;
    }
    if (!services->loadFunctions([](const char* name) { return eglGetProcAddress(name); })) {
        qmLog("OpenGL: the renderer has no framebuffer objects");
        return nullptr;
    }
    return services;
}

GLServicesEGL::~GLServicesEGL()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    if (m_context != EGL_NO_CONTEXT) {
        // EGL puts off destroying a context that is current, so it is released first.
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    // Reached even when no context was made, since the display was counted before that step.
    if (--gDisplayUsers == 0) {
        eglTerminate(m_display);
        eglReleaseThread();
    }
}

EGLContext GLServicesEGL::createContext(EGLContext shareWith) const
{
    // The fixed-function scene path needs the compatibility profile.
    const EGLint attributes[]
        = { EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE };
    return eglCreateContext(m_display, m_config, shareWith, attributes);
}

bool GLServicesEGL::makeCurrent()
{
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void GLServicesEGL::doneCurrent()
{
    // Another context that is current on this thread is left as it is.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLServicesEGL::isShareGroupCurrent() const
{
    // Without the first test, a missing context would equal "nothing current" and give true.
    return m_context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_context;
}

bool GLServicesEGL::withTemporaryContext(const std::function<void()>& body)
{
    // All four values are saved because eglMakeCurrent needs them together, and the previous
    // context may belong to another display or have surfaces.
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);

    const EGLContext temporary = createContext(EGL_NO_CONTEXT);
    // Nothing has been switched yet, so there is nothing to restore.
    if (temporary == EGL_NO_CONTEXT)
        return false;
    const bool current = eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, temporary) == EGL_TRUE;
    if (current)
        body();

    // Runs whether or not the switch worked. It also takes the temporary context off the thread,
    // so that the destroy below takes effect at once.
    if (previousContext != EGL_NO_CONTEXT)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    else
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, temporary);
    return current;
}
