#pragma once
// What the soundtrack (its player and its strip) follows of the timeline: where playback stands
// and the clock it runs by, the show's length, and the beats it gives item edges to snap to.
// The timeline controller implements it; the soundtrack knows nothing else of it.
#include <vector>

class Clock;

class QMSoundtrackTimeLine {
public:
    virtual ~QMSoundtrackTimeLine() = default;

    virtual int playhead() const = 0;
    virtual bool isPlaying() const = 0;
    // The frame and the clock's time the current (or last) playback run started from.
    virtual int playheadAtPlayStart() const = 0;
    virtual double timeAtPlayStart() const = 0;
    virtual int framesPerSecond() const = 0;
    // Frames up to the mark out when it is set, else up to the end of the last item.
    virtual int showFrames() const = 0;
    // None when the timeline cannot play.
    virtual const Clock* playbackClock() const = 0;
    // More frames item edges snap to, in increasing order.
    virtual void setSnapFrames(std::vector<int> frames) = 0;
};
