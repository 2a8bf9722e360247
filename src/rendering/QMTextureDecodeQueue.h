#pragma once
// Decodes a pool's image files on a few threads ahead of the pool's loop, but hands the textures
// over strictly in order; the pool alone touches the cache and the progress panel. A limited
// number of pictures is decoded ahead, so stopping wastes little and memory stays bounded.
#include "rendering/QMTexture.h"

#include <QString>
#include <condition_variable>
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
    QMTextureDecodeQueue(std::vector<Job> jobs, const QMTextureOptions& options, int threads);
    ~QMTextureDecodeQueue(); // stops, waits for pictures in progress and drops what was not taken
    QMTextureDecodeQueue(const QMTextureDecodeQueue&) = delete;
    QMTextureDecodeQueue& operator=(const QMTextureDecodeQueue&) = delete;

    // The decoded texture of job index, or nullptr (and why, when asked) when its file could not
    // be read. Each job is taken once, in increasing order.
    std::unique_ptr<QMTexture> take(int index, QString* reason = nullptr);
    // No further jobs start.
    void stop();

    // Threads worth using for this many jobs on the cores this process may use.
    static int defaultThreadCount(int jobCount);
    // The cores this process may use: those of its CPU affinity, fewer under a cgroup CPU quota.
    static int usableCores();
    // Cores that a cgroup "cpu.max" text ("max 100000" or "QUOTA PERIOD") leaves of the given
    // count; the count itself when the text says no limit or cannot be read.
    static int coresUnderCpuMax(const std::string& cpuMax, int cores);

private:
    void work();
    std::unique_ptr<QMTexture> decode(const Job& job, QString& reason) const;

    std::vector<Job> m_jobs;
    QMTextureOptions m_options;
    std::vector<std::unique_ptr<QMTexture>> m_results;
    std::vector<QString> m_reasons;
    std::vector<char> m_done;
    int m_nextJob = 0; // next job a thread starts
    int m_nextTake = 0; // next job the pool takes
    int m_window = 0; // jobs that may run ahead of m_nextTake
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};
