// Loading a folder of camera-sized JPEGs into a texture pool at photo size 512, side by side with
// vipsthumbnail making 512-pixel thumbnails of the same files with every core busy.
// The photos: $QM_BENCH_PHOTOS, else /usr/share/backgrounds (lomiri-wallpapers-16.04); those of at
// least 3000 pixels on the long side are linked into a temporary folder until there are 200.
// $QM_BENCH_KIND (jpg, png, tif, webp) picks the kind of file, $QM_BENCH_PHOTO_SIZE the photo size.
#include "media/QMImageDecoder.h"
#include "rendering/QMTexturePool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <thread>

namespace {

// Compares the rate at which a texture pool loads a set of photos with the rate of vipsthumbnail
// started through the shell on the same files. The set is built once, on first use, as a folder of
// symbolic links that repeat the originals found, and all the benchmarks share it together with
// the photo size. Each benchmark checks the set first, then divides the photos handled by
// wall-clock time. A separate command-line mode skips the benchmark library and reports on a
// single load.
constexpr int kFiles = 200;
// Read once at program start and used for the pool and both vipsthumbnail commands, so the two
// sides always make the same size. A value that is not a number becomes 0.
const int kPhotoSize = qEnvironmentVariableIsSet("QM_BENCH_PHOTO_SIZE")
    ? qEnvironmentVariableIntValue("QM_BENCH_PHOTO_SIZE")
    : 512;

QString kind()
{
    return qEnvironmentVariableIsSet("QM_BENCH_KIND") ? qEnvironmentVariable("QM_BENCH_KIND")
                                                      : QStringLiteral("jpg");
}

QStringList patterns()
{
    const QString k = kind();
    if (k == QLatin1String("jpg"))
        return { "*.jpg", "*.JPG", "*.jpeg" };
    // Other kinds get their lower-case and upper-case endings, so png gives *.png and *.PNG. A
    // longer spelling such as .tiff is not matched by tif.
    return { QStringLiteral("*.") + k, QStringLiteral("*.") + k.toUpper() };
}

struct PhotoSet {
    QTemporaryDir folder;
    QTemporaryDir output;
    QStringList files;
};

PhotoSet& photos()
{
    static PhotoSet* set = [] {
        auto* created = new PhotoSet;
        const QString sourceFolder = qEnvironmentVariableIsSet("QM_BENCH_PHOTOS")
            ? qEnvironmentVariable("QM_BENCH_PHOTOS")
            : QStringLiteral("/usr/share/backgrounds");
        QStringList originals;
        for (const QFileInfo& info : QDir(sourceFolder).entryInfoList(patterns(), QDir::Files, QDir::Name)) {
            const std::optional<QSize> size = QMImageDecoder::pixelSizeOfFile(info.absoluteFilePath());
            // The longer side decides, so a portrait photo of 2000x3000 counts. Files whose size
            // cannot be read are passed over.
            if (size && std::max(size->width(), size->height()) >= 3000)
                originals << info.absoluteFilePath();
        }
        // Originals are reused in turn: with 16 of them, photo016 links to the first one again.
        // With none, the loop does not run and the file list stays empty.
        for (int i = 0; !originals.isEmpty() && i < kFiles; ++i) {
            // Three digits with leading zeros give photo000 to photo199, so name order is number
            // order. The ending is the chosen kind even for a .jpeg original, because the shell
            // commands below look for photo*.jpg.
            const QString link = created->folder.filePath(
                QStringLiteral("photo%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(kind()));
            QFile::link(originals[i % originals.size()], link);
            created->files << link;
        }
        // This goes to stderr so that stdout carries only the results.
        std::fprintf(stderr, "%d originals of 3000 px or more from %s, %d files\n", int(originals.size()),
            sourceFolder.toUtf8().constData(), int(created->files.size()));
        return created;
    }();
    return *set;
}

bool havePhotos(benchmark::State& state)
{
    // The list holds either 200 entries or none, so this really asks whether a large enough
    // original was found. The first call also builds the set, outside the timed loop.
    if (photos().files.size() == kFiles)
        return true;
    state.SkipWithError(
        "no camera-sized JPEGs found (install lomiri-wallpapers-16.04 or set QM_BENCH_PHOTOS)");
    return false;
}

void BM_PoolLoad(benchmark::State& state)
{
    if (!havePhotos(state))
        return;
    for (auto _ : state) {
        // A fresh pool per round is also destroyed within the round, so freeing the photos is part
        // of the measured time.
        QMTexturePool pool;
        // Private, so every round decodes again instead of finding the cache.
        const bool loaded = pool.loadFilenames({ photos().folder.path() }, kPhotoSize, false, false, 0, true);
        if (!loaded || pool.count() != kFiles) {
            state.SkipWithError("pool did not load every photo");
            return;
        }
        benchmark::DoNotOptimize(pool.objectAtIndex(kFiles - 1)->bitmap().data());
    }
    state.counters["photos/s"]
        = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// xargs runs one vipsthumbnail per core, each over its share of the files.
void BM_VipsthumbnailAllCores(benchmark::State& state)
{
    if (!havePhotos(state))
        return;
    // hardware_concurrency() may return 0 when the number is unknown; at least 1 keeps the
    // division below valid.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Rounded up so that xargs needs no more runs than there are cores. With 16 cores it is (200 +
    // 15) / 16 = 13 files each: 15 runs take 195 files and the last takes 5.
    const int perProcess = (kFiles + int(cores) - 1) / int(cores);
    // Each arg() fills the lowest numbered marker left, so the calls follow the numbers and not
    // the places in the text; %6 comes first but is filled last. The plain %s is left for
    // vipsthumbnail, which puts the input's base name there. The .v format is uncompressed, so no
    // time goes into compressing the output.
    const QString command
        = QStringLiteral("cd '%1' && ls photo*.%6 | xargs -P %2 -n %3 vipsthumbnail -s %4 -o '%5/%s.v'")
              .arg(photos().folder.path())
              .arg(cores)
              .arg(perProcess)
              .arg(kPhotoSize)
              .arg(photos().output.path())
              .arg(kind());
    for (auto _ : state) {
        // The shell returns the status of xargs, the last command in the pipe, and xargs reports
        // failure if one of its runs failed.
        if (std::system(command.toUtf8().constData()) != 0) {
            state.SkipWithError("vipsthumbnail failed (is libvips-tools installed?)");
            return;
        }
    }
    state.counters["photos/s"]
        = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One vipsthumbnail over all files, left to its own threading.
void BM_VipsthumbnailOneProcess(benchmark::State& state)
{
    if (!havePhotos(state))
        return;
    const QString command = QStringLiteral("cd '%1' && vipsthumbnail -s %2 -o '%3/%s.v' photo*.%4")
                                .arg(photos().folder.path())
                                .arg(kPhotoSize)
                                .arg(photos().output.path())
                                .arg(kind());
    for (auto _ : state) {
        if (std::system(command.toUtf8().constData()) != 0) {
            state.SkipWithError("vipsthumbnail failed (is libvips-tools installed?)");
            return;
        }
    }
    state.counters["photos/s"]
        = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Wall-clock time is needed because the work happens in child processes or other threads, which
// the main thread's CPU time does not include. The photos/s rates are based on it as well.
BENCHMARK(BM_PoolLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_VipsthumbnailAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_VipsthumbnailOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// `bench_pool --load-once`: one import in a fresh process, with its time and the process's peak
// resident memory, for compare_pool_vipsthumbnail.sh.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load-once") != 0)
            continue;
        // Asking for the photos before the clock starts keeps the search for originals and the
        // linking out of the reported time.
        const int files = int(photos().files.size());
        const auto start = std::chrono::steady_clock::now();
        QMTexturePool pool;
        const bool loaded = pool.loadFilenames({ photos().folder.path() }, kPhotoSize, false, false, 0, true);
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The peak covers the whole process up to here, including the preparation of the photo
        // set. Linux gives ru_maxrss in kilobytes, which matches the peak_kb label.
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("photos %d loaded %d ms %.0f peak_kb %ld\n", files, loaded ? int(pool.count()) : 0, ms,
            usage.ru_maxrss);
        return loaded && pool.count() == files ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv, so what is left is a mistyped or unknown
    // option and ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
