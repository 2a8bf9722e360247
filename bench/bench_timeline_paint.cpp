// Painting the timeline pane of the demo project: the whole pane, the two 200-pixel playhead
// strips a playhead change repaints, the timeline view alone and the time ruler. Runs headless
// (offscreen platform). With --play-seconds N it plays the demo on the system clock instead and
// prints how many frames it showed and how many ticks skipped one.
#include "document/QMBuiltInBehaviors.h"
#include "document/QMDemoProject.h"
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "rendering/QMTexturePool.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMTimeLinePane.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Demo {
    Demo()
    {
        qmRegisterBuiltInBehaviors();
        QMTexturePool::setProgressPanel(nullptr);
        QMDocumentServices services;
        services.timeline.texturePoolProvider = &pools;
        document = std::make_unique<QMDocument>(services);
        document->windowControllerDidLoadNib();
        ok = QMDemoProject::build(*document);
        pane = std::make_unique<QMTimeLinePane>(document->timeLineController());
        pane->resize(1100, 400);
        pane->show();
        QApplication::processEvents();
    }

    QMDocumentTexturePools pools;
    std::unique_ptr<QMDocument> document;
    std::unique_ptr<QMTimeLinePane> pane;
    bool ok = false;
};

// Made on first use and gone before the application object, which its widgets need.
std::unique_ptr<Demo> theDemo;

Demo& demo()
{
    if (!theDemo)
        theDemo = std::make_unique<Demo>();
    return *theDemo;
}

void BM_PaintWholePane(benchmark::State& state)
{
    Demo& d = demo();
    if (!d.ok) {
        state.SkipWithError("demo project could not be built");
        return;
    }
    QImage image(d.pane->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        d.pane->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintWholePane)->Unit(benchmark::kMicrosecond);

void BM_PaintPlayheadStrips(benchmark::State& state)
{
    Demo& d = demo();
    if (!d.ok) {
        state.SkipWithError("demo project could not be built");
        return;
    }
    QMTimeLineViewWidget& view = *d.pane->timeLineView();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // Old and new playhead strips, as one playhead step repaints them.
        const int playhead = frame++ % 150;
        const QRegion strips = QRegion(playhead - 101, 0, 200, view.height())
                                   .united(QRegion(playhead - 100, 0, 200, view.height()))
                                   .intersected(view.rect());
        view.render(&image, strips.boundingRect().topLeft(), strips);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintPlayheadStrips)->Unit(benchmark::kMicrosecond);

void BM_PaintTimelineView(benchmark::State& state)
{
    Demo& d = demo();
    QMTimeLineViewWidget& view = *d.pane->timeLineView();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintTimelineView)->Unit(benchmark::kMicrosecond);

void BM_PaintRuler(benchmark::State& state)
{
    Demo& d = demo();
    QMScaleViewWidget& ruler = *d.pane->scaleView();
    QImage image(ruler.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ruler.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintRuler)->Unit(benchmark::kMicrosecond);

// Plays the demo on the system clock for the given seconds with the pane shown, and prints the
// frames shown and the ticks that skipped a frame.
int play(double seconds)
{
    Demo& d = demo();
    if (!d.ok)
        return 1;
    QMTimeLineController& timeline = d.document->timeLineController();
    // A timeline as wide as the run, so playback does not wrap to the start.
    timeline.setPlayhead(0);
    d.pane->startPlayback();
    QElapsedTimer elapsed;
    elapsed.start();
    int changes = 0;
    int last = timeline.playhead();
    while (elapsed.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timeline.playhead() != last) {
            ++changes;
            last = timeline.playhead();
        }
    }
    d.pane->stopPlayback();
    std::printf("played %.1f s at %d fps: %d playhead changes (%.1f per second), %d ticks skipped a frame\n",
        seconds, timeline.framesPerSecond(), changes, changes / seconds,
        timeline.scaleView().missedFrameDuringPlayback());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--play-seconds") == 0) {
            const int status = play(std::atof(argv[i + 1]));
            theDemo.reset();
            return status;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theDemo.reset();
    return 0;
}
