#pragma once
// Which widget fills the document window's lower pane.
#include "ui/timeline/QMTimeLinePane.h"

using QMTimeLinePaneWidget = QMTimeLinePane;

inline QMTimeLinePaneWidget* qmMakeTimeLinePane(QMTimeLineController& controller, QWidget* parent)
{
    return new QMTimeLinePaneWidget(controller, parent);
}
