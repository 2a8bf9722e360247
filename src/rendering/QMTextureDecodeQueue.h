#pragma once
// Decodes a pool's image files on a few threads ahead of the pool's loop, but hands the textures
// over strictly in order; the pool alone touches the cache and the progress panel. A limited
// number of pictures is decoded ahead, so stopping wastes little, and what the pictures in
// flight hold (decoding, or decoded and not yet taken) stays within a memory budget: a large
// progressive JPEG holds all its coefficients while it decodes, a baseline one little more than
// its reduced picture. The picture the pool waits for always starts, however large.
#include "rendering/QMTexture.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QMTextureDecodeQueue {
public:
    struct Job {
        QString path;
        int size = 0;
    };

    // threads 0 decodes each job on the calling thread when it is taken.
    QMTextureDecodeQueue(std::vector<Job> jobs, const QMTextureOptions& options, int threads,
        std::int64_t memoryBudget = defaultMemoryBudget());
    ~QMTextureDecodeQueue(); // stops, waits for pictures in progress and drops what was not taken
    QMTextureDecodeQueue(const QMTextureDecodeQueue&) = delete;
    QMTextureDecodeQueue& operator=(const QMTextureDecodeQueue&) = delete;

    // The decoded texture of job index, or nullptr (and why, when asked) when its file could not
    // be read. Each job is taken once, in increasing order.
    std::unique_ptr<QMTexture> take(int index, QString* reason = nullptr);
    // Whether take(index) would return at once.
    bool isDone(int index) const;
    // No further jobs start.
    void stop();

    // Threads worth using for this many jobs on the cores this process may use.
    static int defaultThreadCount(int jobCount);
    // The cores this process may use: those of its CPU affinity, fewer under a cgroup CPU quota.
    static int usableCores();
    // Cores that a cgroup "cpu.max" text ("max 100000" or "QUOTA PERIOD") leaves of the given
    // count; the count itself when the text says no limit or cannot be read.
    static int coresUnderCpuMax(const std::string& cpuMax, int cores);

    // The bytes that pictures in flight may hold together: 112 MiB, less on a small machine.
    // With 200 textures of 512 (200 MiB) that keeps a whole import under 350 MB.
    static std::int64_t defaultMemoryBudget();
    // What decoding the file for a texture of that size holds at its height, from its header
    // (the first bytes of a JPEG or PNG, a TIFF's first directory; the pixel size of anything).
    // Square textures unless `rectangleTextures`, when the texture keeps the picture's proportions.
    static std::int64_t decodeBytesEstimate(const QString& path, int size, bool rectangleTextures = false);
    // The same from the first bytes of a JPEG file; -1 when they hold no readable frame header.
    static std::int64_t jpegDecodeBytesEstimate(
        const std::uint8_t* data, std::size_t length, int size, bool rectangleTextures = false);
    // The same for any other kind, from the file's first bytes, its pixel size and its length: a
    // PNG read row by row holds a few rows and its reduced picture; a PNG or TIFF with
    // transparency about the whole picture; another PNG (not interlaced) or a TIFF read in sequence holds a
    // window of rows while it shrinks, a WebP its file and its scaled picture; an interlaced PNG and
    // everything else hold the whole picture.
    static std::int64_t otherDecodeBytesEstimate(const std::uint8_t* data, std::size_t length, int width,
        int height, int size, bool rectangleTextures = false, std::int64_t fileBytes = 0);
    // Rows of the whole picture that a sequential read holds while it shrinks (measured with
    // libvips 8.14 on one thread).
    static constexpr std::int64_t kSequentialRows = 1024;
    // Bytes that a texture of that size keeps once made.
    static std::int64_t textureBytes(int size) { return 4LL * size * size; }

    // The most bytes the pictures in flight held at once, for tests and benchmarks.
    std::int64_t peakBytesInFlight() const;

private:
    void work();
    std::unique_ptr<QMTexture> decode(const Job& job, QString& reason) const;

    std::vector<Job> m_jobs;
    QMTextureOptions m_options;
    std::vector<std::unique_ptr<QMTexture>> m_results;
    std::vector<QString> m_reasons;
    std::vector<char> m_done;
    std::vector<char> m_started; // admitted within the budget (or stopped before)
    std::vector<std::int64_t> m_bytes; // what each job holds while in flight
    std::int64_t m_budget = 0;
    std::int64_t m_bytesInFlight = 0;
    std::int64_t m_peakBytesInFlight = 0;
    int m_nextJob = 0; // next job a thread starts
    int m_nextTake = 0; // next job the pool takes
    int m_window = 0; // jobs that may run ahead of m_nextTake
    bool m_stopped = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};
