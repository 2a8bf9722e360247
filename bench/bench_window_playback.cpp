// Playback in the document window: the demo project plays in a window whose 3-D view is
// 720 × 576 for a while (QM_PLAYBACK_SECONDS, 30 by default), and the frames drawn per second
// and the frames the timer had to skip are reported. Needs a display (run under xvfb-run).
#include "app/QMApplication.h"
#include "document/QMDemoProject.h"
#include "document/QMDocument.h"
#include "timeline/QMTimeLineController.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/window/QMDocumentWindow.h"

#include <QElapsedTimer>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QMApplication* application = nullptr;
QString demoPath;

void BM_WindowPlayback(benchmark::State& state)
{
    const double seconds = qEnvironmentVariableIsSet("QM_PLAYBACK_SECONDS")
        ? qEnvironmentVariable("QM_PLAYBACK_SECONDS").toDouble()
        : 30.0;
    for (auto _ : state) {
        QMDocumentWindow* window = application->openFile(demoPath);
        if (!window) {
            state.SkipWithError("the demo project did not open");
            return;
        }
        QMOpenGLViewWidget* view = window->openGLViewWidget();
        // The window grows until its view is 720 × 576; the split gives the scene the height.
        for (int i = 0; i < 6 && view->size() != QSize(720, 576); ++i) {
            QApplication::processEvents();
            const QSize missing = QSize(720, 576) - view->size();
            window->resize(window->size() + missing);
            QApplication::processEvents();
            const QList<int> sizes = window->splitView()->sizes();
            if (view->height() != 576 && sizes.size() == 2)
                window->splitView()->setSizes(
                    { sizes[0] + 576 - view->height(), sizes[1] - (576 - view->height()) });
            QApplication::processEvents();
        }
        state.counters["view_width"] = view->width();
        state.counters["view_height"] = view->height();
        QMTimeLineController& timeline = *window->timeLineController();
        // Loops from the last frame back to the first while playing.
        const qint64 drawnBefore = view->framesDrawn();
        const int missedBefore = timeline.scaleView().missedFrameDuringPlayback();
        QElapsedTimer clock;
        clock.start();
        window->play();
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        window->play();
        const double elapsed = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        state.counters["fps"] = double(view->framesDrawn() - drawnBefore) / elapsed;
        state.counters["missed_frames"] = timeline.scaleView().missedFrameDuringPlayback() - missedBefore;
        state.counters["seconds"] = elapsed;
        window->close();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowPlayback)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QMApplication::prepare();
    QMApplication app(argc, argv);
    application = &app;
    // The start-up alerts (this machine's limits) are acknowledged as a user would.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismiss.start(200);
    if (!app.finishLaunching())
        return 1;
    QTemporaryDir dir;
    {
        // The demo as a file, opened the way a user opens it.
        QMSessionDocument::Options options;
        std::unique_ptr<QMSessionDocument> document = app.session().newDocument(options);
        if (!QMDemoProject::build(document->document()))
            return 1;
        demoPath = dir.filePath(QStringLiteral("demo.quillmere"));
        if (!document->document().writeToFile(demoPath, QMDocument::documentTypeName))
            return 1;
    }
    dismiss.stop();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
