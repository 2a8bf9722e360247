#pragma once
// Selection: a click selects the item under the mouse, or the row when there is none, and tells
// the inspector and the scene view's mark; Delete removes the selected seize point or item.
#include "timeline/QMTimeLineKeys.h"
#include "timeline/QMTimeLineTool.h"

#include <QPointF>

class QMAnimationGroup;

class QMSelectTool : public QMTimeLineTool {
public:
    using QMTimeLineTool::QMTimeLineTool;

    // The selected item, none for a click on a row.
    QMAnimationGroup* click(const QPointF& point);
    void deleteSelectedItem();
    // Delete and forward delete; false for other keys.
    bool keyDown(QMKey key);
};
