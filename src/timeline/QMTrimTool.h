#pragma once
// Dragging an item's left or right end (the press within the end's zone, Alt aside): the end
// snaps, keeps the item's minimum width and stays inside the container and clear of the
// neighbours. The release makes one resize command.
#include "timeline/QMItemDragTool.h"

class QMTrimTool : public QMItemDragTool {
public:
    static constexpr double resizeZoneWidth = 5;
    static constexpr double minimumContainerWidth = 125;
    static constexpr double minimumItemWidth = 10;

    using QMItemDragTool::QMItemDragTool;

    Grab grab(QMItemDrag& drag, const QPointF& point) override;
    void dragTo(QMItemDrag& drag, const QPointF& mouse) override;
    void commit(const QMItemDrag& drag) override;

private:
    void moveLeftEnd(QMItemDrag& drag, const QPointF& mouse);
    void moveRightEnd(QMItemDrag& drag, const QPointF& mouse);
};
