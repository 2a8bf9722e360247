#include "bundles/composition/QMQCRenderer.h"

#include "bundles/composition/QMCompositionKeys.h"
#include "bundles/composition/QMQuartzComposer.h"
#include "foundation/Log.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"

#include <vector>

namespace {

std::vector<std::unique_ptr<QMQCRenderer>>& registry()
{
    static std::vector<std::unique_ptr<QMQCRenderer>> renderers = [] {
        std::vector<std::unique_ptr<QMQCRenderer>> v;
        v.reserve(32);
        return v;
    }();
    return renderers;
}

struct FailedLoad {
    QString path;
    QSizeF size;
};

// A file that failed is not read again every frame (nor logged every frame) until the renderers
// are dropped, which is what a user does after mending it.
std::vector<FailedLoad>& failures()
{
    static std::vector<FailedLoad> failed;
    return failed;
}

} // namespace

QMQCRenderer::QMQCRenderer(
    std::unique_ptr<QMCompositionRenderer> renderer, const QString& path, QSizeF size, const void* behavior)
    : m_behavior(behavior)
    , m_renderer(std::move(renderer))
    , m_path(path)
    , m_size(size)
{
}

QMQCRenderer::~QMQCRenderer() = default;

QMCompositionRenderer* QMQCRenderer::sharedRendererForPath(
    const QString& path, QSizeF size, const void* behavior)
{
    if (path.isEmpty())
        return nullptr;
    for (const auto& entry : registry())
        if (entry->m_size == size && entry->m_path == path)
            return entry->m_renderer.get();
    for (const FailedLoad& failed : failures())
        if (failed.size == size && failed.path == path)
            return nullptr;

    QMQuartzComposer* composer = QMQuartzComposer::sharedComposerForSize(size);
    QMOpenGLGlobals& globals = QMQuartzComposer::globals();
    QString error;
    std::unique_ptr<QMCompositionRenderer> renderer;
    if (composer && globals.glServices && globals.glServices->ensureCurrent())
        renderer = QMCompositionRenderer::create(path, int(size.width()), int(size.height()),
            composer->textureTarget(), *globals.glServices, &error);
    if (!renderer) {
        if (!error.isEmpty())
            qmLog("%s", qPrintable(error));
        qmLog("error: can't alloc QCRenderer");
        failures().push_back({ path, size });
        return nullptr;
    }
    // The first rendering at time 0; compositions that draw into the bound framebuffer would
    // leave it in the caller's picture, and theirs has nothing to prepare.
    if (renderer->hasOutput(QMCompositionKeys::outputImage))
        renderer->renderAtTime(0);
    QMCompositionRenderer* shared = renderer.get();
    registry().push_back(std::make_unique<QMQCRenderer>(std::move(renderer), path, size, behavior));
    return shared;
}

void QMQCRenderer::deallocAllRenderers()
{
    QMOpenGLGlobals& globals = QMQuartzComposer::globals();
    if (globals.glServices)
        globals.glServices->ensureCurrent();
    registry().clear();
    failures().clear();
}

int QMQCRenderer::numberOfRenderers()
{
    return int(registry().size());
}
