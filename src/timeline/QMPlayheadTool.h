#pragma once
// The playhead and playback: setting the playhead (with the timeline's redrawing and scrolling
// around it), the playback timer and its repeat loop, the jumps, and the keys that move or play.
#include "foundation/Clock.h"
#include "timeline/QMPlaybackStatistics.h"
#include "timeline/QMTimeLineKeys.h"
#include "timeline/QMTimeLineTool.h"

struct Notification;

class QMPlayheadTool : public QMTimeLineTool {
public:
    static constexpr int fastStep = 3;
    static constexpr double playheadStripWidth = 200;
    static constexpr int avoidDrawingLimit = 9;

    using QMTimeLineTool::QMTimeLineTool;
    ~QMPlayheadTool() override;

    void setPlayhead(int frame, bool avoidDrawing, bool avoidScrolling);
    void play();
    bool isPlaying() const { return m_playTimer != 0; }
    void playOneFrame();
    void fastForward();
    void fastRewind();
    void gotoFirstAnimation();
    void gotoLastAnimation();
    void documentWillGoFullScreen(const Notification& notification);
    void postDocumentWillGoFullScreen();
    // Space plays (Alt+Space loops the marks), the arrows step; false for other keys.
    bool keyDown(QMKey key, bool optionKey);

    int avoidDrawingCounter() const { return m_avoidDrawingCounter; }
    int lastDrawingPlayhead() const { return m_lastDrawingPlayhead; }
    double timeAtPlayStart() const { return m_timeAtPlayStart; }
    int playheadAtPlayStart() const { return m_playheadAtPlayStart; }
    const QMPlaybackStatistics& playbackStatistics() const { return m_playbackStatistics; }
    bool displayPlaybackStatistics() const { return m_displayPlaybackStatistics; }
    void setDisplayPlaybackStatistics(bool on) { m_displayPlaybackStatistics = on; }

private:
    // Runs a jump with playback paused around it.
    template <class Jump> void jumpPausingPlayback(Jump jump);

    int m_avoidDrawingCounter = 0;
    int m_lastDrawingPlayhead = 0;
    double m_timeAtPlayStart = 0;
    QMPlaybackStatistics m_playbackStatistics;
    bool m_displayPlaybackStatistics = false;
    bool m_restartingLoop = false; // a repeat loop's restart continues the run
    int m_shownSmallAtPlayStart = 0;
    int m_playheadAtPlayStart = 0;
    Clock::TimerId m_playTimer = 0;
};
