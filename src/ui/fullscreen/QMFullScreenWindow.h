#pragma once
// Full-screen playback: an exclusive window over the whole screen that draws the document's scene
// view with swaps waiting for the vertical retrace, and runs its own loop until Escape. Keys go
// on to the timeline (Space plays and stops, arrows move the playhead); mouse drags move the
// camera as in the window's 3-D view. Frames come from the frame producer, as in the window.
// Other documents stop playing when one goes full screen.
#include "document/QMFrameProducer.h"

#include <QOpenGLWindow>

#include <functional>

class QEventLoop;
class QTimer;
class QMOpenGLView;
class QMTimeLineController;

class QMFullScreenWindow : public QOpenGLWindow {
    Q_OBJECT
public:
    QMFullScreenWindow(QMOpenGLView& view, QMTimeLineController& timeline, QScreen* screen = nullptr);
    ~QMFullScreenWindow() override;

    // Shows the window and returns after Escape (or when closed), the scene drawn again at the
    // playhead. False when no OpenGL context could be made for it.
    bool runFullScreen();
    qint64 framesDrawn() const { return m_framesDrawn; }
    // For tests and tools: what the loop does with a key the user pressed.
    void handleKey(int key, Qt::KeyboardModifiers modifiers);
    // Called once the window shows and has drawn its first frame.
    void setShownHandler(std::function<void()> handler) { m_shown = std::move(handler); }

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pass();
    QPointF viewLocation(const QPointF& p) const;

    QMOpenGLView& m_view;
    QMTimeLineController& m_timeline;
    QMFrameProducer m_producer;
    QEventLoop* m_loop = nullptr;
    QTimer* m_passTimer;
    bool m_escape = false;
    bool m_redrawRequested = true;
    bool m_drawPending = false;
    int m_drawnPlayhead = -1;
    int m_clickCount = 0;
    qint64 m_framesDrawn = 0;
    std::function<void()> m_shown;
};
