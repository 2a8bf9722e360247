#pragma once
// The time ruler's logic: its copies of the marks, the repeat loop, the frame rate, the count of
// skipped playback frames, and what a click or drag on it does (set the playhead, or with Option
// draw a repeat loop). Its widget paints it and passes clicks in as frames.
#include <QString>

#include <functional>

class QMPlayheadControl;

class QMScaleView {
public:
    static const QString toolTip;

    explicit QMScaleView(QMPlayheadControl* controller = nullptr)
        : m_timeLineController(controller)
    {
    }

    void setTimeLineController(QMPlayheadControl* controller) { m_timeLineController = controller; }
    void setNeedsDisplayHandler(std::function<void()> handler) { m_needsDisplay = std::move(handler); }

    int markIn() const { return m_markIn; }
    int markOut() const { return m_markOut; }
    void setMarkIn(int frame);
    void setMarkOut(int frame);

    // -1 means unset; there is a loop when both ends are set.
    int repeatLoopStart() const { return m_repeatLoopStart; }
    int repeatLoopEnd() const { return m_repeatLoopEnd; }
    bool hasRepeatLoop() const { return m_repeatLoopStart >= 0 && m_repeatLoopEnd >= 0; }
    // A start after the end pushes the end to start + 75.
    void setRepeatLoopStart(int start);
    // An end before the start pulls the start to end - 75 (at least 0).
    void setRepeatLoopEnd(int end);
    void clearRepeatLoop();

    int framesPerSecond() const { return m_framesPerSecond; }
    void setFramesPerSecond(int framesPerSecond); // anything but 25 or 30 is stored as 25

    int missedFrameDuringPlayback() const { return m_missedFrameDuringPlayback; }
    void setMissedFrameDuringPlayback(); // one more skipped frame

    // --- Click and drag, x in timeline frames ---
    // With Option a loop starts at the click; otherwise playback pauses and the playhead moves.
    void mouseDown(double x, bool optionKey);
    // movePlayheadWithEvent / moveRepeatLoopWithEvent. Answers whether x lies outside the visible
    // part of the timeline, where the widget sends periodic autoscroll events.
    bool mouseDragged(double x);
    // A periodic event while dragging outside: scroll towards the mouse and repeat the last move.
    void autoscroll();
    // Tidies the loop (an empty one is cleared, reversed ends are swapped) or settles the
    // playhead, and resumes a paused playback.
    void mouseUp();
    bool isDragging() const { return m_dragMode != DragMode::None; }

private:
    enum class DragMode { None, Playhead, RepeatLoop };

    void movePlayhead(double x);
    void moveRepeatLoop(double x);
    void needsDisplay() const;

    int m_markIn = 0;
    int m_markOut = 0;
    int m_repeatLoopStart = -1;
    int m_repeatLoopEnd = -1;
    QMPlayheadControl* m_timeLineController = nullptr;
    int m_framesPerSecond = 25;
    int m_missedFrameDuringPlayback = 0;
    std::function<void()> m_needsDisplay;

    DragMode m_dragMode = DragMode::None;
    bool m_resumePlayback = false;
    double m_lastDragX = 0;
};
