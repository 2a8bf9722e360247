/*
 * Draws one plane with an arrow to the chosen point and turns left-button presses and drags into a
 * new point. The point is held in world units and the scale is read at paint and pick time, so a
 * scale change needs just a repaint. The setters repaint without a signal; pick stores the point,
 * announces it and then repaints.
 */
#include "ui/window/QM3DSelectorWorldView.h"

#include "ui/window/QM3DSelectorModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

QM3DSelectorWorldView::QM3DSelectorWorldView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(90, 90);
    setFocusPolicy(Qt::ClickFocus);
}

void QM3DSelectorWorldView::setScaleSlider(QSlider* slider)
{
    m_scaleS = slider;
}

double QM3DSelectorWorldView::scale() const
{
    return m_scaleS ? m_scaleS->value() : 40.0;
}

void QM3DSelectorWorldView::setWorldSelectionX(double x)
{
    m_x = x;
    update();
}

void QM3DSelectorWorldView::setWorldSelectionY(double y)
{
    m_y = y;
    update();
}

void QM3DSelectorWorldView::setWorldSelection(double x, double y)
{
    m_x = x;
    m_y = y;
    update();
}

void QM3DSelectorWorldView::setWorldTitle(const QString& x, const QString& y, bool yFlipped)
{
    m_xTitleStr = x;
    m_yTitleStr = y;
    m_yFlipped = yFlipped;
    setAccessibleName(QStringLiteral("%1-%2 plane").arg(x, y));
    update();
}

void QM3DSelectorWorldView::setDisplayCoord(bool on)
{
    m_displayCoord = on;
    update();
}

void QM3DSelectorWorldView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn with y upward, as the picker's arithmetic has it.
    p.translate(0, height());
    // Mirroring after the move sends y = 0 to the bottom edge and y = height to the top.
    p.scale(1, -1);
    const QRectF b(0, 0, width(), height());
    const QPointF c = b.center();
    p.fillRect(b, Qt::black);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(0, c.y()), QPointF(b.width(), c.y()));
    p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), b.height()));

    const QPointF point = QM3DSelectorModel::viewPointForWorld(b, scale(), m_x, m_y, m_yFlipped);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.27f, 0.55f, 0.88f));
    p.drawPolygon(QM3DSelectorModel::arrowPolygon(b, point));

    // Texts upright again.
    p.resetTransform();
    QFont small = font();
    small.setPointSizeF(9);
    p.setFont(small);
    p.setPen(Qt::white);
    const QFontMetricsF fm(small);
    auto toScreen
        = [&](double x, double yUp, double textHeight) { return QPointF(x, height() - yUp - textHeight); };
    p.drawText(
        toScreen(b.width() - fm.horizontalAdvance(m_xTitleStr) - 1, c.y(), 0) + QPointF(0, -2), m_xTitleStr);
    // A flipped plane has its positive values below the centre, so the title goes to the bottom
    // end of the axis.
    const double yTitleUp = m_yFlipped ? 0 : b.height() - fm.height() + 1;
    p.drawText(QPointF(c.x() + 2, height() - yTitleUp - fm.descent()), m_yTitleStr);
    if (m_displayCoord) {
        const QString text = QM3DSelectorModel::coordinateText(m_x, m_y);
        const double w = fm.horizontalAdvance(text);
        const double h = fm.height();
        // The label is centred on the point, then held inside the view. The lower limit is applied
        // last, so text wider than the view starts at 1 and runs off the right.
        double left = std::min(point.x() - w / 2, b.width() - w - 1);
        double bottom = std::min(point.y() - h / 2 + 2, b.height() - h - 1);
        left = std::max(left, 1.0);
        bottom = std::max(bottom, 1.0);
        p.drawText(QPointF(left, height() - bottom - fm.descent()), text);
    }
}

void QM3DSelectorWorldView::pick(const QPointF& pos)
{
    const QRectF b(0, 0, width(), height());
    // Widget y grows downward, the model's upward. In a view 150 high, a press at y = 30 becomes
    // 120.
    const QPointF up(pos.x(), height() - pos.y());
    const QPointF world = QM3DSelectorModel::worldPointForView(b, scale(), up, m_yFlipped);
    m_x = world.x();
    m_y = world.y();
    // The point is stored before the signal, because receivers read it back from the sender.
    emit selectorWorldDidChange(this);
    update();
}

void QM3DSelectorWorldView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pick(event->position());
}

void QM3DSelectorWorldView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag may leave the widget; worldPointForView clamps the pointer, so the pick then stays on
    // the edge.
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

void QM3DSelectorWorldView::mouseReleaseEvent(QMouseEvent* event)
{
    // Announces the last pick again without reading the release position.
    if (event->button() == Qt::LeftButton)
        emit selectorWorldDidChange(this);
}
