#pragma once
// A sound file's loudness outline for the soundtrack's strip: the lowest and highest sample (both
// channels mixed) of every 10 ms, decoded once and kept in a small file in the cache folder, keyed
// by the sound file's path, size and modification time, so the next session reads it back.
#include <QObject>
#include <QString>

#include "media/QMBeats.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct QMWaveform {
    static constexpr int samplesPerBucket = 480; // 10 ms at 48 kHz
    std::int64_t samples = 0; // per channel, at 48 kHz
    std::vector<std::int16_t> minimum; // per bucket, full scale 32767
    std::vector<std::int16_t> maximum;
    std::size_t buckets() const { return minimum.size(); }
    bool operator==(const QMWaveform&) const = default;
};

class QDataStream;
class QMAudioDecoder;

// One decoding pass, both channels mixed as the outline and the beats take them: the outline
// always, every sample too when asked (the beats are found in them).
struct QMMixedSound {
    QMWaveform outline;
    std::vector<float> samples; // empty unless asked for
};
// The rest of a started decoder's sound.
QMMixedSound qmReadMixedSound(QMAudioDecoder& decoder, bool keepSamples);
// The whole of one file; none when it has no readable sound.
std::optional<QMMixedSound> qmDecodeMixedSound(const QString& soundFile, bool keepSamples);
using QMMixedSoundDecoding = std::function<std::optional<QMMixedSound>(const QString&, bool keepSamples)>;

// Writes a small file of the sound cache atomically (the folder made when missing); what cannot
// be written only costs the work next time, so a failure is not reported.
void qmWriteSoundCacheFile(
    const QString& folder, const QString& path, const std::function<void(QDataStream&)>& write);

class QMWaveformCache {
public:
    explicit QMWaveformCache(QString folder = defaultFolder());
    // $XDG_CACHE_HOME/Quillmere/Waveforms (default ~/.cache/Quillmere/Waveforms).
    static QString defaultFolder();
    const QString& folder() const { return m_folder; }

    // Where the outline of the file as it is now is kept; empty when the file does not exist.
    QString cachePathFor(const QString& soundFile) const;
    // The kept outline, if there is a sound one for the file as it is now.
    std::optional<QMWaveform> cached(const QString& soundFile) const;
    // Decodes the whole file and keeps the outline; none when the file has no readable sound.
    std::optional<QMWaveform> compute(const QString& soundFile) const;
    // Keeps an outline of the file as it is now.
    void keep(const QString& soundFile, const QMWaveform& waveform) const;
    // The kept outline, else a new one.
    std::optional<QMWaveform> load(const QString& soundFile) const;

private:
    QString m_folder;
};

// A file's outline and its beats (kept in the same folder), each from the cache where it is kept;
// what is not is found in one decoding pass shared by both. No beats without an outline.
struct QMOutlineAndBeats {
    std::optional<QMWaveform> waveform;
    std::optional<QMBeats> beats;
};
QMOutlineAndBeats qmLoadOutlineAndBeats(const QMWaveformCache& cache, const QString& soundFile,
    const QMMixedSoundDecoding& decode = qmDecodeMixedSound);

// Loads outlines (and the beats of the music, kept in the same folder) on a worker thread and
// hands them over on the thread the loader lives on. The worker is never joined for long: one
// that still runs when the loader goes (opening a file on a stalled file system blocks whatever
// the file is) is left to finish, or to end with the process, and its results are dropped.
class QMWaveformLoader : public QObject {
    Q_OBJECT
public:
    // What the worker does with one file; by default qmLoadOutlineAndBeats with the cache.
    using Work = std::function<QMOutlineAndBeats(const QString& soundFile)>;
    // How long the loader's end waits for a run of the worker to finish before leaving it.
    static constexpr int kEndWaitMilliseconds = 2000;

    explicit QMWaveformLoader(QMWaveformCache cache = QMWaveformCache(), QObject* parent = nullptr);
    QMWaveformLoader(Work work, QObject* parent);
    ~QMWaveformLoader() override;

    // Starts loading the file unless it is loaded or on its way; ready() follows.
    void request(const QString& soundFile);
    // The file's outline once ready; null before, or when the file has no readable sound.
    const QMWaveform* waveform(const QString& soundFile) const;
    // True once the file's load has finished, with an outline or without.
    bool isDone(const QString& soundFile) const;
    // The file's beats once ready; null before, or when none were found.
    const QMBeats* beats(const QString& soundFile) const;

signals:
    void ready(const QString& soundFile);

private:
    struct Shared; // what the loader and its worker share; the worker may outlive the loader
    void take(const QString& soundFile, QMOutlineAndBeats loaded);

    std::shared_ptr<Shared> m_shared;
    std::map<QString, std::optional<QMWaveform>> m_done;
    std::map<QString, std::optional<QMBeats>> m_beats;
    std::map<QString, bool> m_pending;
};
