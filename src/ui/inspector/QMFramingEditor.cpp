/*
 * Draws two windows over a thumbnail and turns mouse, wheel and key input into changes of their
 * centre and zoom. Framings are kept as fractions of the picture; pictureRect() and windowRect()
 * map them to widget pixels, and moveBy() maps pixel distances back. A user's change passes
 * through moveBy() or zoomBy(), which limit the framing, repaint and emit framingChanged().
 * setFramings() only stores and repaints, so a listener may call it from that signal without
 * starting a loop.
 */
#include "ui/inspector/QMFramingEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor kStartColour(90, 200, 90);
const QColor kEndColour(240, 150, 40);

// The centre a window of this zoom may have: the whole window inside the picture.
float clampedCentre(float centre, float zoom)
{
    // Half the window's side as a share of the picture. At zoom 2, if the bounds allow it, this is
    // 0.25, so the centre may lie from 0.25 to 0.75.
    const float half
        = 0.5f / std::clamp(zoom, QMBehaviorPanZoom::minimumZoom, QMBehaviorPanZoom::maximumZoom);
    return std::clamp(centre, half, 1.0f - half);
}

} // namespace

QMFramingEditor::QMFramingEditor(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Start and end framing"));
    setToolTip(QStringLiteral("Drag the green (start) or orange (end) window; the wheel over one zooms it"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 110);
    setCursor(Qt::OpenHandCursor);
}

void QMFramingEditor::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void QMFramingEditor::setFramings(const Framing& start, const Framing& end)
{
    m_start = start;
    m_end = end;
    update();
}

// The largest rectangle of the picture's shape inside a 4-pixel margin, centred. A 220 by 150
// widget without a picture leaves 212 by 142, and the 3:2 field becomes 212 by about 141.3.
QRectF QMFramingEditor::pictureRect() const
{
    const QSizeF picture = m_picture.isNull() ? QSizeF(3, 2) : QSizeF(m_picture.size());
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    const QSizeF fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF QMFramingEditor::windowRect(bool end) const
{
    float x, y, w, h;
    QMBehaviorPanZoom::windowOfFraming(end ? m_end : m_start, x, y, w, h);
    const QRectF p = pictureRect();
    return QRectF(p.left() + x * p.width(), p.top() + y * p.height(), w * p.width(), h * p.height());
}

int QMFramingEditor::windowAt(const QPointF& point) const
{
    // The end window is painted last and so lies on top, which is why it is tried first.
    for (const bool end : { true, false })
        if (windowRect(end).contains(point))
            return end ? 1 : 0;
    return -1;
}

void QMFramingEditor::moveBy(bool end, const QPointF& delta, bool final)
{
    Framing& f = end ? m_end : m_start;
    const QRectF p = pictureRect();
    // A widget no larger than its margins has no picture area to divide by.
    if (p.width() <= 0 || p.height() <= 0)
        return;
    // Pixels become fractions: 21.2 pixels on a picture 212 wide move the centre by 0.1. What
    // would go past the edge is dropped.
    f.centreX = clampedCentre(f.centreX + float(delta.x() / p.width()), f.zoom);
    f.centreY = clampedCentre(f.centreY + float(delta.y() / p.height()), f.zoom);
    update();
    emit framingChanged(end, f, final);
}

void QMFramingEditor::zoomBy(bool end, float factor)
{
    Framing& f = end ? m_end : m_start;
    f.zoom = std::clamp(f.zoom * factor, QMBehaviorPanZoom::minimumZoom, QMBehaviorPanZoom::maximumZoom);
    // Zooming out enlarges the window, so a centre near the edge must move in: going from zoom 2.2
    // to 2 lifts a centre of 0.23 to 0.25.
    f.centreX = clampedCentre(f.centreX, f.zoom);
    f.centreY = clampedCentre(f.centreY, f.zoom);
    update();
    // Each zoom step is a finished edit, as there is no release to wait for.
    emit framingChanged(end, f, true);
}

void QMFramingEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF p = pictureRect();
    if (m_picture.isNull()) {
        painter.fillRect(p, palette().color(QPalette::Mid));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(p, m_picture);
    }
    // What neither window shows is dimmed.
    painter.fillRect(p, QColor(0, 0, 0, isEnabled() ? 70 : 140));
    for (const bool end : { false, true }) {
        const QRectF w = windowRect(end);
        QColor colour = end ? kEndColour : kStartColour;
        if (!isEnabled())
            colour = colour.darker(160);
        // The heavier outline marks the window that the keys act on, so it appears only with
        // keyboard focus.
        painter.setPen(QPen(colour, (hasFocus() && m_selectedEnd == end) ? 2.5 : 1.5));
        painter.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 40));
        painter.drawRect(w.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(colour);
        // Start reads at its window's upper left, End at its lower right, so that windows of the
        // same place do not write over each other.
        painter.drawText(w.adjusted(4, 2, -4, -2),
            end ? Qt::AlignRight | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignTop,
            end ? QStringLiteral("End") : QStringLiteral("Start"));
    }
}

