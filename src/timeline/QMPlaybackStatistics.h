#pragma once
// What a playback run showed: frames shown, frames the wall clock skipped, and the rate frames
// came at, from the start of the run (each Play starts one) to the last frame shown.
#include <QString>

class QMPlaybackStatistics {
public:
    void start(double now);
    // A frame shown at `now`, after `skipped` frames that were never shown.
    void frameShown(double now, int skipped);

    // Pictures drawn small since the start, while they were read again after a jump.
    void setPicturesShownSmall(int count) { m_shownSmall = count; }
    int picturesShownSmall() const { return m_shownSmall; }

    int framesShown() const { return m_shown; }
    int framesDropped() const { return m_dropped; }
    // Frames shown per second of the run; 0 until time has passed.
    double framesPerSecond() const;
    // The readout a window shows: "Playback: 24.8 fps, 3 dropped", and when pictures were drawn
    // small, ", 2 pictures shown at low resolution".
    QString readout() const;

private:
    double m_start = 0;
    double m_last = 0;
    int m_shown = 0;
    int m_dropped = 0;
    int m_shownSmall = 0;
};
