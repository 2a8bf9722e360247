#pragma once
// The few OpenGL entry points beyond the 1.x set that libGL exports directly: framebuffer objects
// for off-screen targets and multitexture selection. Filled once per share group from the
// backend's own procedure lookup, since libGL does not export them portably.
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

struct GLFunctions {
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage = nullptr;
    PFNGLACTIVETEXTUREPROC glActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTexture = nullptr;

    using Resolver = std::function<void (*(const char* name))()>;

    // Looks every entry point up; true when the framebuffer-object set is complete (the
    // multitexture pair is optional and stays null when missing).
    bool load(const Resolver& resolve);
    bool hasFramebufferObjects() const;
};
