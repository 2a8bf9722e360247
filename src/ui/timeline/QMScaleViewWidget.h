#pragma once
// The time ruler above the timeline, 13 pixels high and as wide as the timeline: ticks every 5
// frames, the marks, the repeat loop, the playhead with its time. A click sets the playhead and
// Alt-drag draws a repeat loop (QMScaleView decides both); dragging beyond the visible part
// scrolls the timeline with periodic events every 0.1 s.
#include <QTimer>
#include <QWidget>

class QMTimeLineView;

class QMScaleViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 13;
    static constexpr int autoscrollInterval = 100; // ms

    explicit QMScaleViewWidget(QMTimeLineView& controller, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isAutoscrolling() const { return m_autoscroll.isActive(); }

signals:
    // The drag ended; the timeline takes the keyboard again.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMTimeLineView& m_controller;
    QTimer m_autoscroll;
};
