/*
 * Turns a sound into a coarse minimum and maximum outline, keeps it in a cache file, and loads
 * outlines and beats in the background. A file asked for goes through request() into a queue, and
 * a worker takes it from there, tries both caches and decodes only for what they lack. The result
 * returns as a queued call to take(), which fills the maps that waveform(), beats() and isDone()
 * read. Those maps stay on the loader's thread and have no lock; what crosses threads lives in
 * Shared.
 */
#include "media/QMWaveform.h"

#include "media/QMAudioDecoder.h"
#include "media/QMAudioTrack.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr quint32 kMagic = 0x514d5746; // "QMWF"
// cached() refuses a file with another number, and load() then computes it anew, so a change to
// the layout written by keep() needs a new value here.
constexpr quint32 kVersion = 1;

// Clamping comes first, so an overdriven sample cannot overflow 16 bits. The scale is symmetric:
// -1 gives -32767, and 0.5 gives 16383.5, rounded away from zero to 16384.
std::int16_t toShort(float value)
{
    return std::int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

void qmWriteSoundCacheFile(
    const QString& folder, const QString& path, const std::function<void(QDataStream&)>& write)
{
    // An empty path is what cachePathFor() gives for a sound that does not exist.
    if (path.isEmpty() || !QDir().mkpath(folder))
        return;
    // The bytes go to a temporary file that replaces the target at commit(), so a reader never
    // meets a half-written outline.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    // Pinned to the same version that cached() sets, so that a newer Qt does not change the
    // encoding between writing and reading.
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    file.commit();
}

QMWaveformCache::QMWaveformCache(QString folder)
    : m_folder(std::move(folder))
{
}

QString QMWaveformCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Quillmere/Waveforms");
}

QString QMWaveformCache::cachePathFor(const QString& soundFile) const
{
    const QFileInfo info(soundFile);
    if (!info.exists())
        return {};
    // A changed size or time gives another name, so an edited sound misses its old outline instead
    // of showing it.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QFile::encodeName(info.absoluteFilePath()));
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex())
        + QStringLiteral(".waveform");
}

std::optional<QMWaveform> QMWaveformCache::cached(const QString& soundFile) const
{
    const QString path = cachePathFor(soundFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    qint64 samples = 0;
    quint32 buckets = 0;
    in >> magic >> version >> samples >> buckets;
    // Rounds up, since the last bucket may be partly filled: 1000 samples give 1479 / 480 = 3
    // buckets, and 0 samples give none.
    const qint64 expected = (samples + QMWaveform::samplesPerBucket - 1) / QMWaveform::samplesPerBucket;
    // Each bucket takes two 16-bit values, so 3 buckets must leave exactly 12 bytes after the
    // header. The count is checked against the file's size before the vectors are sized from it.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || samples < 0
        || buckets != expected || file.size() - file.pos() != qint64(buckets) * 4)
        return std::nullopt;
    QMWaveform waveform;
    waveform.samples = samples;
    waveform.minimum.resize(buckets);
    waveform.maximum.resize(buckets);
    for (quint32 i = 0; i < buckets; ++i)
        in >> waveform.minimum[i] >> waveform.maximum[i];
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return waveform;
}

QMMixedSound qmReadMixedSound(QMAudioDecoder& decoder, bool keepSamples)
{
    QMMixedSound sound;
    // A negative length would become an enormous size once unsigned, hence the floor of 0. The
    // length only sets the room reserved; the samples actually read decide the count.
    if (keepSamples)
        sound.samples.reserve(std::size_t(std::max<std::int64_t>(decoder.length(), 0)));
    QMWaveform& waveform = sound.outline;
    // A whole number of buckets (7680 samples), so that only the last, short read can end inside
    // one. If that read returns 1000 samples, its buckets hold 480, 480 and 40.
    constexpr int chunk = QMWaveform::samplesPerBucket * 16;
    std::vector<float> left(chunk), right(chunk);
    float* planes[QMAudioDecoder::channels] = { left.data(), right.data() };
    for (;;) {
        const int count = decoder.read(planes, chunk);
        for (int from = 0; from < count; from += QMWaveform::samplesPerBucket) {
            const int to = std::min(count, from + QMWaveform::samplesPerBucket);
            // Starting from 0 keeps zero inside each bucket's range: samples between 0.2 and 0.5
            // are stored as 0 and 0.5.
            float low = 0, high = 0;
            for (int i = from; i < to; ++i) {
                const float mixed = 0.5f * (left[size_t(i)] + right[size_t(i)]);
                low = std::min(low, mixed);
                high = std::max(high, mixed);
                if (keepSamples)
                    sound.samples.push_back(mixed);
            }
            waveform.minimum.push_back(toShort(low));
            waveform.maximum.push_back(toShort(high));
        }
        waveform.samples += count;
        // A short read is taken as the end. A sound of exactly 7680 samples needs a second read,
        // which returns 0 and adds no bucket.
        if (count < chunk)
            break;
    }
    return sound;
}

std::optional<QMMixedSound> qmDecodeMixedSound(const QString& soundFile, bool keepSamples)
{
    QMAudioDecoder decoder(QStringList { soundFile }, false);
    if (!decoder.start() || !decoder.missing().isEmpty())
        return std::nullopt;
    return qmReadMixedSound(decoder, keepSamples);
}

std::optional<QMWaveform> QMWaveformCache::compute(const QString& soundFile) const
{
    std::optional<QMMixedSound> sound = qmDecodeMixedSound(soundFile, false);
    if (!sound)
        return std::nullopt;
    // Must come before the return, which moves the outline out.
    keep(soundFile, sound->outline);
    return std::move(sound->outline);
}

