#pragma once
// The timeline's display switches that the View menu turns on and off, and the playback figures
// one of them shows. The timeline controller implements it.
class QMPlaybackStatistics;

class QMTimeLineDisplayOptions {
public:
    virtual ~QMTimeLineDisplayOptions() = default;

    virtual bool displayBoxBounds() const = 0;
    virtual void setDisplayBoxBounds(bool on) = 0;
    virtual bool displaySeizeInfoAtPlayhead() const = 0;
    virtual void setDisplaySeizeInfoAtPlayhead(bool on) = 0;
    virtual bool displayPlaybackStatistics() const = 0;
    virtual void setDisplayPlaybackStatistics(bool on) = 0;
    virtual const QMPlaybackStatistics& playbackStatistics() const = 0;
    // Draws the scene at the playhead again, the timeline staying where it is.
    virtual void redisplayScene() = 0;
};
