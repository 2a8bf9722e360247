#pragma once
// The window-system side of OpenGL: one share group of contexts that every view, texture, display
// list and export draws through, off-screen targets, and read-back of drawn pixels. Two backends
// stand behind it: raw EGL (headless, surfaceless Mesa) and Qt (QOpenGLContext in the global
// share group, so QOpenGLWidget views see the same objects).
#include "rendering/GLFunctions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GLOffscreenTarget;

class GLServices {
public:
    enum class Backend { EGL, Qt };

    virtual ~GLServices();
    GLServices(const GLServices&) = delete;
    GLServices& operator=(const GLServices&) = delete;

    // EGL when asked for, when no GUI application exists, or when its platform has no OpenGL
    // ("offscreen", "minimal"); Qt otherwise.
    static Backend chooseBackend(bool askedForEGL);
    // The backend's share group, or nullptr (with a log line) when it cannot be made.
    static std::unique_ptr<GLServices> create(Backend backend);
    // Start-up's choice: chooseBackend, then EGL when a Qt context cannot be made.
    static std::unique_ptr<GLServices> createForStartup(bool askedForEGL);

    virtual Backend backend() const = 0;
    // True when a window system with real screens stands behind the contexts.
    virtual bool hasDisplay() const = 0;

    // Makes the shared context current; it has no visible surface, so draw into a target.
    virtual bool makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    // True when the shared context, or another context of its share group, is current.
    virtual bool isShareGroupCurrent() const = 0;
    // Makes the shared context current unless a context of the share group already is.
    bool ensureCurrent();

    // The framebuffer that drawing returns to when no target is bound (0 under EGL, where there is
    // none to draw into).
    virtual GLuint defaultFramebuffer() const { return 0; }

    // Runs body with a fresh context that shares nothing, current; afterwards the context that was
    // current before (if any) is current again. False, without running body, when no context could
    // be made.
    virtual bool withTemporaryContext(const std::function<void()>& body) = 0;

    const GLFunctions& functions() const { return m_functions; }

    // An RGBA8 colour texture (of textureTarget) with a DEPTH24_STENCIL8 buffer, bound as a
    // framebuffer object; nullptr when the share group cannot make one. The target must not
    // outlive these services.
    std::unique_ptr<GLOffscreenTarget> createOffscreenTarget(
        int width, int height, GLenum textureTarget = GL_TEXTURE_2D);

    // Reads a rectangle of the currently bound read framebuffer as GL_RGBA or GL_RGB bytes. Rows
    // arrive bottom row first, as OpenGL gives them, each bytesPerLine apart. False for a bad
    // format or size, or when bytesPerLine is shorter than a row.
    static bool readPixels(int x, int y, int width, int height, GLenum format, uint8_t* destination,
        std::ptrdiff_t bytesPerLine);
    // The same for tightly packed RGBA into pixels, resized only when the size changes.
    static bool readRGBA(int width, int height, std::vector<uint8_t>& pixels);
    // Turns bottom-first rows into top-first rows (or back), in place.
    static void flipRows(uint8_t* data, std::ptrdiff_t bytesPerLine, int height);

protected:
    GLServices() = default;

    // Leak checking runs after the graphics driver has been unloaded, when its allocations no
    // longer name it. In sanitizer builds, whatever way a backend's creation ends, the driver
    // libraries loaded by then stay for the process, so the suppression file can name them (and
    // nothing else). Elsewhere it does nothing.
    class DriverKeeper {
    public:
        DriverKeeper() = default;
        ~DriverKeeper();
        DriverKeeper(const DriverKeeper&) = delete;
        DriverKeeper& operator=(const DriverKeeper&) = delete;
    };
    // Fills the function table from the current context; false when framebuffer objects are
    // missing (they need OpenGL 3.0 or GL_ARB_framebuffer_object).
    bool loadFunctions(const GLFunctions::Resolver& resolve);

private:
    GLFunctions m_functions;
};
