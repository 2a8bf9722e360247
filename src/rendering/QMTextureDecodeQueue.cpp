/*
 * Worker threads claim jobs from one counter, decode without the lock and leave the texture, the
 * failure reason and a done flag in the slot of the job's index; take() waits for its slot and
 * moves the texture out. One mutex guards the counters, the slots and the stop flag, and one
 * condition variable wakes both sides, so each waits on its own condition. The job list is fixed
 * after construction, which is why decoding may read it unlocked. Without threads, take() decodes
 * on the spot and leaves the slots untouched.
 */
#include "rendering/QMTextureDecodeQueue.h"

#include "media/QMImageDecoder.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

// The slots are sized from m_jobs, not from the moved-from parameter; this relies on m_jobs being
// declared before them.
QMTextureDecodeQueue::QMTextureDecodeQueue(
    std::vector<Job> jobs, const QMTextureOptions& options, int threads)
    : m_jobs(std::move(jobs))
    , m_options(options)
    , m_results(m_jobs.size())
    , m_reasons(m_jobs.size())
    , m_done(m_jobs.size(), 0)
{
    if (threads <= 0 || m_jobs.empty())
        return;
    // libvips must be started before the threads that use it, not by the first of them.
    QMImageDecoder::initialize();
    int largest = 0;
    for (const Job& job : m_jobs)
        largest = std::max(largest, job.size);
    // Run two pictures ahead per thread, fewer when large bitmaps would pile up (about 256 MB).
    const long long bytesPerPicture = std::max(1LL, 4LL * largest * largest);
    const long long byMemory = (256LL << 20) / bytesPerPicture;
    // At size 1024 a picture counts 4 MB, so 64 fit and 8 threads get a window of 16. At 4096 only
    // 4 fit, but the lower bound makes it 8: one picture per thread wins over the memory limit.
    m_window = static_cast<int>(std::clamp<long long>(byMemory, threads, 2LL * threads));
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

QMTextureDecodeQueue::~QMTextureDecodeQueue()
{
    stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

void QMTextureDecodeQueue::stop()
{
    {
        // Setting the flag under the mutex keeps a waiter from checking its condition, missing the
        // wake-up and sleeping on.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

int QMTextureDecodeQueue::defaultThreadCount(int jobCount)
{
    const int cores = usableCores();
    if (jobCount < 2 || cores < 2)
        return 0;
    return std::min(cores, jobCount);
}

int QMTextureDecodeQueue::coresUnderCpuMax(const std::string& cpuMax, int cores)
{
    std::istringstream in(cpuMax);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0)
        return cores;
    long long allowed = 0;
    try {
        size_t used = 0;
        allowed = std::stoll(quota, &used);
        if (used != quota.size())
            return cores;
    } catch (const std::exception&) {
        return cores;
    }
    if (allowed <= 0)
        return cores;
    // A quota of 1.5 periods lets two threads run most of the time.
    const long long byQuota = (allowed + period - 1) / period;
    return static_cast<int>(std::clamp<long long>(byQuota, 1, cores));
}

int QMTextureDecodeQueue::usableCores()
{
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = std::max(1, CPU_COUNT(&set));
    // cgroup v2 (the process's own group is mounted at the root in a container).
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string text;
    if (file && std::getline(file, text))
        cores = coresUnderCpuMax(text, cores);
    return cores;
}

std::unique_ptr<QMTexture> QMTextureDecodeQueue::decode(const Job& job, QString& reason) const
{
    auto texture = std::make_unique<QMTexture>(m_options);
    if (!texture->loadImageFile(job.path, job.size)) {
        reason = texture->failureReason();
        return nullptr;
    }
    return texture;
}

std::unique_ptr<QMTexture> QMTextureDecodeQueue::take(int index, QString* reason)
{
    if (index < 0 || index >= static_cast<int>(m_jobs.size()))
        return nullptr;
    const auto slot = static_cast<std::size_t>(index);
    QString why;
    if (m_threads.empty()) {
        std::unique_ptr<QMTexture> texture = decode(m_jobs[slot], why);
        if (reason)
            *reason = why;
        return texture;
    }
    std::unique_lock lock(m_mutex);
    // An index beyond the window would never be decoded if the workers did not learn here that the
    // pool has moved on to it.
    m_nextTake = std::max(m_nextTake, index);
    m_changed.notify_all();
    // After a stop, a job already claimed is still waited for, because its worker will finish it;
    // one at or past m_nextJob will not start.
    m_changed.wait(lock, [&] { return m_done[slot] != 0 || (m_stopped && index >= m_nextJob); });
    if (m_done[slot] == 0)
        return nullptr; // stopped before it started
    m_nextTake = std::max(m_nextTake, index + 1);
    std::unique_ptr<QMTexture> result = std::move(m_results[slot]);
    if (reason)
        *reason = m_reasons[slot];
    lock.unlock();
    m_changed.notify_all();
    return result;
}

void QMTextureDecodeQueue::work()
{
    const int count = static_cast<int>(m_jobs.size());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(
            lock, [&] { return m_stopped || m_nextJob >= count || m_nextJob < m_nextTake + m_window; });
        if (m_stopped || m_nextJob >= count)
            return;
        // Claiming under the lock gives each index to one worker; unlocking before the decode lets
        // the others and take() go on.
        const auto slot = static_cast<std::size_t>(m_nextJob++);
        lock.unlock();
        QString why;
        std::unique_ptr<QMTexture> texture = decode(m_jobs[slot], why);
        lock.lock();
        m_results[slot] = std::move(texture);
        m_reasons[slot] = std::move(why);
        m_done[slot] = 1;
        m_changed.notify_all();
    }
}
