#pragma once
// Dragging a seize point (a knob of the behavior's strength curve); Shift on the curve inserts
// one first. The release makes one command: the insertion with its drag, or the move.
#include "timeline/QMItemDragTool.h"

class QMSeizeTool : public QMItemDragTool {
public:
    using QMItemDragTool::QMItemDragTool;

    // Passed for items without a behavior and presses beside the knobs; refused for Shift on a
    // behavior without seize points.
    Grab grab(QMItemDrag& drag, const QPointF& point) override;
    void dragTo(QMItemDrag& drag, const QPointF& mouse) override;
    void commit(const QMItemDrag& drag) override;
};
