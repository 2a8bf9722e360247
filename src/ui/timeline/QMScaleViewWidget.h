#pragma once
// The time ruler above the timeline, 13 pixels high and as wide as the timeline at its zoom: ticks
// (every 5 frames at one pixel a frame, sparser or denser as the zoom asks), taller at whole
// seconds, times labelled m:ss.ff at every zoom with the frames in a lighter grey, the marks, the
// repeat loop, the playhead with its time. A click sets the playhead and Alt-drag draws a repeat
// loop (QMScaleView decides both); dragging beyond the visible part scrolls the timeline with
// periodic events every 0.1 s.
#include <QTimer>
#include <QWidget>

#include <vector>

class QMTimeLineView;

class QMScaleViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 13;
    static constexpr int autoscrollInterval = 100; // ms

    explicit QMScaleViewWidget(QMTimeLineView& controller, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isAutoscrolling() const { return m_autoscroll.isActive(); }

    double pixelsPerFrame() const { return m_pixelsPerFrame; }
    void setPixelsPerFrame(double pixelsPerFrame);

    // The ruler's spacing at a zoom: a tick every minorStep frames, a label every labelStep
    // (a multiple of it) so that labels labelWidth pixels wide never touch.
    struct Steps {
        int minorStep;
        int labelStep;
    };
    static Steps stepsFor(double pixelsPerFrame, int framesPerSecond, double labelWidth);
    // A label's two parts: "m:ss" and ".ff".
    static std::pair<QString, QString> labelParts(int frame, int framesPerSecond);
    // The frames labelled between two frames (inclusive) as painted, for tests and tools.
    std::vector<int> labelledFrames(int firstFrame, int lastFrame) const;

signals:
    // The drag ended; the timeline takes the keyboard again.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double labelWidth() const;

    QMTimeLineView& m_controller;
    QTimer m_autoscroll;
    double m_pixelsPerFrame = 1;
};
