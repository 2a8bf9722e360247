// Buffer objects (OpenGL 1.5) come straight from the dispatch library.
#define GL_GLEXT_PROTOTYPES 1
// Export throughput at 720x576: a timeline whose picture is a playing movie texture, rendered
// off-screen through the engine and the scene view and written to 'mp4v' and 'avc1', in frames per
// second; the writer alone on the same frames; and decoding a movie texture (the video-texture
// reader) in frames per second. `bench_export --write-raw-frames PATH [--frames N]` writes the
// export's captured frames (RGBA, bottom row first) for compare_export_ffmpeg.sh.
#include "document/QMDocumentTexturePools.h"
#include "document/QMMovieExport.h"
#include "media/QMQuickTimeCoder.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMMovieTexture.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMQTMovie4.h"
#include "rendering/QMTexture.h"
#include "show/QMTexturePoolProvider.h"
#include "timeline/QMTimeLineController.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Everything here is measured on one scene that is built on first use: generated frames are
// encoded to a movie in a temporary folder, and a timeline shows that movie through the main view.
// The export benchmark runs the path from timeline to file, while the encoding one feeds the
// writer frames that were captured beforehand. The decoding benchmark steps through the source
// movie, and the read-back one copies a single drawn picture again and again. The benchmarks test
// the scene's ready flag before they use its views or timeline, and skip with an error when no GL
// context could be made.
constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kMovieFrames = 100;
constexpr int kExportFrames = 50;

// Moving content for the source movie: a gradient and a square that crosses the frame.
QMImage sourceFrame(int index)
{
    QMImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.hasAlpha = true;
    // The fields above must be set first, because byteCount() has nothing else to work from. The
    // loop below writes four bytes per pixel, 720 * 576 * 4 = 1658880 in all.
    image.pixels.resize(image.byteCount());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * kWidth + x) * 4;
            // The square's centre moves 7 pixels a frame at mid-height. It starts at x = 0, where
            // only its right half shows, and reaches 693 in frame 99, so the modulo does not wrap
            // within the 100 source frames.
            const bool square = std::abs(x - (index * 7) % kWidth) < 60 && std::abs(y - kHeight / 2) < 60;
            // The divisor leaves room for the shift of 3 per frame: the largest sum is 719 + 99 *
            // 3 = 1016, and 1016 * 255 / 1020 gives 254, which still fits a byte. More source
            // frames would need a larger divisor.
            p[0] = square ? 250 : std::uint8_t((x + index * 3) * 255 / (kWidth + 300));
            p[1] = square ? 250 : std::uint8_t(y * 255 / kHeight);
            // The sine term keeps this channel between 28 and 228, so the cast cannot wrap.
            p[2] = std::uint8_t(128 + 100 * std::sin((x + y + index * 5) * 0.01));
            p[3] = 255;
        }
    }
    return image;
}

