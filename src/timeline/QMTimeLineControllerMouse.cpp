// The mouse on the timeline: the select tool takes the click; a drag on an unlocked item goes
// to the seize, trim or move tool by where it was taken, slowed down with Ctrl and scrolled
// automatically when the mouse leaves the view; the release commits it.
#include "timeline/QMTimeLineController.h"

QMItemDragTool* QMTimeLineController::dragTool(QMDragMode mode)
{
    switch (mode) {
    case QMDragMode::Move:
        return &m_moveTool;
    case QMDragMode::LeftEnd:
    case QMDragMode::RightEnd:
        return &m_trimTool;
    case QMDragMode::SeizeKnob:
        return &m_seizeTool;
    case QMDragMode::None:
        break;
    }
    return nullptr;
}

bool QMTimeLineController::mouseDown(const QPointF& point, QMMouseModifiers modifiers)
{
    stopAutoscroll();
    m_drag = QMItemDrag();
    QMAnimationGroup* item = m_selectTool.click(point);
    if (!item || item->isLocked())
        return false;
    const QRectF f = item->frame();
    m_drag.item = sharedItem(item);
    m_drag.frameAtDown = f;
    m_drag.modifiers = modifiers;
    m_drag.offset = point - f.topLeft();
    m_mouseSlowDownStartPoint = point;
    // A knob before the ends, the ends before the middle.
    QMItemDragTool* const byPriority[] = { &m_seizeTool, &m_trimTool, &m_moveTool };
    for (QMItemDragTool* tool : byPriority) {
        switch (tool->grab(m_drag, point)) {
        case QMItemDragTool::Grab::Taken:
            return true;
        case QMItemDragTool::Grab::Refused:
            m_drag = QMItemDrag();
            return false;
        case QMItemDragTool::Grab::Passed:
            break;
        }
    }
    return true;
}

// With Command held the mouse counts for a third of its travel: from a start of 100, a mouse at
// 130 is taken as 110. Without it the start point follows the mouse, so slowing down begins where
// Command was pressed.
QPointF QMTimeLineController::slowedDown(const QPointF& point, QMMouseModifiers modifiers)
{
    if (!modifiers.command) {
        m_mouseSlowDownStartPoint = point;
        return point;
    }
    return m_mouseSlowDownStartPoint + (point - m_mouseSlowDownStartPoint) / 3;
}

void QMTimeLineController::dragStep(const QPointF& point, QMMouseModifiers modifiers)
{
    QMItemDragTool* tool = dragTool(m_drag.mode);
    if (!tool || !m_drag.item || !containsItem(m_drag.item.get()))
        return;
    const QPointF mouse = slowedDown(point, modifiers);
    m_drag.modifiers = modifiers;
    if (modifiers.option && m_drag.mode != QMDragMode::SeizeKnob)
        m_snapping.clearSnapIndicator();
    tool->dragTo(m_drag, mouse);
}

void QMTimeLineController::mouseDragged(const QPointF& point, QMMouseModifiers modifiers)
{
    if (m_drag.mode == QMDragMode::None)
        return;
    dragStep(point, modifiers);
    m_dragScreenPoint = point - m_visibleRect.topLeft(); // where the mouse is on the screen
    m_drag.modifiers = modifiers;
    const bool outside = !m_visibleRect.isEmpty() && !m_visibleRect.contains(point);
    if (outside && m_autoscrollTimer == 0 && m_services.clock)
        m_autoscrollTimer = m_services.clock->schedule([this] { autoscroll(); }, autoscrollInterval, true);
    else if (!outside)
        stopAutoscroll();
    setNeedsDisplay();
    m_drag.moved = true;
}

void QMTimeLineController::autoscroll()
{
    // The mouse stays where it is on the screen, so it stays as far outside after scrolling.
    const QPointF p = m_visibleRect.topLeft() + m_dragScreenPoint;
    QPointF origin = m_visibleRect.topLeft();
    if (p.x() < m_visibleRect.left())
        origin.rx() += p.x() - m_visibleRect.left();
    else if (p.x() > m_visibleRect.right())
        origin.rx() += p.x() - m_visibleRect.right();
    if (p.y() < m_visibleRect.top())
        origin.ry() += p.y() - m_visibleRect.top();
    else if (p.y() > m_visibleRect.bottom())
        origin.ry() += p.y() - m_visibleRect.bottom();
    scrollToPoint(origin);
    dragStep(m_visibleRect.topLeft() + m_dragScreenPoint, m_drag.modifiers);
}

void QMTimeLineController::stopAutoscroll()
{
    if (m_autoscrollTimer != 0 && m_services.clock)
        m_services.clock->cancel(m_autoscrollTimer);
    m_autoscrollTimer = 0;
}

void QMTimeLineController::mouseUp()
{
    stopAutoscroll();
    const QMItemDrag drag = m_drag;
    m_drag = QMItemDrag();
    QMItemDragTool* tool = dragTool(drag.mode);
    if (!tool || !drag.item || !containsItem(drag.item.get()))
        return;
    drag.item->setAdditionalDisplays(0);
    m_snapping.clearSnapIndicator();
    setNeedsDisplay();
    tool->commit(drag);
    if (drag.moved) {
        setPlayhead(m_playhead, false, true);
        updateInspector();
    }
}
