#pragma once
// Share group through Qt: one QOpenGLContext in Qt's global share group, current on a
// QOffscreenSurface. QOpenGLWidget views made later share every texture and display list with it.
#include "rendering/GLServices.h"

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QSurfaceFormat;

class GLServicesQt final : public GLServices {
public:
    // Call before the QGuiApplication exists: turns on Qt::AA_ShareOpenGLContexts and makes the
    // shared pixel format the default one, so every Qt context joins the same group.
    static void prepareApplication();
    // Double-buffered, RGB 24 + alpha 8, depth 24, stencil 8, compatibility profile, swap
    // interval 1 (swaps wait for the vertical retrace).
    static QSurfaceFormat sharedSurfaceFormat();

    static std::unique_ptr<GLServicesQt> create();
    ~GLServicesQt() override;

    Backend backend() const override { return Backend::Qt; }
    bool hasDisplay() const override { return true; }
    bool makeCurrent() override;
    void doneCurrent() override;
    bool isShareGroupCurrent() const override;
    GLuint defaultFramebuffer() const override;
    bool withTemporaryContext(const std::function<void()>& body) override;

    QOpenGLContext* context() const { return m_context.get(); }

private:
    GLServicesQt();

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};
