// Movie throughput at 720x576: frames per second read by the movie reader and written by the movie
// writer (mp4v, avc1). `bench_movie --write-raw-frames PATH [--frames N]` writes the same captured
// frames (RGBA, bottom row first) for compare_ffmpeg_encode.sh.
#include "media/QMQTMovie.h"
#include "media/QMQuickTimeCoder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kFramesPerMovie = 50;

// A rendered-looking frame: smooth gradient background and a few moving, bordered squares.
QMImage syntheticFrame(int index)
{
    QMImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.hasAlpha = true;
    image.pixels.resize(image.byteCount());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
            // The extra 150 leaves room for the shift: at x 719 in frame 49 this is 866 * 255 /
            // 870 = 253, so red does not wrap within the byte. Green peaks at 254 and blue swings
            // between 28 and 228.
            p[0] = static_cast<std::uint8_t>((x + index * 3) * 255 / (kWidth + 150));
            p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y + index * 5) * 0.01));
            p[3] = 255;
        }
    }
    for (int s = 0; s < 6; ++s) {
        // Squares grow from 60 to 135 pixels, and each moves at its own speed. Taking the
        // remainder by frame size minus square size keeps the whole square inside the frame, so
        // the pixel writes below stay within the buffer: square 2 in frame 10 has size 90, left
        // (194 + 60) % 630 = 254 and top (142 + 50) % 486 = 192.
        const int size = 60 + s * 15;
        const int left = (s * 97 + index * (4 + s)) % (kWidth - size);
        const int top = (s * 71 + index * (3 + s)) % (kHeight - size);
        for (int y = top; y < top + size; ++y) {
            for (int x = left; x < left + size; ++x) {
                const bool border
                    = x < left + 4 || x >= left + size - 4 || y < top + 4 || y >= top + size - 4;
                std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                p[0] = border ? 250 : static_cast<std::uint8_t>(40 * s);
                p[1] = border ? 250 : static_cast<std::uint8_t>(200 - 30 * s);
                p[2] = border ? 240 : static_cast<std::uint8_t>((x * 7 + y * 3) & 0xff);
            }
        }
    }
    return image;
}

const std::vector<QMImage>& frames()
{
    // Made once and shared by the write benchmark, the source movies of the read benchmarks and
    // the raw export. 50 frames of 720 * 576 * 4 bytes take about 83 MB until exit.
    static const std::vector<QMImage> all = [] {
        std::vector<QMImage> made;
        for (int i = 0; i < kFramesPerMovie; ++i)
            made.push_back(syntheticFrame(i));
        return made;
    }();
    return all;
}

std::uint32_t codecType(const char* code)
{
    // The first character goes into the highest byte, so mp4v becomes 0x6D703476. The step through
    // uint8_t stops a negative char from spreading its sign bits over the other bytes. The text
    // needs at least four characters.
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16)
        | (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

QString benchFile(const char* name)
{
    return QDir::temp().filePath(QString("qm_bench_movie_%1.mov").arg(name));
}

bool writeMovie(const QString& path, std::uint32_t codec)
{
    auto coder = QMQuickTimeCoder::initForFile(path);
    if (!coder
        || coder->createVideoTrackWithFrameSize(
               kWidth, kHeight, 25, codec, QMQuickTimeCoder::kCodecMaxQuality)
            != 0)
        return false;
    for (const QMImage& frame : frames())
        coder->addVideoFrameUsingImage(frame);
    // The track is closed after the last frame and before the movie; closeMovie then has to return
    // 0 for the file to count as written.
    coder->closeVideoTrack();
    return coder->closeMovie() == 0;
}

void BM_WriteMovie(benchmark::State& state, const char* codec)
{
    av_log_set_level(AV_LOG_ERROR);
    const std::uint32_t type = codecType(codec);
    // Makes the frames before timing starts; otherwise the first iteration would also pay for
    // drawing them.
    frames();
    for (auto _ : state) {
        if (!writeMovie(benchFile("write"), type)) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    // kIsRate divides the total by the elapsed time: 4 iterations of 50 frames in 2 seconds show
    // as 100 fps.
    state.counters["fps"]
        = benchmark::Counter(double(state.iterations()) * kFramesPerMovie, benchmark::Counter::kIsRate);
}

void BM_ReadMovie(benchmark::State& state, const char* codec)
{
    av_log_set_level(AV_LOG_ERROR);
    const QString file = benchFile(codec);
    if (!writeMovie(file, codecType(codec))) {
        state.SkipWithError("writing the source movie failed");
        return;
    }
    // Opened once, outside the timed loop, so the figure covers fetching frames and not opening
    // the file.
    QMQTMovie movie(file);
    std::int64_t read = 0;
    for (auto _ : state) {
        // In order, as playback asks; each pass ends with a seek back to the start.
        for (int i = 0; i < kFramesPerMovie; ++i)
            benchmark::DoNotOptimize(movie.movieImageForTime(i * 24).pixels.data());
        read += kFramesPerMovie;
    }
    state.counters["fps"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}

void BM_ReadMovieRandomAccess(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    const QString file = benchFile("mp4v");
    if (!writeMovie(file, qmFourCharCode("mp4v"))) {
        state.SkipWithError("writing the source movie failed");
        return;
    }
    QMQTMovie movie(file);
    std::int64_t read = 0;
    unsigned step = 0;
    for (auto _ : state) {
        // A fixed scattered walk, the same in each run: from 0 it visits frames 11, 48, 27, 20 and
        // 1. The frame number is multiplied by 24 as in the ordered read, so both benchmarks ask
        // for times on the same grid.
        step = (step * 17 + 11) % kFramesPerMovie;
        benchmark::DoNotOptimize(movie.movieImageForTime(static_cast<std::int32_t>(step) * 24).pixels.data());
        ++read;
    }
    state.counters["fps"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_WriteMovie, mp4v, "mp4v")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteMovie, avc1, "avc1")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadMovie, mp4v, "mp4v")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadMovie, avc1, "avc1")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMovieRandomAccess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the frames back to back with no header, starting over after frame 49: a count of 120
// gives the 50 frames twice and then the first 20. The result serves as the exit code.
int writeRawFrames(const char* path, int count)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    for (int i = 0; i < count; ++i) {
        const QMImage& frame = frames()[static_cast<std::size_t>(i % kFramesPerMovie)];
        std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before Google Benchmark sees the arguments, so a raw export runs no benchmark. The
    // --frames option is recognised only straight after the path.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-raw-frames") == 0 && i + 1 < argc) {
            int count = kFramesPerMovie;
            if (i + 3 < argc && std::strcmp(argv[i + 2], "--frames") == 0)
                count = std::atoi(argv[i + 3]);
            return writeRawFrames(argv[i + 1], count);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filtered run may not have made all three files; removing an absent one just returns false.
    QFile::remove(benchFile("write"));
    QFile::remove(benchFile("mp4v"));
    QFile::remove(benchFile("avc1"));
    return 0;
}
