/*
 * Gives the tool classes their way into the controller: each method forwards a call to it, or
 * reads or writes one of its members directly. Nothing is stored here, so tools share the
 * controller's state and see its changes at once.
 */
#include "timeline/QMTimeLineTool.h"

#include "timeline/QMTimeLineController.h"

const QMTimeLineServices& QMTimeLineTool::services() const
{
    return m_timeLine.services();
}

QMLeftTimeLineView& QMTimeLineTool::tracks() const
{
    return *m_timeLine.m_leftTimeLineView;
}

void QMTimeLineTool::setNeedsDisplay() const
{
    m_timeLine.setNeedsDisplay();
}

void QMTimeLineTool::setNeedsDisplayInRect(const QRectF& rect) const
{
    m_timeLine.setNeedsDisplayInRect(rect);
}

void QMTimeLineTool::rulerNeedsDisplay() const
{
    m_timeLine.rulerNeedsDisplay();
}

void QMTimeLineTool::beep() const
{
    m_timeLine.beep();
}

void QMTimeLineTool::cursorRectsNeedReset() const
{
    m_timeLine.cursorRectsNeedReset();
}

void QMTimeLineTool::invalidateTrack(int track, double fromX) const
{
    m_timeLine.invalidateTrack(track, fromX);
}

bool QMTimeLineTool::rowOf(int track, int layer, double& y, double& height) const
{
    return m_timeLine.rowOf(track, layer, y, height);
}

void QMTimeLineTool::setSnappedObjectTime(int frame) const
{
    m_timeLine.m_snappedObjectTime = frame;
}

void QMTimeLineTool::storePlayhead(int frame) const
{
    // This bypasses the clamp in setPlayhead, so the caller has to pass a frame that lies inside
    // the timeline.
    m_timeLine.m_playhead = frame;
}