void QMWaveformCache::keep(const QString& soundFile, const QMWaveform& waveform) const
{
    // A cache that cannot be written only costs the decoding next time.
    qmWriteSoundCacheFile(m_folder, cachePathFor(soundFile), [&waveform](QDataStream& out) {
        // The order here, header first and then minimum and maximum in pairs, is the one cached()
        // reads back.
        out << kMagic << kVersion << qint64(waveform.samples) << quint32(waveform.buckets());
        for (size_t i = 0; i < waveform.buckets(); ++i)
            out << waveform.minimum[i] << waveform.maximum[i];
    });
}

std::optional<QMWaveform> QMWaveformCache::load(const QString& soundFile) const
{
    if (std::optional<QMWaveform> kept = cached(soundFile))
        return kept;
    return compute(soundFile);
}

QMOutlineAndBeats qmLoadOutlineAndBeats(
    const QMWaveformCache& cache, const QString& soundFile, const QMMixedSoundDecoding& decode)
{
    const QMBeatCache beatCache(cache.folder());
    QMOutlineAndBeats found { cache.cached(soundFile), beatCache.cached(soundFile) };
    if (found.waveform && found.beats)
        return found;
    // Samples are asked for only when the beats are missing, as they take far more memory than the
    // outline.
    std::optional<QMMixedSound> sound = decode(soundFile, !found.beats);
    // A kept outline still counts when decoding fails, but kept beats are dropped if their outline
    // could not be made.
    if (!sound)
        return { std::move(found.waveform), std::nullopt };
    if (!found.waveform) {
        cache.keep(soundFile, sound->outline);
        found.waveform = std::move(sound->outline);
    }
    // Silence of no length has an outline (of no buckets) but no beats.
    if (!found.beats && !sound->samples.empty()) {
        found.beats = QMBeatDetector::analyseSamples(
            sound->samples.data(), sound->samples.size(), QMSoundtrackSampleRate);
        beatCache.keep(soundFile, *found.beats);
    }
    return found;
}

// The mutex guards loader, queue and working. The work function is set before a worker exists and
// is then called without the lock.
struct QMWaveformLoader::Shared {
    Work work;
    std::mutex mutex;
    std::condition_variable idle;
    QMWaveformLoader* loader = nullptr; // null once the loader is gone
    std::deque<QString> queue;
    bool working = false; // a worker thread runs
};

QMWaveformLoader::QMWaveformLoader(QMWaveformCache cache, QObject* parent)
    : QMWaveformLoader([cache = std::move(cache)](
                           const QString& soundFile) { return qmLoadOutlineAndBeats(cache, soundFile); },
        parent)
{
}

QMWaveformLoader::QMWaveformLoader(Work work, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->work = std::move(work);
    m_shared->loader = this;
}

QMWaveformLoader::~QMWaveformLoader()
{
    // The wait below releases this lock, which the worker needs to store its end. With loader null
    // and the queue empty, it stops after the file in hand.
    std::unique_lock lock(m_shared->mutex);
    m_shared->loader = nullptr;
    m_shared->queue.clear();
    // A run near its end may finish (its cache file written whole); one blocked is left.
    m_shared->idle.wait_for(
        lock, std::chrono::milliseconds(kEndWaitMilliseconds), [this] { return !m_shared->working; });
}

void QMWaveformLoader::request(const QString& soundFile)
{
    // m_done also holds files that failed, so those are not tried again.
    if (m_done.count(soundFile) || m_pending.count(soundFile))
        return;
    m_pending[soundFile] = true;
    std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back(soundFile);
    // The worker clears this flag under the same lock under which it found the queue empty, so a
    // file queued while it is set will still be picked up.
    if (m_shared->working)
        return;
    m_shared->working = true;
    // One file after another, on a thread of its own that nobody joins.
    std::thread([shared = m_shared] {
        std::unique_lock held(shared->mutex);
        while (shared->loader && !shared->queue.empty()) {
            const QString file = shared->queue.front();
            shared->queue.pop_front();
            // Decoding runs unlocked, so request() and the destructor do not have to wait for it
            // to get the mutex.
            held.unlock();
            QMOutlineAndBeats loaded = shared->work(file);
            held.lock();
            // Under the lock the loader cannot go meanwhile; a call posted to it is dropped
            // with it if it goes before the call runs.
            if (QMWaveformLoader* loader = shared->loader) {
                QMetaObject::invokeMethod(
                    loader,
                    [loader, file, loaded = std::move(loaded)]() mutable {
                        loader->take(file, std::move(loaded));
                    },
                    Qt::QueuedConnection);
            }
        }
        shared->working = false;
        shared->idle.notify_all();
    }).detach();
}

// The maps are filled before ready() is emitted, so its receivers can already query them. A load
// without sound stores an empty entry, which makes isDone() true while waveform() stays null.
void QMWaveformLoader::take(const QString& soundFile, QMOutlineAndBeats loaded)
{
    m_pending.erase(soundFile);
    m_done[soundFile] = std::move(loaded.waveform);
    m_beats[soundFile] = std::move(loaded.beats);
    emit ready(soundFile);
}

// The pointer stays valid as long as the loader: map entries do not move, and request() does not
// load a finished file again.
const QMWaveform* QMWaveformLoader::waveform(const QString& soundFile) const
{
    const auto found = m_done.find(soundFile);
    return found != m_done.end() && found->second ? &*found->second : nullptr;
}

bool QMWaveformLoader::isDone(const QString& soundFile) const
{
    return m_done.count(soundFile) > 0;
}

const QMBeats* QMWaveformLoader::beats(const QString& soundFile) const
{
    const auto found = m_beats.find(soundFile);
    return found != m_beats.end() && found->second ? &*found->second : nullptr;
}
