#include "ui/timeline/QMScaleViewWidget.h"

#include "timeline/QMTimeLineView.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QMScaleViewWidget::QMScaleViewWidget(QMTimeLineView& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("QMScaleView"));
    setAccessibleName(QStringLiteral("Time ruler"));
    setAccessibleDescription(QMScaleView::toolTip);
    setToolTip(QMScaleView::toolTip);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(rulerHeight);
    m_autoscroll.setInterval(autoscrollInterval);
    connect(&m_autoscroll, &QTimer::timeout, this, [this] { m_controller.scaleView().autoscroll(); });
}

QSize QMScaleViewWidget::sizeHint() const
{
    return { int(std::ceil(m_controller.timeLineWidth())), rulerHeight };
}

void QMScaleViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.setClipRect(dirty);
    const QMScaleView& scale = m_controller.scaleView();
    const int fps = scale.framesPerSecond();

    // 1. Background.
    p.fillRect(dirty, QMTimeLineArtwork::rgb(0.76, 0.78, 0.83));

    // 2. Ticks every 5 frames; whole seconds reach higher.
    const int first = std::max(0, (dirty.left() - 2) / 5 * 5);
    for (int frame = first; frame <= dirty.right() + 1; frame += 5) {
        const bool second = frame % fps == 0;
        const QRectF tick(frame, second ? 5 : 8, 1, second ? 7 : 4);
        p.fillRect(tick, QMTimeLineArtwork::grey(0.4));
        p.fillRect(tick.translated(1, 0), Qt::white);
    }
    p.fillRect(
        QRectF(dirty.left(), rulerHeight - 1, dirty.width(), 1), QMTimeLineArtwork::rgb(0.3, 0.34, 0.43));

    // 3. Marks: what lies outside them is darkened, the flags at half opacity.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    QColor shade = QMTimeLineArtwork::grey(0.85);
    shade.setAlphaF(0.85f);
    if (scale.markIn() > 0)
        p.fillRect(QRectF(0, 0, scale.markIn(), rulerHeight), shade);
    if (scale.markOut() > 0)
        p.fillRect(QRectF(scale.markOut(), 0, width() - scale.markOut(), rulerHeight), shade);
    p.restore();
    p.setOpacity(0.5);
    const QSize markSize = QMTimeLineArtwork::iconSize(QMTimeLineIcon::MarkIn);
    if (scale.markIn() > 0)
        QMTimeLineArtwork::drawIcon(p, QMTimeLineIcon::MarkIn, QPointF(scale.markIn() - markSize.width(), 0));
    if (scale.markOut() > 0)
        QMTimeLineArtwork::drawIcon(p, QMTimeLineIcon::MarkOut, QPointF(scale.markOut(), 0));
    p.setOpacity(1);

    // 4. The repeat loop in the selection colour.
    if (scale.hasRepeatLoop()) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        const int start = std::min(scale.repeatLoopStart(), scale.repeatLoopEnd());
        const int end = std::max(scale.repeatLoopStart(), scale.repeatLoopEnd());
        p.fillRect(QRectF(start, 0, end - start, rulerHeight - 1), palette().color(QPalette::Highlight));
        p.restore();
    }

    // 5. The playhead, coloured by the frames missed during playback.
    const int playhead = m_controller.playhead();
    const int missed = scale.missedFrameDuringPlayback();
    const QMTimeLineIcon icon = missed == 0 ? QMTimeLineIcon::Playhead
        : missed <= 5                       ? QMTimeLineIcon::PlayheadYellow
                                            : QMTimeLineIcon::PlayheadRed;
    const QSize size = QMTimeLineArtwork::iconSize(icon);
    QMTimeLineArtwork::drawIcon(
        p, icon, QPointF(playhead - size.width() / 2, rulerHeight - 1 - size.height()));
    p.fillRect(QRectF(playhead, rulerHeight - 1, 1, 1), QMTimeLineArtwork::grey(0.4));

    // 6. Its time, to the right unless the visible edge is near.
    const QString time = QMAnimationGroupPainter::timeText(playhead, fps, false);
    const double visibleRight = m_controller.visibleRect().right();
    const double x = playhead > visibleRight - 100 ? playhead - 52 : playhead + 11;
    p.setFont(QMTimeLineArtwork::timeFont());
    p.setPen(Qt::black);
    p.drawText(QPointF(x, rulerHeight - 2), time);
}

void QMScaleViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_controller.scaleView().mouseDown(event->position().x(), event->modifiers().testFlag(Qt::AltModifier));
    update();
}

void QMScaleViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    QMScaleView& scale = m_controller.scaleView();
    if (!scale.isDragging())
        return;
    const bool outside = scale.mouseDragged(event->position().x());
    if (outside && !m_autoscroll.isActive())
        m_autoscroll.start();
    else if (!outside)
        m_autoscroll.stop();
    update();
}

void QMScaleViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_autoscroll.stop();
    QMScaleView& scale = m_controller.scaleView();
    if (!scale.isDragging())
        return;
    scale.mouseUp();
    update();
    emit dragFinished();
}