void QMFramingEditor::mousePressEvent(QMouseEvent* event)
{
    m_dragging = event->button() == Qt::LeftButton ? windowAt(event->position()) : -1;
    if (m_dragging >= 0) {
        // A press also chooses the window for the keys.
        m_selectedEnd = m_dragging == 1;
        m_last = event->position();
        setCursor(Qt::ClosedHandCursor);
        update();
    }
}

void QMFramingEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging < 0)
        return;
    const QPointF delta = event->position() - m_last;
    // Each move is measured from the last one, so a window held at an edge follows again as soon
    // as the pointer turns back.
    m_last = event->position();
    moveBy(m_dragging == 1, delta, false);
}

void QMFramingEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging < 0)
        return;
    const bool end = m_dragging == 1;
    m_dragging = -1;
    setCursor(Qt::OpenHandCursor);
    // Sent even when the pointer has not moved since the last event, because listeners need the
    // final flag to close the edit.
    moveBy(end, event->position() - m_last, true);
}

void QMFramingEditor::wheelEvent(QWheelEvent* event)
{
    const int window = windowAt(event->position());
    // An ignored event goes on to the parent, so a pane around the editor can still scroll.
    if (window < 0 || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    zoomBy(window == 1, event->angleDelta().y() > 0 ? 1.1f : 1.0f / 1.1f);
}

void QMFramingEditor::keyPressEvent(QKeyEvent* event)
{
    // Tab-free keys for the chosen window: arrows move it a step, + and - zoom it; S and E choose.
    const QRectF p = pictureRect();
    // A fiftieth of the picture's width, at least one pixel: a width of 212 gives 4.24 pixels. The
    // vertical keys use the same distance.
    const double step = std::max(1.0, p.width() / 50);
    switch (event->key()) {
    case Qt::Key_S:
        m_selectedEnd = false;
        update();
        return;
    case Qt::Key_E:
        m_selectedEnd = true;
        update();
        return;
    case Qt::Key_Left:
        return moveBy(m_selectedEnd, { -step, 0 }, true);
    case Qt::Key_Right:
        return moveBy(m_selectedEnd, { step, 0 }, true);
    case Qt::Key_Up:
        return moveBy(m_selectedEnd, { 0, -step }, true);
    case Qt::Key_Down:
        return moveBy(m_selectedEnd, { 0, step }, true);
    case Qt::Key_Plus:
    // Plus shares a key with the equals sign on many keyboards, so it works without Shift too.
    case Qt::Key_Equal:
        return zoomBy(m_selectedEnd, 1.1f);
    case Qt::Key_Minus:
        return zoomBy(m_selectedEnd, 1.0f / 1.1f);
    default:
        QWidget::keyPressEvent(event);
    }
}
