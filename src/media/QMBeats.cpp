#include "media/QMBeats.h"

#include "media/QMAudioDecoder.h"
#include "media/QMAudioTrack.h"
#include "media/QMWaveform.h"

#include <aubio/aubio.h>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr quint32 kMagic = 0x514d4254; // "QMBT"
constexpr quint32 kVersion = 2; // the method of finding them, too
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
// Onsets on a finer grid than the tempo: they are what the beats are placed on.
constexpr uint_t kOnsetWindow = 512;
constexpr uint_t kOnsetHop = 256;
static_assert(kHop == 2 * kOnsetHop);

struct TempoDeleter {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct OnsetDeleter {
    void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
};
struct VecDeleter {
    void operator()(fvec_t* v) const { del_fvec(v); }
};

// The onset nearest to t within reach, if any.
std::optional<double> nearestOnset(const std::vector<double>& onsets, double t, double reach)
{
    const auto next = std::lower_bound(onsets.begin(), onsets.end(), t);
    std::optional<double> best;
    double bestDistance = reach;
    for (auto it : { next, next == onsets.begin() ? onsets.end() : std::prev(next) }) {
        if (it != onsets.end() && std::abs(*it - t) < bestDistance) {
            bestDistance = std::abs(*it - t);
            best = *it;
        }
    }
    return best;
}

// Moves each beat onto the nearest onset within a third of a period, keeping the order.
void alignToOnsets(std::vector<double>& beats, const std::vector<double>& onsets, double period)
{
    if (period <= 0)
        return;
    for (double& beat : beats)
        beat = nearestOnset(onsets, beat, period / 3).value_or(beat);
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
}

double medianInterval(const std::vector<double>& beats)
{
    if (beats.size() < 2)
        return 0;
    std::vector<double> gaps;
    gaps.reserve(beats.size() - 1);
    for (std::size_t i = 1; i < beats.size(); ++i)
        gaps.push_back(beats[i] - beats[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// A beat period from the onsets alone: the median gap between neighbouring onsets, doubled or
// halved into 60 to 180 beats per minute.
double onsetPeriod(const std::vector<double>& onsets)
{
    double period = medianInterval(onsets);
    if (period <= 0)
        return 0;
    while (period < 1.0 / 3)
        period *= 2;
    while (period > 1.0)
        period /= 2;
    return period;
}

// Beats for the whole sound. The tracker's own beats are kept where they cover the music; a
// tracker that did not lock on (sparse or very clean sound, such as bare clicks) is replaced by a
// grid at the tempo, started on the first onset and pulled onto each onset it meets. Either way
// every beat then sits on its nearest attack.
void placeBeats(QMBeats& result, double trackerPeriod)
{
    const double interval = medianInterval(result.beats);
    const double firstOnset = result.onsets.empty() ? 0 : result.onsets.front();
    const double span = result.duration - firstOnset;
    const bool locked = interval > 0 && span > 0 && double(result.beats.size()) >= 0.8 * span / interval;
    if (!locked) {
        double period = onsetPeriod(result.onsets);
        if (period <= 0)
            period = trackerPeriod;
        result.beats.clear();
        if (period <= 0 || result.onsets.empty()) {
            result.tempo = 0;
            return;
        }
        for (double t = firstOnset; t < result.duration; t += period) {
            t = nearestOnset(result.onsets, t, period / 4).value_or(t);
            if (result.beats.empty() || t > result.beats.back() + period / 2)
                result.beats.push_back(t);
        }
    } else {
        // The tracker takes a few beats to lock on: its grid is carried back to the start, only
        // where the music has an attack near it (a quiet opening gets no beats).
        std::vector<double> lead;
        for (double t = result.beats.front() - interval; t > interval / 4; t -= interval) {
            const std::optional<double> attack = nearestOnset(result.onsets, t, interval / 3);
            if (!attack)
                break;
            lead.push_back(*attack);
            t = *attack;
        }
        result.beats.insert(result.beats.begin(), lead.rbegin(), lead.rend());
        alignToOnsets(result.beats, result.onsets, interval);
    }
    const double aligned = medianInterval(result.beats);
    result.tempo = aligned > 0 ? 60.0 / aligned : 0;
}

} // namespace

QMBeats QMBeatDetector::analyseSamples(const float* samples, std::size_t count, int sampleRate)
{
    QMBeats result;
    result.duration = sampleRate > 0 ? double(count) / sampleRate : 0;
    if (sampleRate <= 0 || count == 0)
        return result;
    std::unique_ptr<aubio_tempo_t, TempoDeleter> tempo(
        new_aubio_tempo("default", kWindow, kHop, uint_t(sampleRate)));
    std::unique_ptr<aubio_onset_t, OnsetDeleter> onset(
        new_aubio_onset("specflux", kOnsetWindow, kOnsetHop, uint_t(sampleRate)));
    std::unique_ptr<fvec_t, VecDeleter> in(new_fvec(kOnsetHop));
    std::unique_ptr<fvec_t, VecDeleter> out(new_fvec(1));
    std::unique_ptr<fvec_t, VecDeleter> onsetOut(new_fvec(1));
    if (!tempo || !onset || !in || !out || !onsetOut)
        return result;
    aubio_onset_set_minioi_s(onset.get(), 0.05f);

    std::unique_ptr<fvec_t, VecDeleter> tempoIn(new_fvec(kHop));
    if (!tempoIn)
        return result;
    for (std::size_t at = 0; at < count; at += kOnsetHop) {
        const std::size_t n = std::min<std::size_t>(kOnsetHop, count - at);
        std::copy_n(samples + at, n, in->data);
        std::fill(in->data + n, in->data + kOnsetHop, 0.0f);
        aubio_onset_do(onset.get(), in.get(), onsetOut.get());
        // The detector reports the very start of the sound as an onset of its own.
        if (onsetOut->data[0] != 0) {
            const double when = aubio_onset_get_last_s(onset.get());
            if (when > 0 && (result.onsets.empty() || when > result.onsets.back()))
                result.onsets.push_back(when);
        }
        // The tempo runs on two onset hops at a time.
        const std::size_t half = (at / kOnsetHop) % 2;
        std::copy_n(in->data, kOnsetHop, tempoIn->data + half * kOnsetHop);
        if (half == 0 && at + kOnsetHop < count)
            continue;
        if (half == 0)
            std::fill(tempoIn->data + kOnsetHop, tempoIn->data + kHop, 0.0f);
        aubio_tempo_do(tempo.get(), tempoIn.get(), out.get());
        if (out->data[0] != 0) {
            const double beat = aubio_tempo_get_last_s(tempo.get());
            if (beat >= 0 && (result.beats.empty() || beat > result.beats.back()))
                result.beats.push_back(beat);
        }
    }
    const double trackerPeriod
        = aubio_tempo_get_bpm(tempo.get()) > 0 ? 60.0 / aubio_tempo_get_bpm(tempo.get()) : 0;
    placeBeats(result, trackerPeriod);
    return result;
}

std::optional<QMBeats> QMBeatDetector::analyse(const QStringList& soundFiles)
{
    QMAudioDecoder decoder(soundFiles, false);
    if (!decoder.start())
        return std::nullopt;
    const std::vector<float> mono = qmReadMixedSound(decoder, true).samples;
    if (mono.empty())
        return std::nullopt;
    return analyseSamples(mono.data(), mono.size(), QMSoundtrackSampleRate);
}

QMBeatCache::QMBeatCache(QString folder)
    : m_folder(folder.isEmpty() ? QMWaveformCache::defaultFolder() : std::move(folder))
{
}

QString QMBeatCache::cachePathFor(const QString& soundFile) const
{
    QString path = QMWaveformCache(m_folder).cachePathFor(soundFile);
    if (path.isEmpty())
        return {};
    path.chop(QStringLiteral(".waveform").size());
    return path + QStringLiteral(".beats");
}

std::optional<QMBeats> QMBeatCache::cached(const QString& soundFile) const
{
    const QString path = cachePathFor(soundFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, beatCount = 0, onsetCount = 0;
    QMBeats beats;
    in >> magic >> version >> beats.tempo >> beats.duration >> beatCount >> onsetCount;
    // Each count must fit what is left of the file before anything is reserved for it.
    const qint64 left = file.size() - file.pos();
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion
        || left != (qint64(beatCount) + qint64(onsetCount)) * 8 || !std::isfinite(beats.tempo))
        return std::nullopt;
    beats.beats.resize(beatCount);
    beats.onsets.resize(onsetCount);
    for (double& b : beats.beats)
        in >> b;
    for (double& o : beats.onsets)
        in >> o;
    if (in.status() != QDataStream::Ok || !std::is_sorted(beats.beats.begin(), beats.beats.end()))
        return std::nullopt;
    return beats;
}

std::optional<QMBeats> QMBeatCache::compute(const QString& soundFile) const
{
    std::optional<QMBeats> beats = QMBeatDetector::analyse(QStringList { soundFile });
    if (beats)
        keep(soundFile, *beats);
    return beats;
}

void QMBeatCache::keep(const QString& soundFile, const QMBeats& beats) const
{
    // A cache that cannot be written only costs the analysis next time.
    qmWriteSoundCacheFile(m_folder, cachePathFor(soundFile), [&beats](QDataStream& out) {
        out << kMagic << kVersion << beats.tempo << beats.duration << quint32(beats.beats.size())
            << quint32(beats.onsets.size());
        for (double b : beats.beats)
            out << b;
        for (double o : beats.onsets)
            out << o;
    });
}

std::optional<QMBeats> QMBeatCache::load(const QString& soundFile) const
{
    if (std::optional<QMBeats> kept = cached(soundFile))
        return kept;
    return compute(soundFile);
}
