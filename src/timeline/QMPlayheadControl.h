#pragma once
// What the ruler drives: the playhead, playback, and scrolling the timeline to a frame. The
// timeline controller implements it; the ruler knows nothing else of it.
#include <QRectF>

class QMPlayheadControl {
public:
    virtual ~QMPlayheadControl() = default;

    virtual int playhead() const = 0;
    // Clamps to the timeline and shows the frame; scrolls it into view unless avoidScrolling.
    virtual void setPlayhead(int frame, bool avoidDrawing, bool avoidScrolling) = 0;
    virtual bool isPlaying() const = 0;
    // Starts playback, or stops it when playing.
    virtual void play() = 0;
    // The visible part of the timeline, x in frames.
    virtual QRectF visibleRect() const = 0;
    virtual void scrollFrameToVisible(double x) = 0;
};