// One process-wide scene: the share group, the source movie and a timeline showing it.
struct Scene {
    Scene()
    {
        av_log_set_level(AV_LOG_ERROR);
        services = GLServices::create(GLServices::Backend::EGL);
        // Leaving early keeps ready false and the view and timeline null, and the benchmarks take
        // that as their signal to skip.
        if (!services || !services->makeCurrent())
            return;
        // These capabilities are filled in by hand, not asked of the driver, and before the movie
        // opener and the views are given the globals.
        globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;
        globals.QM_OPENGL_EXTENSIONS.rectangleTextures = 1;
        globals.QM_OPENGL_EXTENSIONS.textureUnits = 8;
        moviePath = dir.filePath(QStringLiteral("source.mov"));
        auto coder = QMQuickTimeCoder::initForFile(moviePath);
        coder->createVideoTrackWithFrameSize(
            kWidth, kHeight, 25, qmFourCharCode("mp4v"), QMQuickTimeCoder::kCodecMaxQuality);
        for (int i = 0; i < kMovieFrames; ++i) {
            QMImage frame = sourceFrame(i);
            coder->addVideoFrameUsingImage(frame);
        }
        // The track is closed before the movie, and the coder is released before the timeline is
        // given the path to read.
        coder->closeVideoTrack();
        coder->closeMovie();
        coder.reset();
        QMMovieTexture::installMovieOpener(globals);

        mainView = std::make_unique<QMOpenGLView>(globals, services.get());
        mainView->setBounds(QSizeF(kWidth, kHeight));
        QMTimeLineServices timelineServices;
        // The timeline services take plain pointers to the pools and the main view, so both must
        // outlive the timeline. The member order below sees to that.
        timelineServices.texturePoolProvider = &pools;
        timelineServices.openGLView = mainView.get();
        timeline = std::make_unique<QMTimeLineController>(timelineServices);
        timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
        auto media = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 23));
        media->setMediaFilenames({ moviePath });
        media->setTrack(0);
        timeline->addAnimation(media);
        // Close enough that the movie fills most of the frame.
        mainView->setCamera(QMCameraType { 0, 0, 3, 0, 0, 0, 45 });
        ready = true;
    }

    QMExportSettings settings(int tag, int first, int count) const
    {
        QMExportSettings s;
        s.size = QSize(kWidth, kHeight);
        s.formatTag = tag;
        s.firstFrame = first;
        // The last frame is inclusive: first 0 and count 50 give 0 to 49.
        s.lastFrame = first + count - 1;
        s.camera = QMExportSettings::Camera::Main;
        return s;
    }

    // Members are destroyed in reverse order: the timeline goes before the view and pools it
    // points to, the view before the globals and GL services, and the temporary folder last. Keep
    // this order when adding members.
    QTemporaryDir dir;
    QString moviePath;
    std::unique_ptr<GLServices> services;
    QMOpenGLGlobals globals;
    QMDocumentTexturePools pools;
    std::unique_ptr<QMOpenGLView> mainView;
    std::unique_ptr<QMTimeLineController> timeline;
    bool ready = false;
};

Scene& scene()
{
    // Callers reach this before their timed loop, so building the scene and encoding the source
    // movie do not count towards a result.
    static Scene s;
    return s;
}

