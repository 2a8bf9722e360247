#pragma once
// The two framings of a pan and zoom on a thumbnail of the picture: the start window (green) and
// the end window (orange). Dragging a window moves it, the wheel over it zooms it; the windows
// stay inside the picture as the behavior keeps them.
#include "animation/behaviors/QMBehaviorPanZoom.h"

#include <QImage>
#include <QWidget>

class QMFramingEditor : public QWidget {
    Q_OBJECT
public:
    using Framing = QMBehaviorPanZoom::Framing;

    explicit QMFramingEditor(QWidget* parent = nullptr);

    // The picture shown under the windows; a null one shows a neutral 3:2 field.
    void setPicture(const QImage& picture);
    void setFramings(const Framing& start, const Framing& end);
    Framing framing(bool end) const { return end ? m_end : m_start; }

    // Where a framing lies on the widget, and the framing a drag makes of one (for tests too).
    QRectF windowRect(bool end) const;
    QRectF pictureRect() const;

    QSize sizeHint() const override { return { 220, 150 }; }

signals:
    // The user moved or zoomed a window; final when the drag ended (one undo step).
    void framingChanged(bool end, const QMBehaviorPanZoom::Framing& framing, bool final);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The window under a point, the end one first where they overlap; -1 for none.
    int windowAt(const QPointF& point) const;
    void moveBy(bool end, const QPointF& delta, bool final);
    void zoomBy(bool end, float factor);

    QImage m_picture;
    Framing m_start;
    Framing m_end;
    int m_dragging = -1;
    bool m_selectedEnd = true; // the window the keys move
    QPointF m_last;
};
