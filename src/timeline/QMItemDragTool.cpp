/*
 * Works out the limits an item's container puts on a drag and which other items share its row.
 * Move, trim and seize tools pass in a wanted position or width and get back one that fits;
 * nothing here changes an item. A container is fitted around its children, while another item is
 * fitted inside the container found around its present frame.
 */
#include "timeline/QMItemDragTool.h"

#include "timeline/QMTimeLineController.h"

#include <algorithm>

QMAnimationGroupPointers QMItemDragTool::rowNeighbours(const QMAnimationGroup& item) const
{
    QMAnimationGroupPointers row = timeLine().itemsInLayer(item.layer(), item.track());
    std::erase(row, &item);
    return row;
}

const QMAnimationGroup* QMItemDragTool::containerAround(const QMAnimationGroup& item) const
{
    if (item.layer() == 0)
        return nullptr;
    // A shape layer of 0 means the track's media item is the container. Otherwise it is the first
    // item in the shape layer whose frame wholly encloses this one.
    const int shapeLayer = tracks().shapeLayerForLayer(item.layer(), item.track());
    if (shapeLayer == 0) {
        const QMAnimationGroup* media = timeLine().itemForTrackMedia(item.track());
        return media != &item ? media : nullptr;
    }
    const QRectF f = item.frame();
    for (QMAnimationGroup* candidate : timeLine().itemsInLayer(shapeLayer, item.track())) {
        const QRectF c = candidate->frame();
        if (candidate != &item && c.x() <= f.x() && f.x() + f.width() <= c.x() + c.width())
            return candidate;
    }
    return nullptr;
}

QPointF QMItemDragTool::layerRangeAdjustedPosition(
    const QPointF& position, const QMAnimationGroup& item) const
{
    QPointF p = position;
    if (isContainer(item)) {
        for (const QMAnimationGroup* child : timeLine().itemsBelongingToLayerItem(item))
            p.setX(std::min(p.x(), child->frame().x()));
        return p;
    }
    if (const QMAnimationGroup* container = containerAround(item)) {
        const QRectF c = container->frame();
        // In a container from 100 to 200, an item 30 wide asked to stand at 190 gets 170. The
        // inner max keeps the clamp's bounds in order when the item is wider than its container.
        p.setX(std::clamp(p.x(), c.x(), std::max(c.x(), c.x() + c.width() - item.frame().width())));
    }
    return p;
}

QSizeF QMItemDragTool::layerRangeAdjustedSize(const QSizeF& size, const QMAnimationGroup& item) const
{
    QSizeF s = size;
    const double x = item.frame().x();
    if (isContainer(item)) {
        for (const QMAnimationGroup* child : timeLine().itemsBelongingToLayerItem(item))
            s.setWidth(std::max(s.width(), child->frame().x() + child->frame().width() - x));
        return s;
    }
    if (const QMAnimationGroup* container = containerAround(item)) {
        const QRectF c = container->frame();
        // The width is measured from the item's present x, so its end stops at the container's
        // end.
        s.setWidth(std::min(s.width(), c.x() + c.width() - x));
    }
    return s;
}
