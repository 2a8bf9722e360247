/*
 * Draws the time ruler and turns mouse positions into frames for the controller's scale view,
 * which holds the marks, the repeat loop and the drag. Painting and input share one zoom,
 * m_pixelsPerFrame: frames times it give pixels, pixels divided by it give frames. The spacing of
 * ticks and labels comes from stepsFor, which both paintEvent and labelledFrames ask. A left press
 * goes to the scale view; moves and the release count only while it reports a drag, and moves also
 * switch the autoscroll timer on and off.
 */
#include "ui/timeline/QMScaleViewWidget.h"

#include "timeline/QMTimeLineView.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QFontMetricsF>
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
    // A mouse held still outside the visible part sends no move events, so the timer keeps the
    // scrolling going.
    connect(&m_autoscroll, &QTimer::timeout, this, [this] { m_controller.scaleView().autoscroll(); });
}

QSize QMScaleViewWidget::sizeHint() const
{
    // Rounded up so the last part of a frame still gets a pixel: a timeline width of 301 at 0.5
    // gives 151.
    return { int(std::ceil(m_controller.timeLineWidth() * m_pixelsPerFrame)), rulerHeight };
}

void QMScaleViewWidget::setPixelsPerFrame(double pixelsPerFrame)
{
    // The negated comparison turns away NaN as well as zero and negative zooms, which matters
    // because painting and mouse handling divide by this value.
    if (!(pixelsPerFrame > 0) || pixelsPerFrame == m_pixelsPerFrame)
        return;
    m_pixelsPerFrame = pixelsPerFrame;
    update();
}

// Ticks take the first candidate at least 5 pixels wide; labels take the first multiple of it with
// 12 pixels to spare. At 1 pixel a frame, 24 fps and labels 50 wide, ticks come every 5 frames; 24
// and 48 are too narrow for the 62 needed, so labels come every 120.
QMScaleViewWidget::Steps QMScaleViewWidget::stepsFor(double pixelsPerFrame, int fps, double labelWidth)
{
    // Steps a viewer reads without counting: frames, fifths of a second... up to an hour.
    const int second = std::max(1, fps);
    const int candidates[] = { 1, 5, 10, second, 2 * second, 5 * second, 10 * second, 15 * second,
        30 * second, 60 * second, 120 * second, 300 * second, 600 * second, 1800 * second, 3600 * second };
    // The hour stands when no candidate is wide enough, so both steps are at least 1 and callers
    // can divide by them and loop with them.
    Steps steps { candidates[std::size(candidates) - 1], candidates[std::size(candidates) - 1] };
    for (int step : candidates)
        if (step * pixelsPerFrame >= 5) {
            steps.minorStep = step;
            break;
        }
    // Labels must fall on ticks, since paintEvent draws the tall tick of a label only at frames
    // its tick loop visits.
    for (int step : candidates)
        if (step % steps.minorStep == 0 && step * pixelsPerFrame >= labelWidth + 12) {
            steps.labelStep = step;
            break;
        }
    steps.labelStep = std::max(steps.labelStep, steps.minorStep);
    return steps;
}

std::pair<QString, QString> QMScaleViewWidget::labelParts(int frame, int fps)
{
    fps = std::max(1, fps);
    const int seconds = frame / fps;
    // At 25 fps frame 1637 is 65 seconds and 12 frames, so the parts are "1:05" and ".12". Minutes
    // run on past 59.
    return { QString::asprintf("%d:%02d", seconds / 60, seconds % 60),
        QString::asprintf(".%02d", frame % fps) };
}

double QMScaleViewWidget::labelWidth() const
{
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    // A fixed text keeps the label spacing the same whichever times are in view.
    return metrics.horizontalAdvance(QStringLiteral("88:88.88"));
}

std::vector<int> QMScaleViewWidget::labelledFrames(int firstFrame, int lastFrame) const
{
    const Steps steps = stepsFor(m_pixelsPerFrame, m_controller.scaleView().framesPerSecond(), labelWidth());
    std::vector<int> frames;
    // Starting from a multiple of the step keeps labels on the same frames whatever range is asked
    // for. With a step of 50 and a first frame of 60 the loop begins at 50, which the test below
    // drops, and the list starts at 100.
    for (int f = std::max(0, firstFrame) / steps.labelStep * steps.labelStep; f <= lastFrame;
         f += steps.labelStep)
        if (f >= firstFrame)
            frames.push_back(f);
    return frames;
}

void QMScaleViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.setClipRect(dirty);
    const QMScaleView& scale = m_controller.scaleView();
    const int fps = scale.framesPerSecond();
    const double z = m_pixelsPerFrame;
    // Whole pixels keep lines sharp at fractional zooms and put everything drawn for one frame in
    // the same column.
    const auto at = [z](double frame) { return std::floor(frame * z); };

    // 1. Background.
    p.fillRect(dirty, QMTimeLineArtwork::rgb(0.76, 0.78, 0.83));

    // The playhead's time, to the right unless the visible edge is near; labels keep clear of it.
    const int playhead = m_controller.playhead();
    const QString time = QMAnimationGroupPainter::timeText(playhead, fps, false);
    const QFontMetricsF timeMetrics(QMTimeLineArtwork::timeFont());
    const double visibleRight = m_controller.visibleRect().right() * z;
    // With the visible edge at pixel 500, a playhead at 390 has its time start at 401, while one
    // at 410 is within 100 of the edge and has it start at 358.
    const double timeX = at(playhead) > visibleRight - 100 ? at(playhead) - 52 : at(playhead) + 11;
    const double timeEnd = timeX + timeMetrics.horizontalAdvance(time) + 4;

    // 2. Ticks; whole seconds reach higher. Labels at their own, sparser steps.
    const Steps steps = stepsFor(z, fps, labelWidth());
    // Reaches back by a label's width, because a label that starts left of the dirty area can
    // extend into it.
    const int firstFrame = std::max(0, int(std::floor((dirty.left() - labelWidth() - 4) / z)));
    const int lastFrame = int(std::ceil((dirty.right() + 2) / z));
    const int first = firstFrame / steps.minorStep * steps.minorStep;
    for (int frame = first; frame <= lastFrame; frame += steps.minorStep) {
        // Ticks of all three heights end just above the bottom line at y 12: labelled ones start
        // at 1, whole seconds at 5 and the others at 8.
        const bool second = frame % std::max(1, fps) == 0;
        const bool labelled = frame > 0 && frame % steps.labelStep == 0;
        const QRectF tick = labelled ? QRectF(at(frame), 1, 1, rulerHeight - 2)
                                     : QRectF(at(frame), second ? 5 : 8, 1, second ? 7 : 4);
        p.fillRect(tick, QMTimeLineArtwork::grey(0.4));
        p.fillRect(tick.translated(1, 0), Qt::white);
    }
    // The labels sit above the short ticks, right of their own tick; the start needs none.
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    p.setFont(QMTimeLineArtwork::labelFont());
    const double baseline = std::ceil(metrics.ascent() - metrics.descent()) + 1;
    for (int frame : labelledFrames(firstFrame, lastFrame)) {
        if (frame == 0)
            continue;
        const auto [whole, frames] = labelParts(frame, fps);
        const double start = at(frame) + 3;
        const double width = metrics.horizontalAdvance(whole) + metrics.horizontalAdvance(frames);
        // A label that would run into the playhead's time is left out whole; its tall tick stays.
        if (start + width >= timeX - 2 && start <= timeEnd)
            continue;
        // Over the tops of whole-second ticks, clear of the short ones below.
        p.fillRect(QRectF(start - 1, 0, width + 2, baseline + 1), QMTimeLineArtwork::rgb(0.76, 0.78, 0.83));
        // Softer than the playhead's own time, which stays the darkest text of the ruler.
        p.setPen(QMTimeLineArtwork::grey(0.27));
        p.drawText(QPointF(start, baseline), whole);
        // The frames apart: lighter, after the seconds.
        p.setPen(QMTimeLineArtwork::grey(0.5));
        p.drawText(QPointF(start + metrics.horizontalAdvance(whole), baseline), frames);
    }
    p.fillRect(
        QRectF(dirty.left(), rulerHeight - 1, dirty.width(), 1), QMTimeLineArtwork::rgb(0.3, 0.34, 0.43));

    // 3. Marks: what lies outside them is darkened, the flags at half opacity.
    p.save();
    // Multiplying darkens what is already painted, so ticks and labels still show through the
    // shade.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    QColor shade = QMTimeLineArtwork::grey(0.85);
    shade.setAlphaF(0.85f);
    // A mark at 0 counts as not set: it gets neither shade nor flag.
    if (scale.markIn() > 0)
        p.fillRect(QRectF(0, 0, at(scale.markIn()), rulerHeight), shade);
    if (scale.markOut() > 0)
        p.fillRect(QRectF(at(scale.markOut()), 0, width() - at(scale.markOut()), rulerHeight), shade);
    p.restore();
    p.setOpacity(0.5);
    const QSize markSize = QMTimeLineArtwork::iconSize(QMTimeLineIcon::MarkIn);
    // Moved left by its own width, the flag ends at the mark-in frame, while the mark-out flag
    // begins at its frame; both lie on the shaded side.
    if (scale.markIn() > 0)
        QMTimeLineArtwork::drawIcon(
            p, QMTimeLineIcon::MarkIn, QPointF(at(scale.markIn()) - markSize.width(), 0));
    if (scale.markOut() > 0)
        QMTimeLineArtwork::drawIcon(p, QMTimeLineIcon::MarkOut, QPointF(at(scale.markOut()), 0));
    p.setOpacity(1);

    // 4. The repeat loop in the selection colour.
    if (scale.hasRepeatLoop()) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        // The loop's ends can come in either order; sorting them keeps the rectangle's width from
        // going negative.
        const int start = std::min(scale.repeatLoopStart(), scale.repeatLoopEnd());
        const int end = std::max(scale.repeatLoopStart(), scale.repeatLoopEnd());
        p.fillRect(
            QRectF(at(start), 0, at(end) - at(start), rulerHeight - 1), palette().color(QPalette::Highlight));
        p.restore();
    }

    // 5. The playhead, coloured by the frames missed during playback.
    const int missed = scale.missedFrameDuringPlayback();
    // No missed frames keep the plain icon, 1 to 5 make it yellow and 6 or more red.
    const QMTimeLineIcon icon = missed == 0 ? QMTimeLineIcon::Playhead
        : missed <= 5                       ? QMTimeLineIcon::PlayheadYellow
                                            : QMTimeLineIcon::PlayheadRed;
    const QSize size = QMTimeLineArtwork::iconSize(icon);
    // The integer half puts the middle column of an odd-width icon on the playhead: one 9 wide
    // starts 4 pixels to its left.
    QMTimeLineArtwork::drawIcon(
        p, icon, QPointF(at(playhead) - size.width() / 2, rulerHeight - 1 - size.height()));
    p.fillRect(QRectF(at(playhead), rulerHeight - 1, 1, 1), QMTimeLineArtwork::grey(0.4));

    // 6. Its time.
    p.setFont(QMTimeLineArtwork::timeFont());
    p.setPen(Qt::black);
    // Drawn last so that no shade or loop colour covers it, though its place was settled earlier
    // for the labels to avoid.
    p.drawText(QPointF(timeX, rulerHeight - 2), time);
}

void QMScaleViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_controller.scaleView().mouseDown(
        event->position().x() / m_pixelsPerFrame, event->modifiers().testFlag(Qt::AltModifier));
    update();
}

void QMScaleViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    QMScaleView& scale = m_controller.scaleView();
    if (!scale.isDragging())
        return;
    const bool outside = scale.mouseDragged(event->position().x() / m_pixelsPerFrame);
    // Starting a running QTimer restarts its interval, so without this check steady mouse movement
    // would keep putting off the next scroll.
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
    // Stopped before the drag is checked, so the timer cannot run on if the drag has already
    // ended.
    m_autoscroll.stop();
    QMScaleView& scale = m_controller.scaleView();
    if (!scale.isDragging())
        return;
    scale.mouseUp();
    update();
    emit dragFinished();
}
