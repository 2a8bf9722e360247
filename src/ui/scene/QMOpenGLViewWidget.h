#pragma once
// The document's 3-D view on screen: a QOpenGLWidget in the process's share group that draws the
// scene through its QMOpenGLView (the same drawing as export and the command line) and turns
// mouse drags into camera moves: plain drag moves, Shift zooms, Alt turns, Alt+Shift rolls.
#include "rendering/QMOpenGLView.h"

#include <QOpenGLWidget>

#include <functional>

class QMFrameProducer;
class QMOpenGLViewWidget;

// The view whose redraw requests become the widget's paints.
class QMWidgetOpenGLView : public QMOpenGLView {
public:
    explicit QMWidgetOpenGLView(QMOpenGLViewWidget& widget);
    void setNeedsDisplay(bool flag) override;
    void display() override;
    bool windowIsVisible() const override;

private:
    QMOpenGLViewWidget& m_widget;
};

class QMOpenGLViewWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit QMOpenGLViewWidget(QWidget* parent = nullptr);
    ~QMOpenGLViewWidget() override;

    QMOpenGLView& view() { return m_view; }
    const QMOpenGLView& view() const { return m_view; }
    // Workspace views draw only while shown; drawing off skips paints without clearing.
    void setDrawingEnabled(bool enabled);
    bool drawingEnabled() const { return m_drawingEnabled; }
    // Frames drawn since creation.
    qint64 framesDrawn() const { return m_framesDrawn; }
    // The document's main view draws its frames through the producer (at the timeline's
    // playhead), the way export and full screen make them; without one it draws its scene.
    void setFrameProducer(QMFrameProducer* producer) { m_producer = producer; }
    QMFrameProducer* frameProducer() const { return m_producer; }
    // Called after every drawn frame (the memory estimate).
    void setFrameDrawnHandler(std::function<void()> handler) { m_frameDrawn = std::move(handler); }

    QSize sizeHint() const override { return { 720, 420 }; }
    QSize minimumSizeHint() const override { return { 160, 120 }; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF viewLocation(const QPointF& widgetPosition) const;

    QMWidgetOpenGLView m_view;
    QMFrameProducer* m_producer = nullptr;
    bool m_drawingEnabled = true;
    int m_clickCount = 0;
    qint64 m_framesDrawn = 0;
    std::function<void()> m_frameDrawn;
};
