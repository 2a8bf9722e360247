#pragma once
// An off-screen drawing target (the "pixel buffer" of the share group): a framebuffer object with
// an RGBA8 colour texture and a DEPTH24_STENCIL8 renderbuffer. The colour texture is an ordinary
// texture of the share group, so other drawing can bind it.
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

class GLServices;

class GLOffscreenTarget {
public:
    // Made through GLServices::createOffscreenTarget; nullptr when the framebuffer is incomplete.
    static std::unique_ptr<GLOffscreenTarget> create(
        GLServices& services, int width, int height, GLenum textureTarget);
    ~GLOffscreenTarget();
    GLOffscreenTarget(const GLOffscreenTarget&) = delete;
    GLOffscreenTarget& operator=(const GLOffscreenTarget&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    GLenum textureTarget() const { return m_textureTarget; }
    GLuint colorTexture() const { return m_colorTexture; }
    GLuint framebuffer() const { return m_framebuffer; }

    // Draws and reads go to this target from now on; the viewport covers all of it.
    void bind();
    // Back to the context's own framebuffer.
    void unbind();
    // The target's pixels, bottom row first; binds the target for the read.
    bool readRGBA(std::vector<uint8_t>& pixels);
    // Frees the GL objects (the share group is made current for it); later calls do nothing.
    void destroy();

private:
    GLOffscreenTarget(GLServices& services, int width, int height, GLenum textureTarget);

    GLServices& m_services;
    int m_width;
    int m_height;
    GLenum m_textureTarget;
    GLuint m_framebuffer = 0;
    GLuint m_colorTexture = 0;
    GLuint m_depthStencil = 0;
};
