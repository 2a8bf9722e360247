/*
 * Joins a QMOpenGLView to a Qt widget. Redraw requests to the view become update() calls, and Qt
 * later answers them with paintGL(), which draws through the producer if there is one and
 * otherwise through the view. Mouse events go the other way, with their positions flipped and a
 * click count kept from press to release.
 */
#include "ui/scene/QMOpenGLViewWidget.h"

#include "document/QMFrameProducer.h"

#include <QMouseEvent>

QMWidgetOpenGLView::QMWidgetOpenGLView(QMOpenGLViewWidget& widget)
    : m_widget(widget)
{
    // Playing on, a picture read again after a jump shows small for a moment instead of holding
    // the show up.
    setMayShowProxies(true);
}

void QMWidgetOpenGLView::setNeedsDisplay(bool flag)
{
    // The base class hears of the request even while drawing is off; only the widget's paint is
    // held back.
    QMOpenGLView::setNeedsDisplay(flag);
    if (flag && m_widget.drawingEnabled())
        m_widget.update();
}

void QMWidgetOpenGLView::display()
{
    // Schedules a paint rather than drawing at once, so the picture changes when Qt next calls
    // paintGL().
    clearNeedsDisplay();
    if (m_widget.drawingEnabled())
        m_widget.update();
}

bool QMWidgetOpenGLView::windowIsVisible() const
{
    return m_widget.isVisible() && m_widget.drawingEnabled();
}

QMOpenGLViewWidget::QMOpenGLViewWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , m_view(*this)
{
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("3-D view"));
}

QMOpenGLViewWidget::~QMOpenGLViewWidget()
{
    // Display lists and textures live in the share group; only this widget's buffers go.
    makeCurrent();
    doneCurrent();
}

void QMOpenGLViewWidget::setDrawingEnabled(bool enabled)
{
    m_drawingEnabled = enabled;
    // Makes up for the requests that were not passed on while drawing was off.
    if (enabled)
        update();
}

void QMOpenGLViewWidget::initializeGL()
{
    m_view.setBounds(QSizeF(width() * devicePixelRatioF(), height() * devicePixelRatioF()));
}

void QMOpenGLViewWidget::resizeGL(int width, int height)
{
    const double ratio = devicePixelRatioF();
    // Qt gives logical sizes, but the view's bounds are in device pixels: 720 × 420 at a ratio of
    // 2 becomes 1440 × 840.
    m_view.setBounds(QSizeF(width * ratio, height * ratio));
}

void QMOpenGLViewWidget::paintGL()
{
    if (!m_drawingEnabled)
        return;
    // Cleared before drawing, so that a request made during the drawing is not wiped out
    // afterwards.
    m_view.clearNeedsDisplay();
    if (m_producer)
        m_producer->drawOnScreen(m_producer->playhead());
    else
        m_view.drawRect();
    ++m_framesDrawn;
    if (m_frameDrawn)
        m_frameDrawn();
}

QPointF QMOpenGLViewWidget::viewLocation(const QPointF& p) const
{
    // The view's y grows upwards.
    return { p.x(), height() - p.y() };
}

void QMOpenGLViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QOpenGLWidget::mousePressEvent(event);
    m_clickCount = 1;
    m_view.mouseDown(viewLocation(event->position()), m_clickCount);
}

void QMOpenGLViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QOpenGLWidget::mouseDoubleClickEvent(event);
    // Qt sends this event in place of the second press, so the count is set here, and a drag that
    // follows carries 2 until the release.
    m_clickCount = 2;
    m_view.mouseDown(viewLocation(event->position()), m_clickCount);
}

void QMOpenGLViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held ones are tested.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    m_view.mouseDragged(viewLocation(event->position()), m_clickCount, mods.testFlag(Qt::ShiftModifier),
        mods.testFlag(Qt::AltModifier));
}

void QMOpenGLViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_clickCount = 0;
    // The window takes the keys again (they go to the timeline).
    if (window())
        window()->setFocus();
    QOpenGLWidget::mouseReleaseEvent(event);
}
