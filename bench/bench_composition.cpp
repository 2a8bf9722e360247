// The cost of compositions over one picture of photo size 512 (a 512 x 384 texture) on the
// headless share group: a typical filter, a heavier one, a generator, and two in different
// layers; pictures passed through memory (llvmpipe's mode) and as textures. Each iteration
// waits for the drawing to finish, so the time is the whole cost of one object in one frame.
#include "bundles/composition/QMCompositionKeys.h"
#include "bundles/composition/QMQuartzComposer.h"
#include "document/QMCompositionModule.h"
#include "document/QMSession.h"
#include "foundation/Dictionary.h"
#include "foundation/StderrAlertPresenter.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"

#include <GL/gl.h>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;

struct Picture {
    GLuint texture = 0;
    std::vector<uint8_t> bitmap;

    Picture()
    {
        bitmap.resize(size_t(kWidth) * kHeight * 3);
        for (size_t i = 0; i < bitmap.size(); ++i)
            bitmap[i] = uint8_t((i * 7) % 251);
        const GLenum target = qmOpenGLGlobals().QM_TEXTURE_TARGET;
        glGenTextures(1, &texture);
        glBindTexture(target, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(target, 0, GL_RGB8, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, bitmap.data());
        glBindTexture(target, 0);
    }
};

void runCompositions(
    benchmark::State& state, const std::vector<QString>& titles, const std::vector<int>& layers)
{
    // Left for the process, as the share group and the module are.
    static StderrAlertPresenter* alerts = new StderrAlertPresenter(stderr);
    static QMSession* session = new QMSession(*alerts);
    if (!session->setUpGraphics() || !QMCompositionModule::isLoaded()) {
        state.SkipWithError("no headless OpenGL with compositions");
        return;
    }
    QMQuartzComposer::setCoreImageAccelerated(state.range(0) != 0);
    static Picture picture;
    std::vector<QString> paths;
    std::vector<Dictionary> attributes;
    for (size_t i = 0; i < titles.size(); ++i) {
        paths.push_back(QMQuartzComposer::compositionsFolder() + "/" + titles[i] + ".qtz");
        attributes.push_back(
            { { QMCompositionKeys::renderingLayerKey,
                  Dictionary { { QMCompositionKeys::dataKey, QString::number(layers[i]) } } },
                { QMCompositionKeys::durationInSecKey, 4.0 } });
    }
    std::array<const QString*, 30> p {};
    std::array<const Dictionary*, 30> a {};
    std::array<double, 30> t {};
    for (size_t i = 0; i < paths.size(); ++i) {
        p[i] = &paths[i];
        a[i] = &attributes[i];
    }
    QMQuartzComposer* composer = QMQuartzComposer::sharedComposerForSize(QSizeF(kWidth, kHeight));
    double progress = 0;
    for (auto _ : state) {
        progress = progress >= 1 ? 0 : progress + 0.01;
        for (size_t i = 0; i < paths.size(); ++i)
            t[i] = progress;
        composer->renderTexture(
            picture.texture, picture.bitmap.data(), false, p.data(), a.data(), t.data(), 30);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Sepia(benchmark::State& state)
{
    runCompositions(state, { "Sepia" }, { 1 });
}
void BM_Blur(benchmark::State& state)
{
    runCompositions(state, { "Blur" }, { 1 });
}
void BM_Snow(benchmark::State& state)
{
    runCompositions(state, { "Snow" }, { 1 });
}
void BM_OldFilmAndSparklesInTwoLayers(benchmark::State& state)
{
    runCompositions(state, { "Old Film", "Sparkles" }, { 0, 2 });
}

} // namespace

// Argument 0: pictures through memory; 1: as textures.
BENCHMARK(BM_Sepia)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Snow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OldFilmAndSparklesInTwoLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("QUILLMERE_RESOURCES"))
        qputenv("QUILLMERE_RESOURCES", QByteArray(QM_BENCH_SOURCE_DIR "/resources"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
