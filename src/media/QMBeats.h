#pragma once
// The beats and onsets of a piece of music, found once and kept beside its waveform outline.
//
// Method: the sound (both channels mixed, 48 kHz) goes through aubio's beat tracker (onset
// function, autocorrelation tempo estimate and beat tracking; windows of 1024 samples every 512)
// and its onset detector (spectral flux, windows of 512 every 256). Where the tracker locked on
// (its beats cover the music) they are kept, carried back to the first attacks it needed to lock
// on, and each is moved onto the nearest onset within a third of a beat: the tracker places beats
// on its own grid, which can miss a sharp attack by a few hundredths of a second. Where it did not
// (very clean or sparse sound, bare clicks), the beats are a grid at the onsets' tempo (their
// median spacing, brought into 60 to 180 beats per minute), started on the first onset and pulled
// onto each onset within a quarter of a beat.
#include <QString>

#include <optional>
#include <vector>

struct QMBeats {
    double tempo = 0; // beats per minute; 0 when none was found
    double duration = 0; // seconds of sound
    std::vector<double> beats; // seconds from the start, increasing
    std::vector<double> onsets; // seconds from the start, increasing
    bool operator==(const QMBeats&) const = default;

    // The beat period in seconds, from the tempo (0 when unknown).
    double period() const { return tempo > 0 ? 60.0 / tempo : 0; }
};

class QMBeatDetector {
public:
    // Decodes and analyses the files played one after the other; none when nothing is readable.
    static std::optional<QMBeats> analyse(const QStringList& soundFiles);
    // The analysis of mono samples at the given rate (the detector's own entry, for tests).
    static QMBeats analyseSamples(const float* samples, std::size_t count, int sampleRate);
};

// Beats kept in the waveform cache folder under the same key as the waveform (path, size and
// modification time of the sound file).
class QMBeatCache {
public:
    explicit QMBeatCache(QString folder = QString());
    const QString& folder() const { return m_folder; }
    QString cachePathFor(const QString& soundFile) const;
    std::optional<QMBeats> cached(const QString& soundFile) const;
    // Analyses the file and keeps the result; none when the file has no readable sound.
    std::optional<QMBeats> compute(const QString& soundFile) const;
    // Keeps beats found in the file as it is now.
    void keep(const QString& soundFile, const QMBeats& beats) const;
    std::optional<QMBeats> load(const QString& soundFile) const;

private:
    QString m_folder;
};
