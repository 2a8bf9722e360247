// A new piece of music on the soundtrack: its outline and its beats found from one decoding pass
// against the two passes of finding each on its own, side by side, on a generated minute of
// stereo FLAC (QM_MUSIC_SECONDS to change it). Each run starts with an empty cache folder.
#include "media/QMBeats.h"
#include "media/QMWaveform.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Music {
    QTemporaryDir dir;
    QString file;
    bool made = false;
};

Music& music()
{
    static Music* m = [] {
        auto* made = new Music;
        const char* seconds = std::getenv("QM_MUSIC_SECONDS");
        made->file = made->dir.filePath(QStringLiteral("music.flac"));
        // Clicks twice a second over a tone, so the beat tracker has something to follow.
        const QString source = QStringLiteral("aevalsrc=0.3*sin(2*PI*220*t)+0.6*lt(mod(t\\,0.5)\\,0.01)|"
                                              "0.3*sin(2*PI*330*t)+0.6*lt(mod(t\\,0.5)\\,0.01):s=44100:d=%1")
                                   .arg(QString::fromLatin1(seconds ? seconds : "60"));
        const int code = QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source, made->file });
        made->made = code == 0;
        return made;
    }();
    return *m;
}

template <class Find> void run(benchmark::State& state, Find find)
{
    Music& m = music();
    if (!m.made) {
        state.SkipWithError("ffmpeg could not make the music");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(m.dir.filePath(QStringLiteral("cache"))).removeRecursively();
        state.ResumeTiming();
        const bool found = find(QMWaveformCache(m.dir.filePath(QStringLiteral("cache"))), m.file);
        if (!found) {
            state.SkipWithError("no outline or no beats");
            return;
        }
    }
}

void BM_NewMusicOneDecoding(benchmark::State& state)
{
    run(state, [](const QMWaveformCache& cache, const QString& file) {
        const QMOutlineAndBeats found = qmLoadOutlineAndBeats(cache, file);
        return found.waveform && found.beats;
    });
}
BENCHMARK(BM_NewMusicOneDecoding)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NewMusicTwoDecodings(benchmark::State& state)
{
    run(state, [](const QMWaveformCache& cache, const QString& file) {
        const bool outline = cache.compute(file).has_value();
        return outline && QMBeatCache(cache.folder()).compute(file).has_value();
    });
}
BENCHMARK(BM_NewMusicTwoDecodings)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
