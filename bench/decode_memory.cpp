// `decode_memory FILE [SIZE]`: decodes one picture for a square texture of SIZE (512) in a fresh
// process and prints what it took and held (the rise of the peak resident memory over what the
// process held before) beside the decode queue's estimate, for measure_decode_memory.sh. One
// file a process: the peak of a process only rises.
#include "media/QMImageDecoder.h"
#include "rendering/QMTexture.h"
#include "rendering/QMTextureDecodeQueue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long residentKb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_memory FILE [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 512;
    // As the decode queue sets it, so that freed buffers leave the process.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (!QMImageDecoder::initialize())
        return 1;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QMTextureOptions options;
    options.rectangleTextures = false;
    const std::int64_t estimate = QMTextureDecodeQueue::decodeBytesEstimate(path, size, false);
    const long before = residentKb();
    const auto start = std::chrono::steady_clock::now();
    QMTexture texture(options);
    const bool loaded = texture.loadImageFile(path, size);
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s loaded %d ms %.0f held_kb %ld estimate_kb %lld\n", argv[1], loaded ? 1 : 0, ms,
        peakKb() - before, static_cast<long long>(estimate / 1024));
    return loaded ? 0 : 1;
}
