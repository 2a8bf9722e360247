#pragma once
// The arithmetic of the 3-D point picker: where a world point lies in one of its two plane views,
// which point a press picks, the arrow to the point, and how the shared scale follows the point.
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace QM3DSelectorModel {

// A world point (x, vertical) in a plane view of these bounds at scale s (world units over the
// view's height); yFlipped: the vertical value grows downward on screen. Screen y grows upward.
QPointF viewPointForWorld(const QRectF& bounds, double scale, double x, double vertical, bool yFlipped);
// The world point under a press, the pointer clamped to the bounds.
QPointF worldPointForView(const QRectF& bounds, double scale, QPointF pointer, bool yFlipped);
// The arrow from the centre to the view point, in view coordinates (y upward).
QPolygonF arrowPolygon(const QRectF& bounds, QPointF viewPoint);
// The coordinate label "%.0f,%.0f", "-0" shown as "0".
QString coordinateText(double x, double vertical);
// The scale after a new selection: 2m when the scale is at most 2m, then 4m when 4m is at most
// that (m the largest whole part of the coordinates' absolute values), within the slider's range.
double adjustedScale(double scale, double x, double y, double z, double minimum, double maximum);

} // namespace QM3DSelectorModel
