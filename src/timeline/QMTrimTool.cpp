/*
 * Resizes an item by its left or right end. A press near an end makes grab choose that end and
 * store the mouse's distance from it; dragTo then moves the end on the item itself, so the change
 * shows while the mouse is down. The limits are applied one after another, snapping first and the
 * row's neighbours last, so a later limit overrides an earlier one. When the drag is over, commit
 * puts the old frame back and hands the timeline one resize holding the old and new values.
 */
#include "timeline/QMTrimTool.h"

#include "timeline/QMSnapping.h"
#include "timeline/QMTimeLineController.h"

#include <algorithm>
#include <cmath>
#include <limits>

QMItemDragTool::Grab QMTrimTool::grab(QMItemDrag& drag, const QPointF& point)
{
    // Alt moves the item wherever it was taken.
    if (drag.modifiers.option)
        return Grab::Passed;
    const QRectF f = drag.item->frame();
    // For an item at x 100 with width 50, a press left of 105 takes the left end and one right of
    // 145 the right end. In an item narrower than 10 the two zones overlap, and the left end wins
    // because it is tested first.
    const double dx = point.x() - f.x();
    if (dx < resizeZoneWidth) {
        drag.mode = QMDragMode::LeftEnd;
        drag.offset.setX(dx);
        return Grab::Taken;
    }
    if (dx > f.width() - resizeZoneWidth) {
        drag.mode = QMDragMode::RightEnd;
        drag.offset.setX(f.x() + f.width() - point.x());
        return Grab::Taken;
    }
    return Grab::Passed;
}

void QMTrimTool::dragTo(QMItemDrag& drag, const QPointF& mouse)
{
    if (drag.mode == QMDragMode::LeftEnd)
        moveLeftEnd(drag, mouse);
    else if (drag.mode == QMDragMode::RightEnd)
        moveRightEnd(drag, mouse);
}

void QMTrimTool::moveRightEnd(QMItemDrag& drag, const QPointF& mouse)
{
    QMAnimationGroup& item = *drag.item;
    const QRectF f = item.frame();
    const double timeLineWidth = timeLine().timeLineWidth();
    double right = mouse.x() + drag.offset.x();
    if (!drag.modifiers.option) {
        // A snap result that is zero or less, or not right of the item's start, is dropped and the
        // end stays with the mouse.
        const double s = std::trunc(snapping().snapPointForObject(item, right, drag.modifiers));
        if (s > 0 && s > f.x())
            right = s;
    }
    const double left = std::max(f.x(), 0.0);
    double width = right - f.x();
    if (left + width > timeLineWidth)
        width = timeLineWidth - left;
    width = std::max(width, isContainer(item) ? minimumContainerWidth : minimumItemWidth);
    width = layerRangeAdjustedSize(QSizeF(width, f.height()), item).width();
    double nearest = std::numeric_limits<double>::max();
    // The closest neighbour stops the end: an item at 100 dragged out to 260, with neighbours
    // starting at 200 and 240, gets width 100.
    for (const QMAnimationGroup* o : rowNeighbours(item)) {
        const double ox = o->frame().x();
        if (ox > f.x() && ox <= left + width)
            nearest = std::min(nearest, ox);
    }
    if (nearest != std::numeric_limits<double>::max())
        width = nearest - left;
    item.setFrame(QRectF(left, f.y(), width, f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMTrimTool::moveLeftEnd(QMItemDrag& drag, const QPointF& mouse)
{
    QMAnimationGroup& item = *drag.item;
    const QRectF f = item.frame();
    const double rightEnd = f.x() + f.width();
    double left = mouse.x() - drag.offset.x();
    if (!drag.modifiers.option) {
        const double s = std::trunc(snapping().snapPointForObject(item, left, drag.modifiers));
        if (s > 0 && s < rightEnd)
            left = s;
    }
    // The upper bound is held at zero or more because std::clamp needs its low bound not to exceed
    // its high one.
    left = std::clamp(left, 0.0, std::max(0.0, rightEnd));
    const double minimum = isContainer(item) ? minimumContainerWidth : minimumItemWidth;
    if (rightEnd - left < minimum)
        left = rightEnd - minimum;
    // The right end stays, so only the container's start limits a behavior item here.
    if (isContainer(item)) {
        left = layerRangeAdjustedPosition(QPointF(left, f.y()), item).x();
    } else if (const QMAnimationGroup* container = containerAround(item)) {
        left = std::max(left, container->frame().x());
    }
    for (const QMAnimationGroup* o : rowNeighbours(item)) {
        const double end = o->frame().x() + o->frame().width();
        if (o->frame().x() < f.x() && end > left)
            left = end;
    }
    item.setFrame(QRectF(left, f.y(), rightEnd - left, f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMTrimTool::commit(const QMItemDrag& drag)
{
    if (!drag.moved)
        return;
    QMAnimationGroup* item = drag.item.get();
    const QRectF now = item->frame();
    // The frame at the press is restored before the command is made, so the item does not already
    // hold the new size. A drag that ends with the same x and width makes no command.
    item->setFrame(drag.frameAtDown);
    if (now.x() != drag.frameAtDown.x() || now.width() != drag.frameAtDown.width())
        timeLine().setAnimationSizeToFrame(
            { drag.item, drag.frameAtDown.x(), now.x(), drag.frameAtDown.width(), now.width() });
}
