// The module's entry: registers the composition behavior and the class operations by name, and
// hands the textures their compositor.
#include "animation/QMBehaviorRegistry.h"
#include "bundles/composition/QMBehaviorComposition.h"
#include "bundles/composition/QMQCRenderer.h"
#include "bundles/composition/QMQuartzComposer.h"
#include "rendering/QMCompositionClasses.h"
#include "rendering/QMTexture.h"

#include <memory>

namespace {

// Stateless adapter: each override forwards to a static function of the composer class, so every
// instance acts on the same list of composers.
class ComposerClass final : public QMCompositionClass {
public:
    void deallocAll() override { QMQuartzComposer::deallocAllComposers(); }
    bool coreImageAccelerated() override { return QMQuartzComposer::coreImageAccelerated(); }
};

// Overrides only the release of renderers; a question about acceleration gets the base class's
// answer here.
class RendererClass final : public QMCompositionClass {
public:
    void deallocAll() override { QMQCRenderer::deallocAllRenderers(); }
};

class Compositor final : public QMTextureCompositor {
public:
    // Gives back the texture name that holds the composed picture, or 0 when no composer can be
    // had for the size, for example when a side is under 16 pixels. The name still belongs to the
    // composer and must not be deleted by the caller.
    unsigned renderTexture(const QMTexture& texture, const QMTextureDateType& data) override
    {
        QMQuartzComposer* composer = QMQuartzComposer::sharedComposerForSize(
            QSizeF(texture.textureWidth(), texture.textureHeight()));
        if (!composer)
            return 0;
        // A bitmap shorter than the picture (or none, as for frames a movie reader hands out as
        // textures) is not read.
        const std::vector<std::uint8_t>& bitmap = texture.bitmap();
        // Rows are counted without padding: 640 x 480 with alpha needs 1,228,800 bytes, without
        // alpha 921,600. The casts come before the multiplication so that it is not done in int.
        const size_t bytes = size_t(texture.textureWidth()) * size_t(texture.textureHeight())
            * (texture.hasAlpha() ? 4u : 3u);
        // A null bitmap makes the composer take the texture name as its input instead.
        composer->renderTexture(texture.textureName(), bitmap.size() >= bytes ? bitmap.data() : nullptr,
            texture.hasAlpha(), data.quartzRenderers, data.quartzAttributes, data.quartzTime,
            QMMaxQuartzRenderers);
        return composer->textureName();
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool qmQuartzCodeLoad()
{
    // Static because its address is handed to QMTexture below and must stay valid after this
    // function returns.
    static Compositor compositor;
    // The initializer runs on the first call alone; later calls return the stored true and
    // register nothing again.
    static const bool registered = [] {
        QMBehaviorRegistry().registerClass(QStringLiteral("QMBehaviorComposition"),
            [] { return std::unique_ptr<QMBehavior>(std::make_unique<QMBehaviorComposition>()); });
        QMCompositionClassRegistry().registerClass(QStringLiteral("QMQuartzComposer"),
            [] { return std::unique_ptr<QMCompositionClass>(std::make_unique<ComposerClass>()); });
        QMCompositionClassRegistry().registerClass(QStringLiteral("QMQCRenderer"),
            [] { return std::unique_ptr<QMCompositionClass>(std::make_unique<RendererClass>()); });
        QMTexture::setCompositor(&compositor);
        return true;
    }();
    return registered;
}
