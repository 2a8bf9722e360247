#pragma once
// A show's soundtrack and how an exported movie gets it: the sound files are decoded one after
// the other (looped to the end of the show when asked), placed at the soundtrack's start frame,
// cut to the exported frames, faded out over the last seconds and added to the movie next to its
// video samples, which are copied as they are: AAC at 192 kb/s, or 16-bit PCM for DV.
#include <QString>
#include <QStringList>

struct QMSoundtrack {
    QStringList files; // in playing order; any format FFmpeg reads
    int startFrame = 0; // the show's frame at which the first file starts
    double volume = 1.0; // 0 to 1
    double fadeOutSeconds = 0; // before the end of the show
    bool loop = false; // start over when the files end, until the show ends
    bool isEmpty() const { return files.isEmpty(); }
    bool operator==(const QMSoundtrack&) const = default;
};

struct QMSoundtrackMux {
    QMSoundtrack soundtrack;
    int firstFrame = 0; // the show's frame the movie starts with
    int frames = 0; // video frames in the movie
    int framesPerSecond = 25;
    bool pcm = false; // DV carries uncompressed sound
};

struct QMAudioMuxResult {
    bool ok = false;
    QString error; // why the movie has no sound (it is left as it was)
    QStringList missing; // sound files that could not be read, left out
};

inline constexpr int QMSoundtrackSampleRate = 48000;
inline constexpr int QMSoundtrackAacBitRate = 192000;

// Rewrites the finished movie at moviePath with the soundtrack; on failure the movie stays silent
// and whole. A file that is missing or unreadable is left out and listed.
QMAudioMuxResult qmAddSoundtrack(const QString& moviePath, const QMSoundtrackMux& mux);