void BM_ExportMovie(benchmark::State& state, int tag)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    const QString path = s.dir.filePath(QStringLiteral("export.mov"));
    std::int64_t frames = 0;
    // Each round exports the same 50 frames to the same path. The rate uses the number of frames
    // the export reports as written, not the number asked for.
    for (auto _ : state) {
        const QMExportResult result
            = qmExportMovie(s.settings(tag, 0, kExportFrames), path, *s.timeline, *s.mainView);
        frames += result.framesWritten;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ExportMovie, mp4v, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportMovie, avc1, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames the export draws, captured once: what encoding alone takes as input.
std::vector<QMImage>& capturedFrames(int count)
{
    // Only the call that fills this list uses its count; later calls get the same frames whatever
    // they ask for. After a capture of 50, a request for 10 still returns 50.
    static std::vector<QMImage> frames;
    if (!frames.empty())
        return frames;
    Scene& s = scene();
    QMOpenGLView view(s.globals, s.services.get());
    view.setBounds(QSizeF(kWidth, kHeight));
    view.setDrawCoordSystem(false);
    GLOffscreenTarget* target = view.offscreenTarget(kWidth, kHeight);
    // Without a target the loop does not run and the list stays empty, so the next call tries
    // again.
    for (int f = 0; f < count && target; ++f) {
        // The playhead moves first, because the timeline works on the main view, whose camera and
        // object arrays are then handed to this separate view for drawing.
        s.timeline->setPlayhead(f);
        view.setCamera(s.mainView->camera());
        view.setOpenGLObjectsArrays(s.mainView->openGLObjectsArrays());
        // The target must be bound before drawing, so that the picture lands where readRGBA
        // fetches it.
        target->bind();
        view.drawRect();
        QMImage frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.hasAlpha = true;
        target->readRGBA(frame.pixels);
        frames.push_back(std::move(frame));
    }
    return frames;
}

void BM_EncodeOnly(benchmark::State& state, const char* codec)
{
    if (!scene().ready) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    // Capturing happens ahead of the loop, so drawing and read-back stay out of the encoding time.
    const std::vector<QMImage>& frames = capturedFrames(kExportFrames);
    const QString path = scene().dir.filePath(QStringLiteral("encode.mov"));
    std::int64_t written = 0;
    for (auto _ : state) {
        // Creating and closing the file are part of the timed work, so their cost is spread over
        // the frames of each round.
        auto coder = QMQuickTimeCoder::initForFile(path);
        // qmFourCharCode is given a reference to a five-character array, but the benchmark
        // argument has decayed to a pointer, so the cast restores the array type. It holds only
        // for four-letter literals such as "mp4v", which take five bytes with the terminator.
        coder->createVideoTrackWithFrameSize(kWidth, kHeight, 25,
            qmFourCharCode(*reinterpret_cast<const char(*)[5]>(codec)), QMQuickTimeCoder::kCodecMaxQuality);
        for (const QMImage& frame : frames)
            coder->addVideoFrameUsingImage(frame);
        coder->closeVideoTrack();
        coder->closeMovie();
        written += std::int64_t(frames.size());
    }
    state.counters["fps"] = benchmark::Counter(double(written), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_EncodeOnly, mp4v, "mp4v")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodeOnly, avc1, "avc1")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovieTextureDecode(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    auto movie = QMQTMovie4::initWithMovieFile(s.moviePath, s.globals);
    int time = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        bool flipped = false;
        benchmark::DoNotOptimize(movie->setMovieImageForTime(time, flipped));
        // One movie frame is 24 time units here. After frame 99 at 2376 the time wraps from 2400
        // to 0, so long runs include a jump back to the start.
        time = (time + 24) % (kMovieFrames * 24);
        ++frames;
    }
    // The timer has already stopped when the loop ends; this drains queued GL work so that it does
    // not run into the next benchmark.
    glFinish();
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieTextureDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading a drawn 720x576 frame back: straight into memory, as the export does, or through a
// pixel-buffer object mapped afterwards, the way that pays where the read-back runs on a GPU.
void BM_ReadBack(benchmark::State& state, bool throughBuffer)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    QMOpenGLView view(s.globals, s.services.get());
    view.setBounds(QSizeF(kWidth, kHeight));
    GLOffscreenTarget* target = view.offscreenTarget(kWidth, kHeight);
    s.timeline->setPlayhead(3);
    view.setCamera(s.mainView->camera());
    view.setOpenGLObjectsArrays(s.mainView->openGLObjectsArrays());
    target->bind();
    view.drawRect();
    // The picture is drawn once, and waiting for it here keeps the drawing out of the first timed
    // read.
    glFinish();
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    GLuint buffer = 0;
    if (throughBuffer) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        // The storage is allocated once and reused by every round, so the loop measures copying
        // and mapping, not allocation.
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(pixels.size()), nullptr, GL_STREAM_READ);
    }
    for (auto _ : state) {
        if (throughBuffer) {
            // With a pack buffer bound, the last argument is an offset into that buffer, so
            // nullptr means its first byte.
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Mapping for reading waits until the transfer is complete, so the round covers the
            // whole read-back. The copy afterwards leaves the data in ordinary memory, as the
            // other branch does.
            const void* mapped
                = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(pixels.size()), GL_MAP_READ_BIT);
            if (mapped)
                std::memcpy(pixels.data(), mapped, pixels.size());
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        } else {
            target->readRGBA(pixels);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    if (buffer) {
        // A pack buffer left bound would make later reads into memory treat their pointer as an
        // offset.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    }
    target->unbind();
}
BENCHMARK_CAPTURE(BM_ReadBack, into_memory, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadBack, pixel_buffer, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool writeRawFrames(const char* path, int count)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    for (const QMImage& frame : capturedFrames(count))
        std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), out);
    // Closing flushes what stdio still holds, so its result decides the return value.
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-raw-frames") == 0 && i + 1 < argc) {
            int count = kExportFrames;
            // The whole command line is searched, so --frames may stand before or after the path
            // option. The last one with a value wins, and text that is not a number gives 0.
            for (int j = 1; j + 1 < argc; ++j)
                if (std::strcmp(argv[j], "--frames") == 0)
                    count = std::atoi(argv[j + 1]);
            return writeRawFrames(argv[i + 1], count) ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
