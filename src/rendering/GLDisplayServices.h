#pragma once
// Display and renderer facts for this machine: Qt's screens when the share group runs on a window
// system, otherwise one headless display; one renderer per display, the driver of the share
// group, identified by its vendor and renderer strings.
#include "rendering/QMDisplayServices.h"

class GLServices;

class GLDisplayServices final : public QMDisplayServices {
public:
    explicit GLDisplayServices(GLServices& services)
        : m_services(services)
    {
    }

    std::optional<std::vector<QMDisplayDescription>> activeDisplays(uint32_t maxCount) override;
    std::optional<std::vector<QMRendererDescription>> renderers(uint32_t displayMask) override;
    bool withContextForDisplay(uint32_t displayMask, const std::function<void()>& body) override;
    uint32_t sharedRendererID() override;

    // Identity of the renderer of the current context: a hash of its vendor and renderer
    // strings, never 0 (0 means "no renderer"); 0 when no context is current.
    static uint32_t currentRendererID();
    // Video and texture memory of the current context's renderer in bytes, from
    // GLX_MESA_query_renderer (when the context is a GLX one), GL_NVX_gpu_memory_info or
    // GL_ATI_meminfo; both 0 when the driver reports none (Mesa under EGL).
    static void currentRendererMemory(uint32_t& videoMemory, uint32_t& textureMemory);

private:
    GLServices& m_services;
};
