/*
 * Holds the ruler's marks, repeat loop and missed-frame count, and turns mouse presses into
 * playhead moves or a new loop. The press picks the drag mode, and drags and autoscrolling follow
 * that mode until the release ends it. A playhead drag pauses running playback and resumes it on
 * release. Changes to the ruler's own values ask for a redraw through an optional callback, and
 * without a controller the mouse does nothing.
 */
#include "timeline/QMScaleView.h"

#include "timeline/QMPlayheadControl.h"

#include <algorithm>
#include <utility>

const QString QMScaleView::toolTip
    = QStringLiteral("Click to set playhead, option-click and drag to set repeat loop");

namespace {

// In frames; used when one end of the loop is set past the other.
constexpr int defaultLoopLength = 75;

} // namespace

void QMScaleView::needsDisplay() const
{
    if (m_needsDisplay)
        m_needsDisplay();
}

void QMScaleView::setMarkIn(int frame)
{
    m_markIn = frame;
    needsDisplay();
}

void QMScaleView::setMarkOut(int frame)
{
    m_markOut = frame;
    needsDisplay();
}

void QMScaleView::setRepeatLoopStart(int start)
{
    m_repeatLoopStart = start;
    // With a loop from 10 to 50, setting the start to 60 moves the end to 135, so the loop does
    // not run backwards.
    if (start > m_repeatLoopEnd)
        m_repeatLoopEnd = start + defaultLoopLength;
    needsDisplay();
}

void QMScaleView::setRepeatLoopEnd(int end)
{
    m_repeatLoopEnd = end;
    // With the start at 60, setting the end to 40 would put the start at -35, so it becomes 0.
    if (end < m_repeatLoopStart)
        m_repeatLoopStart = std::max(end - defaultLoopLength, 0);
    needsDisplay();
}

void QMScaleView::clearRepeatLoop()
{
    m_repeatLoopStart = -1;
    m_repeatLoopEnd = -1;
    needsDisplay();
}

void QMScaleView::setFramesPerSecond(int framesPerSecond)
{
    // Any rate other than 30 is taken as 25.
    m_framesPerSecond = framesPerSecond == 30 ? 30 : 25;
    needsDisplay();
}

void QMScaleView::setMissedFrameDuringPlayback()
{
    ++m_missedFrameDuringPlayback;
    needsDisplay();
}

// --- Click and drag ---

void QMScaleView::mouseDown(double x, bool optionKey)
{
    if (!m_timeLineController)
        return;
    m_lastDragX = x;
    const int frame = std::max(static_cast<int>(x), 0);
    if (optionKey) {
        m_dragMode = DragMode::RepeatLoop;
        // The loop begins with no length; if the drag does not widen it, the release clears it.
        m_repeatLoopStart = frame;
        m_repeatLoopEnd = frame;
        needsDisplay();
        return;
    }
    m_dragMode = DragMode::Playhead;
    // Playback is stopped first because its ticks would pull the playhead away from the mouse.
    m_resumePlayback = m_timeLineController->isPlaying();
    if (m_resumePlayback)
        m_timeLineController->play();
    m_timeLineController->setPlayhead(frame, false, false);
}

void QMScaleView::movePlayhead(double x)
{
    // Scrolling is left to the autoscroll during a drag, so the view does not jump to centre the
    // playhead.
    m_timeLineController->setPlayhead(static_cast<int>(x), false, true);
}

void QMScaleView::moveRepeatLoop(double x)
{
    // The end may lie before the start while dragging; the release puts them in order.
    m_repeatLoopEnd = std::max(static_cast<int>(x), 0);
    needsDisplay();
}

bool QMScaleView::mouseDragged(double x)
{
    if (!m_timeLineController || m_dragMode == DragMode::None)
        return false;
    m_lastDragX = x;
    if (m_dragMode == DragMode::RepeatLoop)
        moveRepeatLoop(x);
    else
        movePlayhead(x);
    const QRectF visible = m_timeLineController->visibleRect();
    // True tells the caller that the mouse is outside the visible part, where autoscrolling
    // applies.
    return x < visible.left() || x > visible.right();
}

void QMScaleView::autoscroll()
{
    if (!m_timeLineController || m_dragMode == DragMode::None)
        return;
    m_timeLineController->scrollFrameToVisible(m_lastDragX);
    // Repeats the drag at the last position, since the mouse may be held still while the view
    // scrolls.
    mouseDragged(m_lastDragX);
}

void QMScaleView::mouseUp()
{
    if (!m_timeLineController || m_dragMode == DragMode::None)
        return;
    // The mode is cleared before anything else, so a second release does nothing.
    const DragMode mode = std::exchange(m_dragMode, DragMode::None);
    if (mode == DragMode::RepeatLoop) {
        if (m_repeatLoopStart == m_repeatLoopEnd)
            clearRepeatLoop();
        else if (m_repeatLoopEnd < m_repeatLoopStart)
            std::swap(m_repeatLoopStart, m_repeatLoopEnd);
        needsDisplay();
        return;
    }
    // Sets the same frame once more, this time allowing the scroll that the drag held back, before
    // playback resumes from it.
    m_timeLineController->setPlayhead(m_timeLineController->playhead(), false, false);
    if (std::exchange(m_resumePlayback, false))
        m_timeLineController->play();
}
