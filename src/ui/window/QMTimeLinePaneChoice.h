#pragma once
// Which widget fills the document window's lower pane: one line to change when the timeline's
// drawing arrives.
#include "ui/window/QMTimeLinePanePlaceholder.h"

using QMTimeLinePaneWidget = QMTimeLinePanePlaceholder;

inline QMTimeLinePaneWidget* qmMakeTimeLinePane(QMTimeLineController& controller, QWidget* parent)
{
    return new QMTimeLinePaneWidget(controller, parent);
}
