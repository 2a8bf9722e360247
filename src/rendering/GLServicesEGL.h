#pragma once
// Headless share group: Mesa's surfaceless EGL platform, a desktop OpenGL compatibility context
// made current without a surface. All drawing goes into off-screen targets.
#include "rendering/GLServices.h"

#include <EGL/egl.h>

class GLServicesEGL final : public GLServices {
public:
    static std::unique_ptr<GLServicesEGL> create();
    ~GLServicesEGL() override;

    Backend backend() const override { return Backend::EGL; }
    bool hasDisplay() const override { return false; }
    bool makeCurrent() override;
    void doneCurrent() override;
    bool isShareGroupCurrent() const override;
    bool withTemporaryContext(const std::function<void()>& body) override;

private:
    GLServicesEGL() = default;
    EGLContext createContext(EGLContext shareWith) const;

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    EGLContext m_context = EGL_NO_CONTEXT;
};
