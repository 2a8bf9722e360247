// The live soundtrack against the playhead: the demo project plays for QM_SYNC_SECONDS (30 by
// default) with a tone as its music, and every 100 ms the show's second the playhead is at is
// compared with the second the audio device reports as heard. The first QM_SYNC_WARMUP seconds
// (3 by default) are the sound server's start-up (PulseAudio's null sink takes a new stream in
// after up to 2 s) and are reported apart; after them: the largest and mean difference, the same
// against the frame on screen, and resyncs. The 100 ms after each restart of the run
// (the show's end loops to its start) are left out: the sound follows within one look.
// Needs an audio output (for example PulseAudio with a null sink); without one it says so.
// QM_SYNC_LOG=path writes every sample as "elapsed playhead heard frame" lines.
#include "document/QMDemoProject.h"
#include "document/QMSession.h"
#include "foundation/AlertPresenter.h"
#include "foundation/SystemClock.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMSoundtrackPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

class SilentAlerts : public AlertPresenter {
public:
    int runAlert(const Alert&) override { return 0; }
};

void BM_SoundtrackFollowsPlayhead(benchmark::State& state)
{
    const double seconds = qEnvironmentVariableIsSet("QM_SYNC_SECONDS")
        ? qEnvironmentVariable("QM_SYNC_SECONDS").toDouble()
        : 30.0;
    const double warmup = qEnvironmentVariableIsSet("QM_SYNC_WARMUP")
        ? qEnvironmentVariable("QM_SYNC_WARMUP").toDouble()
        : 3.0;
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.flac"));
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration="
        + std::to_string(int(seconds + warmup) + 10) + " -ac 2 '" + tone.toStdString() + "'";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("the ffmpeg command makes the tone");
        return;
    }
    SilentAlerts alerts;
    QMSession session(alerts);
    std::unique_ptr<QMSessionDocument> made = session.newDocument();
    QMDocument& document = made->document();
    if (!QMDemoProject::build(document)) {
        state.SkipWithError("no demo project");
        return;
    }
    QMTimeLineController& timeline = document.timeLineController();
    SystemClock clock;
    if (!timeline.services().clock)
        timeline.setClock(&clock);
    QMSoundtrack soundtrack;
    soundtrack.files = { tone };
    soundtrack.loop = true;

    for (auto _ : state) {
        QMSoundtrackPlayer player(timeline);
        if (!player.hasOutput()) {
            state.SkipWithError("no audio output device");
            return;
        }
        player.setSoundtrack(soundtrack);
        timeline.setPlayhead(0);
        QFile logFile(qEnvironmentVariable("QM_SYNC_LOG"));
        const bool logging = !logFile.fileName().isEmpty() && logFile.open(QIODevice::WriteOnly);
        QTextStream log(&logFile);
        double largest = 0, sum = 0, largestFrame = 0, largestWarmup = 0;
        double runStart = timeline.timeAtPlayStart(), runChangedAt = 0;
        int samples = 0, restarts = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        timeline.play();
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const double heard = player.heardSecond();
            const double now = elapsed.nsecsElapsed() / 1e9;
            const double playhead = player.playheadSecond();
            const int frame = timeline.playhead();
            if (logging)
                log << now << ' ' << playhead << ' ' << heard << ' ' << frame << ' ' << player.resyncCount()
                    << '\n';
            if (timeline.timeAtPlayStart() != runStart) {
                runStart = timeline.timeAtPlayStart();
                runChangedAt = now;
                ++restarts;
            }
            if (heard < 0 || (restarts > 0 && now - runChangedAt < 0.1))
                return;
            const double drift = std::abs(heard - playhead);
            if (now < warmup) {
                largestWarmup = std::max(largestWarmup, drift);
                return;
            }
            // The frame on screen stands for the time from its start to the next one's.
            const double frameDrift = std::abs(heard - (frame + 0.5) / timeline.framesPerSecond());
            largest = std::max(largest, drift);
            largestFrame = std::max(largestFrame, frameDrift);
            sum += drift;
            ++samples;
        });
        sampler.start(qEnvironmentVariableIsSet("QM_SYNC_LOG") ? 10 : 100);
        QEventLoop loop;
        QTimer::singleShot(int((warmup + seconds) * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        sampler.stop();
        timeline.play();
        state.counters["max_drift_ms"] = largest * 1000;
        state.counters["mean_drift_ms"] = samples ? sum / samples * 1000 : 0;
        state.counters["max_vs_frame_ms"] = largestFrame * 1000;
        state.counters["samples"] = samples;
        state.counters["resyncs"] = player.resyncCount();
        state.counters["warmup_max_drift_ms"] = largestWarmup * 1000;
        state.counters["restarts"] = restarts;
        state.counters["seconds"] = seconds;
    }
}
BENCHMARK(BM_SoundtrackFollowsPlayhead)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
