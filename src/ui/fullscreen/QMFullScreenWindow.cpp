/*
 * Shows the scene on a whole screen and runs its own event loop until Escape or a close request. A
 * precise timer calls pass, which asks for a frame when the playhead has moved or the mouse
 * requested a redraw; paintGL draws it through the producer, and the buffer swap allows the next
 * one. Keys go to the timeline and mouse events to the scene view, so both act on the same objects
 * as the normal window. The view and the timeline are held by reference and must outlive the
 * window.
 */
#include "ui/fullscreen/QMFullScreenWindow.h"

#include "rendering/QMOpenGLView.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMKeyTranslation.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QTimer>

#include <GL/gl.h>

namespace {
// The loop's pass: take the events of the next 0.01 s, then draw when something changed.
constexpr int kPassMilliseconds = 10;
} // namespace

QMFullScreenWindow::QMFullScreenWindow(QMOpenGLView& view, QMTimeLineController& timeline, QScreen* screen)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate)
    , m_view(view)
    , m_timeline(timeline)
    , m_producer(timeline, view)
    , m_passTimer(new QTimer(this))
{
    setTitle(QStringLiteral("Quillmere Full Screen"));
    setScreen(screen ? screen : QGuiApplication::primaryScreen());
    setFlag(Qt::FramelessWindowHint);
    setCursor(Qt::BlankCursor);
    m_passTimer->setInterval(kPassMilliseconds);
    m_passTimer->setTimerType(Qt::PreciseTimer);
    connect(m_passTimer, &QTimer::timeout, this, &QMFullScreenWindow::pass);
    // The swap ends the frame in progress; until then pass asks for no other. The first one also
    // reports that the picture is really on screen.
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        m_drawPending = false;
        if (m_framesDrawn == 1 && m_shown)
            m_shown();
    });
}

QMFullScreenWindow::~QMFullScreenWindow() = default;

// Blocks until full screen ends and returns whether at least one frame was drawn.
bool QMFullScreenWindow::runFullScreen()
{
    m_timeline.postDocumentWillGoFullScreen();
    setGeometry(screen()->geometry());
    showFullScreen();
    if (!context() && !isExposed()) {
        // Contexts come with the first exposure; give the window system its turn.
        QCoreApplication::processEvents();
    }
    // The view is given device pixels: a 1920 × 1080 window at a ratio of 2 counts as 3840 × 2160.
    m_view.setMainScreenSize(size() * devicePixelRatio());
    m_view.setRunsFullScreen(true);
    requestActivate();
    m_passTimer->start();

    QEventLoop loop;
    // Points at a local object, so it is cleared as soon as the loop returns; the handlers test it
    // before use. If leaving was already requested while events were processed above, the loop is
    // not entered at all.
    m_loop = &loop;
    if (!m_escape)
        loop.exec();
    m_loop = nullptr;
    m_passTimer->stop();

    // Leave black, as the screen was taken.
    if (context() && isExposed()) {
        makeCurrent();
        for (int i = 0; i < 2; ++i) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
        doneCurrent();
    }
    m_view.setRunsFullScreen(false);
    hide();
    m_timeline.refreshDisplay();
    m_view.setNeedsDisplay(true);
    return m_framesDrawn > 0;
}

void QMFullScreenWindow::initializeGL() { }

void QMFullScreenWindow::paintGL()
{
    // Repeated for each frame, so a change of window size or pixel ratio reaches the view before
    // it draws.
    m_view.setMainScreenSize(size() * devicePixelRatio());
    // Remembered so that pass can tell whether the playhead has moved since this frame.
    m_drawnPlayhead = m_timeline.playhead();
    m_producer.drawOnScreen(m_drawnPlayhead);
    ++m_framesDrawn;
}

void QMFullScreenWindow::pass()
{
    if (m_escape) {
        if (m_loop)
            m_loop->quit();
        return;
    }
    // One frame at a time. Nothing is lost by waiting: the redraw request stays set, and a
    // playhead that moved meanwhile still differs from the drawn one at a later pass.
    if (m_drawPending)
        return;
    if (m_redrawRequested || m_timeline.playhead() != m_drawnPlayhead) {
        m_redrawRequested = false;
        m_drawPending = true;
        update();
    }
}

void QMFullScreenWindow::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Just sets the flag; the next pass, about 10 ms later, ends the loop.
    if (key == Qt::Key_Escape)
        m_escape = true;
    const QMKey timelineKey = qmTimeLineKey(key);
    if (timelineKey != QMKey::Other)
        m_timeline.keyDown(timelineKey, modifiers.testFlag(Qt::AltModifier));
}

void QMFullScreenWindow::keyPressEvent(QKeyEvent* event)
{
    handleKey(event->key(), event->modifiers());
}

QPointF QMFullScreenWindow::viewLocation(const QPointF& p) const
{
    // Qt counts y from the top, the scene view from the bottom: in a window 1080 high, y = 100
    // becomes 980.
    return { p.x(), height() - p.y() };
}

void QMFullScreenWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Kept until the button is released, so a drag tells the view whether it began with a single
    // or a double click.
    m_clickCount = 1;
    // A single click cancels a pending redraw.
    m_redrawRequested = false;
    m_view.mouseDown(viewLocation(event->position()), m_clickCount);
}

void QMFullScreenWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_clickCount = 2;
    m_view.mouseDown(viewLocation(event->position()), m_clickCount);
    m_redrawRequested = true;
}

void QMFullScreenWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    m_view.mouseDragged(viewLocation(event->position()), m_clickCount, mods.testFlag(Qt::ShiftModifier),
        mods.testFlag(Qt::AltModifier));
    m_redrawRequested = true;
}

void QMFullScreenWindow::mouseReleaseEvent(QMouseEvent*)
{
    m_clickCount = 0;
}

bool QMFullScreenWindow::event(QEvent* event)
{
    // A close request from the window system leaves full screen as Escape does, but ends the loop
    // at once. Without a running loop the flag alone keeps runFullScreen from entering it.
    if (event->type() == QEvent::Close) {
        m_escape = true;
        if (m_loop)
            m_loop->quit();
    }
    return QOpenGLWindow::event(event);
}
