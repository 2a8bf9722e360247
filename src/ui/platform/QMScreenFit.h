#pragma once
// Windows and panels where the user can see them: a frame moved and shrunk into the screen's
// free area, the size a first window takes on a screen, and Escape closing a panel.
#include <QRect>
#include <QSize>

class QWidget;

// The wanted frame inside the available area: shrunk to it (not below the minimum size, which
// wins when the area is smaller still), then moved so that it lies within it.
QRect qmFitRectInto(const QRect& wanted, const QRect& available, const QSize& minimum = {});
// A first window: four fifths of the area each way (at most 1600 × 1000), at its top left.
QRect qmFirstWindowFrame(const QRect& available, const QSize& minimum = {});
// The widget's outer frame fitted into the free area of the screen that holds its centre (or
// of the screen it is on).
void qmKeepOnScreen(QWidget& widget);
// Escape closes the widget, as it does a dialogue.
void qmCloseWithEscape(QWidget& widget);
