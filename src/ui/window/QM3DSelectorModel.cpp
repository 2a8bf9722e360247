/*
 * Maps points between world and view coordinates and derives the arrow, label and scale from plain
 * numbers. No state is kept, so results depend on the arguments alone.
 */
#include "ui/window/QM3DSelectorModel.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace QM3DSelectorModel {

QPointF viewPointForWorld(const QRectF& b, double s, double x, double vertical, bool yFlipped)
{
    const QPointF c = b.center();
    const double h = b.height();
    const double v = yFlipped ? -vertical : vertical;
    // A zero scale would divide by zero. Both axes use the height, so units stay square: height
    // 150 and scale 40 put x = 10 at 37.5 right of the centre.
    if (s == 0)
        return c;
    return { c.x() + x * h / s, c.y() + v * h / s };
}

QPointF worldPointForView(const QRectF& b, double s, QPointF p, bool yFlipped)
{
    const double px = std::clamp(p.x(), b.left(), b.left() + b.width());
    const double py = std::clamp(p.y(), b.top(), b.top() + b.height());
    const QPointF c = b.center();
    const double h = b.height();
    if (h == 0)
        return {};
    const double x = (px - c.x()) * s / h;
    double y = (py - c.y()) * s / h;
    if (yFlipped)
        y = -y;
    return { x, y };
}

QPolygonF arrowPolygon(const QRectF& b, QPointF viewPoint)
{
    const QPointF c = b.center();
    const double px = viewPoint.x() - c.x();
    const double py = viewPoint.y() - c.y();
    // atan covers the right half only; adding pi turns the angle round for points left of the
    // centre.
    double theta;
    if (px == 0)
        theta = py >= 0 ? M_PI / 2 : -M_PI / 2;
    else
        theta = std::atan(py / px) + (px < 0 ? M_PI : 0);
    // The unit arrow's tip is at (1, 1), root 2 from its tail and at 45 degrees, hence this
    // divisor and the pi/4 below. Points are rotated first, then scaled, then moved.
    const double scale = std::sqrt(px * px + py * py) / std::sqrt(2.0);
    const QPolygonF unit(
        { { 0, 0 }, { 0.7, 0.9 }, { 0.6, 1 }, { 1, 1 }, { 1, 0.6 }, { 0.9, 0.7 }, { 0, 0 } });
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(scale, scale);
    t.rotateRadians(theta - M_PI / 4);
    return t.map(unit);
}

QString coordinateText(double x, double vertical)
{
    auto one = [](double v) {
        QString text = QString::asprintf("%.0f", v);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    };
    return QStringLiteral("%1,%2").arg(one(x), one(vertical));
}

// A coordinate of m lies half a view height from the centre at 2m and a quarter at 4m. Scale 40
// becomes 60 for (30, 0, 0) and 20 for (5, 0, 0); the origin gives 0, raised to the minimum.
double adjustedScale(double s, double x, double y, double z, double minimum, double maximum)
{
    const double m = std::max({ std::abs(std::trunc(x)), std::abs(std::trunc(y)), std::abs(std::trunc(z)) });
    if (s <= 2 * m)
        s = 2 * m;
    if (4 * m <= s)
        s = 4 * m;
    return std::clamp(s, minimum, maximum);
}

} // namespace QM3DSelectorModel
