// Scene drawing throughput on the headless share group: 200 photos of photo size 512 (512 x 384
// textures) drawn into a 720 x 576 and a 1920 x 1080 frame, and the cost of uploading the same scene's
// textures. Run once as it is and once with LP_NUM_THREADS=2 to compare llvmpipe's thread counts.
#include "animation/QMOpenGLObject.h"
#include "rendering/GLDisplayServices.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTexture.h"

#include <GL/gl.h>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPhotos = 200;

// Ownership runs through raw pointers: list points at the objects held in objects, each object at
// the view, and the view at services and at list itself. A Scene must therefore stay at one
// address once set up. Members are destroyed in reverse order, so the objects go before the view
// and the view before services.
struct Scene {
    std::unique_ptr<GLServices> services;
    QMOpenGLGlobals globals;
    std::unique_ptr<QMOpenGLView> view;
    std::vector<std::shared_ptr<QMTexture>> textures;
    std::vector<std::unique_ptr<QMOpenGLObject>> objects;
    QMOpenGLObjectList list;

    bool setUp()
    {
        services = GLServices::create(GLServices::Backend::EGL);
        // The context has to be current before the feature check and everything after it, since
        // OpenGL calls act on the current context.
        if (!services || !services->makeCurrent())
            return false;
        GLDisplayServices platform(*services);
        checkOpenGLFeatures(globals, platform);
        view = std::make_unique<QMOpenGLView>(globals, services.get());
        view->setDrawCoordSystem(false);

        // The fixed seed gives the same layout in each run, which the picture checksum depends on.
        // The distribution's exact values are up to the standard library, so compare checksums
        // only between builds that use the same one.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-6.0f, 6.0f);
        QMTextureOptions options;
        options.rectangleTextures = globals.QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        for (int i = 0; i < kPhotos; ++i) {
            QMImage image;
            image.width = 1600;
            image.height = 1200;
            // Photo i is filled with the byte 40 + i, from 40 to 239, so the value fits and no two
            // photos share a shade.
            image.pixels.assign(image.byteCount(), uint8_t(40 + i % 200));
            auto texture = std::make_shared<QMTexture>(options);
            if (!texture->buildOpenGLTextureForImage(image, 512))
                return false;
            auto object = std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 512.0f, view.get());
            object->setOriginalTexture(texture, nullptr);
            object->resetOpenGLObjectToTimeZero();
            // Braced initializers are evaluated left to right, so the three draws reach x, y and z
            // in a fixed order.
            const float position[3] = { spread(random), spread(random) * 0.7f, spread(random) };
            object->setPosition(position);
            object->updatePositionFaceUp();
            // The raw pointer stays valid after the move below, because moving a unique_ptr leaves
            // the object where it is.
            list.push_back(object.get());
            textures.push_back(std::move(texture));
            objects.push_back(std::move(object));
        }
        view->setOpenGLObjectsArrays({ &list });
        return true;
    }
};

// Both benchmarks share one scene. Setup runs on the first call only, and a failure is remembered,
// so later calls also get nullptr.
Scene* scene()
{
    static Scene s;
    static const bool ready = s.setUp();
    return ready ? &s : nullptr;
}

void BM_DrawFrame200Photos(benchmark::State& state)
{
    Scene* scenePtr = scene();
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    GLOffscreenTarget* target = scenePtr ? scenePtr->view->offscreenTarget(width, height) : nullptr;
    if (!target) {
        state.SkipWithError("no headless share group or off-screen target");
        return;
    }
    Scene& s = *scenePtr;
    target->bind();
    s.view->setBounds(QSizeF(width, height));
    s.view->drawRect(); // textures made on first binding, outside the timing
    glFinish();
    for (auto _ : state) {
        s.view->drawRect();
        // Without this wait the time could cover only the queuing of commands.
        glFinish();
    }
    // A checksum of the picture, to compare builds: changes to how frames are drawn must leave
    // it as it is.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // Read while the target is still bound. Four bytes per pixel keep each row a multiple of the
    // default pack alignment of 4, so rows have no padding.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint32_t hash = 2166136261u; // FNV-1a
    for (uint8_t byte : pixels)
        hash = (hash ^ byte) * 16777619u;
    target->unbind();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["picture_fnv1a"] = double(hash);
    std::fprintf(stderr, "picture %dx%d FNV-1a %08x\n", width, height, unsigned(hash));
}
BENCHMARK(BM_DrawFrame200Photos)
    ->Args({ 720, 576 })
    ->Args({ 1920, 1080 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UploadTextures200Photos(benchmark::State& state)
{
    Scene* scenePtr = scene();
    if (!scenePtr) {
        state.SkipWithError("no headless share group");
        return;
    }
    Scene& s = *scenePtr;
    for (auto _ : state) {
        for (const auto& texture : s.textures) {
            texture->unbindTexture();
            texture->createOpenGLTexture(s.globals);
        }
        // One wait per pass over the scene: 10 iterations in 2 seconds count as 2,000 textures, or
        // 1,000 per second.
        glFinish();
    }
    state.counters["textures_per_s"]
        = benchmark::Counter(double(state.iterations()) * kPhotos, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UploadTextures200Photos)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
