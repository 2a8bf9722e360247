/*
 * Builds a framebuffer object with a colour texture and a depth-stencil renderbuffer, switches
 * drawing to it, reads its pixels back and frees it. The create step issues GL calls straight
 * away, so a context of the share group has to be current and the framebuffer entry points loaded
 * beforehand. Each object keeps a reference to its services for the function table, the default
 * framebuffer and the context switch needed to free GL names, and the destructor uses it too.
 */
#include "rendering/GLOffscreenTarget.h"

#include "foundation/Log.h"
#include "rendering/GLServices.h"

GLOffscreenTarget::GLOffscreenTarget(GLServices& services, int width, int height, GLenum textureTarget)
    : m_services(services)
    , m_width(width)
    , m_height(height)
    , m_textureTarget(textureTarget)
{
}

std::unique_ptr<GLOffscreenTarget> GLOffscreenTarget::create(
    GLServices& services, int width, int height, GLenum textureTarget)
{
    const GLFunctions& gl = services.functions();
    // Owning the object from here on means the incomplete case below frees the names generated so
    // far through the destructor.
    std::unique_ptr<GLOffscreenTarget> target(new GLOffscreenTarget(services, width, height, textureTarget));

    // The caller's texture binding is put back after the upload. The framebuffer binding is not:
    // it ends on the default framebuffer.
    GLint previousTexture = 0;
    glGetIntegerv(textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE,
        &previousTexture);
    glGenTextures(1, &target->m_colorTexture);
    glBindTexture(textureTarget, target->m_colorTexture);
    // Only level 0 is uploaded, and the default minifying filter of a 2D texture expects mipmaps,
    // which would leave the texture incomplete for sampling.
    glTexParameteri(textureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(textureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(textureTarget, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(textureTarget, GLuint(previousTexture));

    gl.glGenRenderbuffers(1, &target->m_depthStencil);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, target->m_depthStencil);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);

    gl.glGenFramebuffers(1, &target->m_framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target->m_framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, textureTarget, target->m_colorTexture, 0);
    gl.glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target->m_depthStencil);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, services.defaultFramebuffer());
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        qmLog("OpenGL: off-screen target of %d x %d is incomplete (0x%04x)", width, height, status);
        return nullptr;
    }
    return target;
}

GLOffscreenTarget::~GLOffscreenTarget()
{
    destroy();
}

void GLOffscreenTarget::bind()
{
    m_services.functions().glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

void GLOffscreenTarget::unbind()
{
    m_services.functions().glBindFramebuffer(GL_FRAMEBUFFER, m_services.defaultFramebuffer());
}

bool GLOffscreenTarget::readRGBA(std::vector<uint8_t>& pixels)
{
    if (!m_framebuffer)
        return false;
    // The target stays bound after the read, so call unbind to return to the default framebuffer.
    m_services.functions().glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return GLServices::readRGBA(m_width, m_height, pixels);
}

void GLOffscreenTarget::destroy()
{
    if (!m_framebuffer && !m_colorTexture && !m_depthStencil)
        return;
    // Without a context the names are kept, so a later call can try again.
    if (!m_services.ensureCurrent())
        return;
    const GLFunctions& gl = m_services.functions();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Deleting a bound framebuffer makes GL fall back to 0, which is not the default framebuffer
    // of every context, so the right one is bound first.
    if (GLuint(bound) == m_framebuffer)
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_services.defaultFramebuffer());
    if (m_framebuffer)
        gl.glDeleteFramebuffers(1, &m_framebuffer);
    if (m_depthStencil)
        gl.glDeleteRenderbuffers(1, &m_depthStencil);
    if (m_colorTexture)
        glDeleteTextures(1, &m_colorTexture);
    m_framebuffer = m_colorTexture = m_depthStencil = 0;
}
