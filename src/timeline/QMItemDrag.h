#pragma once
// One press, drag and release on an item, as the select tool starts it and the move, trim and
// seize tools carry it on.
#include "show/QMItemQueries.h"

#include <QPointF>
#include <QRectF>

#include <memory>

// Modifier keys of a mouse event: Shift, Alt (no snapping; ends move instead of resizing) and
// Ctrl (slow motion).
struct QMMouseModifiers {
    bool shift = false;
    bool option = false;
    bool command = false;
};

enum class QMDragMode { None, Move, LeftEnd, RightEnd, SeizeKnob };

struct QMItemDrag {
    QMDragMode mode = QMDragMode::None;
    std::shared_ptr<QMAnimationGroup> item;
    QPointF offset; // of the mouse from the grabbed edge
    QRectF frameAtDown;
    bool newSeizePoint = false;
    float seizeTime = 0; // the dragged seize point at the press
    float seizeLevel = 0;
    bool moved = false; // any drag event arrived
    QMMouseModifiers modifiers; // of the last event
};
