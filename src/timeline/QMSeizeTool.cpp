/*
 * Turns a press on a behavior's strength curve into the drag of one knob. grab looks for a knob
 * under the press, or inserts one with Shift, and makes it the timeline's selected knob; dragTo
 * and commit read that index back and do nothing when it is negative. The drag edits the behavior
 * directly, and commit then hands the result to the controller as one command, using the start
 * values that grab kept.
 */
#include "timeline/QMSeizeTool.h"

#include "timeline/QMTimeLineController.h"

#include <algorithm>

namespace {

// Runs upwards from the frame's lower edge: with y 10 and height 31, a mouse y of 41 gives 0, 26
// gives 0.5 and 11 gives 1. At y 10 it gives 31/30, so dragTo clamps the result.
double levelAt(const QRectF& frame, double y)
{
    return (frame.y() + frame.height() - y) / (frame.height() - 1);
}

} // namespace

QMItemDragTool::Grab QMSeizeTool::grab(QMItemDrag& drag, const QPointF& point)
{
    QMAnimationGroup& item = *drag.item;
    QMBehavior* behavior = item.behavior();
    if (!behavior)
        return Grab::Passed;
    const QRectF f = item.frame();
    const float t = static_cast<float>(point.x() - f.x());
    const float level = static_cast<float>(levelAt(f, point.y()));
    const int knob = behavior->indexOfSeizePointAtTime(t, level);
    if (knob >= 0) {
        const QMSeizePoint p = behavior->seizePointAtIndex(knob);
        timeLine().setSelectedSeizeKnob(knob);
        drag.seizeTime = p.time;
        drag.seizeLevel = p.level;
    } else if (drag.modifiers.shift) {
        if (!behavior->supportsSeizePoints())
            return Grab::Refused;
        const int index = behavior->indexForNewSeizePointAtTime(t);
        if (index < 0 || !behavior->insertSeizePoint({ t, level }, index))
            return Grab::Passed;
        timeLine().setSelectedSeizeKnob(index);
        drag.newSeizePoint = true;
        invalidateTrack(item.track(), f.x());
    } else {
        return Grab::Passed;
    }
    drag.mode = QMDragMode::SeizeKnob;
    item.setAdditionalDisplays(2);
    setNeedsDisplay();
    return Grab::Taken;
}

void QMSeizeTool::dragTo(QMItemDrag& drag, const QPointF& mouse)
{
    QMAnimationGroup& item = *drag.item;
    QMBehavior* behavior = item.behavior();
    const int knob = timeLine().selectedSeizeKnob();
    if (!behavior || knob < 0)
        return;
    const QRectF f = item.frame();
    float t = static_cast<float>(std::clamp(mouse.x() - f.x(), 0.0, f.width()));
    const float level = static_cast<float>(std::clamp(levelAt(f, mouse.y()), 0.0, 1.0));
    t = behavior->adjustedTime(t, knob);
    behavior->setSeizePoint({ t, level }, knob);
    invalidateTrack(item.track(), f.x());
    setNeedsDisplay();
}

void QMSeizeTool::commit(const QMItemDrag& drag)
{
    QMBehavior* behavior = drag.item->behavior();
    const int knob = timeLine().selectedSeizeKnob();
    if (!behavior || knob < 0)
        return;
    if (drag.newSeizePoint) {
        // Re-inserted with undo, so insertion and dragging are one step.
        const QMSeizePoint p = behavior->seizePointAtIndex(knob);
        // The values are read before the knob goes. It has to go because addSeizePoint inserts a
        // point itself, at the same index.
        behavior->removeSeizePointAtIndex(knob);
        timeLine().addSeizePoint({ drag.item, knob, p.time, p.level });
    } else if (drag.moved) {
        // A knob that was pressed but not moved reaches neither branch, so a plain click makes no
        // command.
        const QMSeizePoint p = behavior->seizePointAtIndex(knob);
        timeLine().moveSeizePoint({ drag.item, knob, drag.seizeTime, drag.seizeLevel, p.time, p.level });
    }
}
