/*
 * Moves an item along its row while the mouse drags it, then turns the whole drag into one
 * undoable move. Each step starts from the frame the item has now and passes the wanted x through
 * snapping, the timeline's ends, the container and the neighbours, in that order. A container's
 * children are shifted by the same distance. On release the item and children go back to where the
 * press found them before the command is made.
 */
#include "timeline/QMMoveTool.h"

#include "timeline/QMSnapping.h"
#include "timeline/QMTimeLineController.h"

#include <algorithm>
#include <cmath>

QMItemDragTool::Grab QMMoveTool::grab(QMItemDrag& drag, const QPointF& point)
{
    drag.mode = QMDragMode::Move;
    drag.offset.setX(point.x() - drag.item->frame().x());
    return Grab::Taken;
}

void QMMoveTool::dragTo(QMItemDrag& drag, const QPointF& mouse)
{
    QMTimeLineController& t = timeLine();
    QMAnimationGroup& item = *drag.item;
    const QRectF f = item.frame();
    double x = mouse.x() - drag.offset.x();
    if (!drag.modifiers.option) {
        // A snap result counts only when above 0 after truncation to a whole frame. The left edge
        // has first choice; the right edge is tried when the left finds nothing.
        double s = std::trunc(snapping().snapPointForObject(item, x, drag.modifiers));
        if (s > 0) {
            x = s;
        } else {
            s = std::trunc(snapping().snapPointForObject(item, x + f.width(), drag.modifiers));
            if (s > 0)
                x = s - f.width();
        }
    }
    x = std::max(x, 0.0);
    if (x + f.width() > t.timeLineWidth())
        x = t.timeLineWidth() - f.width();
    // A container skips this limit because its children travel with it.
    if (!isContainer(item))
        x = layerRangeAdjustedPosition(QPointF(x, f.y()), item).x();

    const QMAnimationGroupPointers row = rowNeighbours(item);
    const auto collides = [&](double atX) {
        const QRectF wanted(atX, f.y(), f.width(), f.height());
        return std::any_of(
            row.begin(), row.end(), [&](const QMAnimationGroup* o) { return o->frame().intersects(wanted); });
    };
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        const QRectF o = (*it)->frame();
        if (!o.intersects(QRectF(x, f.y(), f.width(), f.height())))
            continue;
        // The item is put flush against the neighbour, on the side it came from. With the item at
        // 100, 20 wide, and a neighbour starting at 130, a wanted x of 115 becomes 110. Touching
        // edges do not count as intersecting.
        x = o.x() <= f.x() ? o.x() + o.width() : o.x() - f.width();
        // If the flush place is taken too, the item stays where it was before this step.
        if (collides(x))
            x = f.x();
        break;
    }

    if (isContainer(item))
        t.moveItems(t.itemsBelongingToLayerItem(item), x - f.x());
    item.setFrame(QRectF(x, f.y(), f.width(), f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMMoveTool::commit(const QMItemDrag& drag)
{
    if (!drag.moved)
        return;
    QMTimeLineController& t = timeLine();
    QMAnimationGroup* item = drag.item.get();
    const double newX = item->frame().x();
    const double distance = newX - drag.frameAtDown.x();
    // From 100 to 130 the children go back by 30, so the command starts from the state at the
    // press.
    if (isContainer(*item))
        t.moveItems(t.itemsBelongingToLayerItem(*item), -distance);
    item->setFrame(drag.frameAtDown);
    // A drag that ends where it began leaves no undo step.
    if (distance != 0)
        t.setAnimationOriginToFrame({ drag.item, drag.frameAtDown.x(), newX, 0, 0 });
}
