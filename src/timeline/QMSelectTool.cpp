/*
 * Changes the selection on a click and deletes what is selected. The controller holds the
 * selection: click sets it there, and keyDown reads the item and the knob back to choose the
 * command.
 */
#include "timeline/QMSelectTool.h"

#include "timeline/QMTimeLineController.h"

QMAnimationGroup* QMSelectTool::click(const QPointF& point)
{
    QMTimeLineController& t = timeLine();
    if (QMAnimationGroup* hit = t.itemAtPoint(point)) {
        t.selectItem(hit);
    } else {
        int track = -1;
        int layer = -1;
        tracks().convertY(point.y(), track, layer);
        t.selectRow(track, layer);
    }
    setNeedsDisplay();
    t.updateInspector();
    t.updateSelectedItemIndicator();
    return t.selectedItem();
}

void QMSelectTool::deleteSelectedItem()
{
    QMTimeLineController& t = timeLine();
    if (!t.selectedItem())
        return;
    t.deleteAnimation(t.selectedItem());
    // Also after a refused deletion.
    t.selectItem(nullptr);
}

bool QMSelectTool::keyDown(QMKey key)
{
    if (key != QMKey::Delete && key != QMKey::ForwardDelete)
        return false;
    QMTimeLineController& t = timeLine();
    QMAnimationGroup* selected = t.selectedItem();
    // The key counts as handled even when there is nothing to delete.
    if (!selected)
        return true;
    QMBehavior* behavior = selected->behavior();
    const int knob = t.selectedSeizeKnob();
    // A selected knob takes precedence over its item. The change carries the point's time and
    // level so that undo can insert it again.
    if (knob >= 0 && behavior) {
        const QMSeizePoint point = behavior->seizePointAtIndex(knob);
        t.deleteSeizePoint({ t.sharedItem(selected), knob, point.time, point.level });
    } else {
        deleteSelectedItem();
    }
    return true;
}
