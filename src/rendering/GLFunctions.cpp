/*
 * Fills a table of OpenGL function pointers by name through a resolver the caller supplies, then
 * reports whether the framebuffer set is complete.
 */
#include "rendering/GLFunctions.h"

namespace {
// The cast takes its type from the slot and nothing checks it against the name, so each name must
// match the member it is stored in.
template <typename Fn> void resolveInto(Fn& slot, const GLFunctions::Resolver& resolve, const char* name)
{
    slot = reinterpret_cast<Fn>(resolve(name));
}
} // namespace

bool GLFunctions::load(const Resolver& resolve)
{
    resolveInto(glGenFramebuffers, resolve, "glGenFramebuffers");
    resolveInto(glDeleteFramebuffers, resolve, "glDeleteFramebuffers");
    resolveInto(glBindFramebuffer, resolve, "glBindFramebuffer");
    resolveInto(glFramebufferTexture2D, resolve, "glFramebufferTexture2D");
    resolveInto(glFramebufferRenderbuffer, resolve, "glFramebufferRenderbuffer");
    resolveInto(glCheckFramebufferStatus, resolve, "glCheckFramebufferStatus");
    resolveInto(glGenRenderbuffers, resolve, "glGenRenderbuffers");
    resolveInto(glDeleteRenderbuffers, resolve, "glDeleteRenderbuffers");
    resolveInto(glBindRenderbuffer, resolve, "glBindRenderbuffer");
    resolveInto(glRenderbufferStorage, resolve, "glRenderbufferStorage");
    // These two pointers do not count towards the result: load can return true while either is
    // null, so test them before a call.
    resolveInto(glActiveTexture, resolve, "glActiveTexture");
    resolveInto(glClientActiveTexture, resolve, "glClientActiveTexture");
    return hasFramebufferObjects();
}

bool GLFunctions::hasFramebufferObjects() const
{
    return glGenFramebuffers && glDeleteFramebuffers && glBindFramebuffer && glFramebufferTexture2D
        && glFramebufferRenderbuffer && glCheckFramebufferStatus && glGenRenderbuffers
        && glDeleteRenderbuffers && glBindRenderbuffer && glRenderbufferStorage;
}
