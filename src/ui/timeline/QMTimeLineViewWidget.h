#pragma once
// The timeline's document view: paints rows, item bars, the snap indicator, track-option shading
// and the playhead with its seize information, at a zoom of so many pixels per frame; passes
// clicks, keys, drops and the context menu to the controller in frames (the controller's own
// coordinates, one unit per frame), and shows an item's whole title as a tooltip when its bar
// cuts it. It is the display the timeline logic draws through: repaint
// requests arrive here, and what concerns its surroundings (size, scrolling, ruler, play state,
// inspector, the scene's selection mark) leaves as signals for the pane.
#include "timeline/QMTimeLineDisplay.h"

#include <QWidget>

#include <vector>

class QMTimeLineController;
struct QMCursorRect;

class QMTimeLineViewWidget : public QWidget, public QMTimeLineDisplay {
    Q_OBJECT
public:
    // Fills of the drawing.
    static QColor backgroundColor(); // (0.58, 0.6, 0.64)
    static QColor rowLineColor(); // (0.3, 0.34, 0.43), also the playhead line

    explicit QMTimeLineViewWidget(QMTimeLineController& controller, QWidget* parent = nullptr);
    ~QMTimeLineViewWidget() override;

    QMTimeLineController& controller() const { return m_controller; }
    QSize sizeHint() const override;

    // The time axis's zoom; the widget's width follows. Vertical sizes never change.
    double pixelsPerFrame() const { return m_pixelsPerFrame; }
    void setPixelsPerFrame(double pixelsPerFrame);
    // Between the controller's coordinates (frames across) and the widget's pixels.
    QPointF toView(const QPointF& point) const { return { point.x() * m_pixelsPerFrame, point.y() }; }
    QRectF toView(const QRectF& rect) const;
    QPointF toFrames(const QPointF& point) const { return { point.x() / m_pixelsPerFrame, point.y() }; }
    QRectF toFrames(const QRectF& rect) const;
    // The whole title of the item under the point when its bar shows only part of it.
    QString toolTipAt(const QPointF& point) const;

    // --- QMTimeLineDisplay ---
    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(const QRectF& rect) override;
    void frameSizeDidChange(const QSizeF& size) override;
    void scrollToPoint(const QPointF& origin) override;
    void rulerNeedsDisplay() override;
    void beep() override;
    void cursorRectsNeedReset() override;
    void inspectorNeedsUpdate() override;
    void playStateDidChange(bool playing) override;
    void selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType& indicator) override;

signals:
    void timeLineSizeChanged(const QSizeF& size);
    void scrollRequested(const QPointF& origin);
    void rulerUpdateRequested();
    void inspectorUpdateRequested();
    // A click hit an item: the document brings its inspector forward.
    void itemClicked();
    void playStateChanged(bool playing);
    void selectedItemIndicatorChanged(const QMSelectedItemIdicatorType& indicator);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawTracks(QPainter& painter, const QRectF& dirty) const;
    void drawItems(QPainter& painter, const QRectF& dirty) const;
    void drawDraggedAnimation(QPainter& painter) const;
    void drawSnappedObjectIndicator(QPainter& painter) const;
    void drawTrackOptions(QPainter& painter, const QRectF& dirty) const;
    void drawPlayhead(QPainter& painter) const;
    void drawSeizeInfo(QPainter& painter) const;
    void drawDropHint(QPainter& painter) const;

    QMTimeLineController& m_controller;
    std::vector<QMCursorRect> m_cursorRects;
    bool m_dragging = false;
    double m_pixelsPerFrame = 1;
};
