#pragma once
// Dragging an item along its row: it snaps, stays inside its container and does not overlap
// its neighbours; a container carries its items. The release makes one move command.
#include "timeline/QMItemDragTool.h"

class QMMoveTool : public QMItemDragTool {
public:
    using QMItemDragTool::QMItemDragTool;

    Grab grab(QMItemDrag& drag, const QPointF& point) override;
    void dragTo(QMItemDrag& drag, const QPointF& mouse) override;
    void commit(const QMItemDrag& drag) override;
};
