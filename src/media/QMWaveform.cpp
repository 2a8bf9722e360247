#include "media/QMWaveform.h"

#include "media/QMAudioDecoder.h"
#include "media/QMAudioTrack.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kMagic = 0x514d5746; // "QMWF"
constexpr quint32 kVersion = 1;

std::int16_t toShort(float value)
{
    return std::int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

void qmWriteSoundCacheFile(
    const QString& folder, const QString& path, const std::function<void(QDataStream&)>& write)
{
    if (path.isEmpty() || !QDir().mkpath(folder))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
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
    const qint64 expected = (samples + QMWaveform::samplesPerBucket - 1) / QMWaveform::samplesPerBucket;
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
    if (keepSamples)
        sound.samples.reserve(std::size_t(std::max<std::int64_t>(decoder.length(), 0)));
    QMWaveform& waveform = sound.outline;
    constexpr int chunk = QMWaveform::samplesPerBucket * 16;
    std::vector<float> left(chunk), right(chunk);
    float* planes[QMAudioDecoder::channels] = { left.data(), right.data() };
    for (;;) {
        const int count = decoder.read(planes, chunk);
        for (int from = 0; from < count; from += QMWaveform::samplesPerBucket) {
            const int to = std::min(count, from + QMWaveform::samplesPerBucket);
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
    keep(soundFile, sound->outline);
    return std::move(sound->outline);
}

void QMWaveformCache::keep(const QString& soundFile, const QMWaveform& waveform) const
{
    // A cache that cannot be written only costs the decoding next time.
    qmWriteSoundCacheFile(m_folder, cachePathFor(soundFile), [&waveform](QDataStream& out) {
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
    std::optional<QMMixedSound> sound = decode(soundFile, !found.beats);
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

QMWaveformLoader::QMWaveformLoader(QMWaveformCache cache, QObject* parent)
    : QObject(parent)
    , m_cache(std::move(cache))
{
    m_pool.setMaxThreadCount(1);
}

QMWaveformLoader::~QMWaveformLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void QMWaveformLoader::request(const QString& soundFile)
{
    if (m_done.count(soundFile) || m_pending.count(soundFile))
        return;
    m_pending[soundFile] = true;
    const QMWaveformCache cache = m_cache;
    const QPointer<QMWaveformLoader> self(this);
    m_pool.start([cache, soundFile, self] {
        // The destructor waits for this run, so the loader is still there to post to.
        QMetaObject::invokeMethod(
            self.data(),
            [self, soundFile, found = qmLoadOutlineAndBeats(cache, soundFile)]() mutable {
                if (!self)
                    return;
                self->m_pending.erase(soundFile);
                self->m_done[soundFile] = std::move(found.waveform);
                self->m_beats[soundFile] = std::move(found.beats);
                emit self->ready(soundFile);
            },
            Qt::QueuedConnection);
    });
}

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
