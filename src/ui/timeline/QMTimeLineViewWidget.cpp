/*
 * Draws the tracks and items of one timeline and hands mouse, key, menu and drop events to the
 * controller, which holds the state and decides what they do. The controller measures time in
 * frames while the widget uses pixels, so input passes through toFrames() and rectangles to draw
 * through toView(); heights are the same in both. The controller answers through the display
 * methods, which repaint, resize or emit a signal for the surrounding pane. Cursor areas are
 * cached in pixels and have to be renewed by cursorRectsNeedReset() after a zoom or scroll.
 */
#include "ui/timeline/QMTimeLineViewWidget.h"

#include "timeline/QMTimeLineController.h"
#include "ui/platform/QMMimeDataPasteboard.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMKeyTranslation.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Darkening by a grey, the way the timeline shades what is out of reach.
void darken(QPainter& p, const QRectF& rect, double grey)
{
    // The spans that drawTrackOptions() computes come out negative where they lie outside the
    // dirty columns or where containers touch or overlap; nothing is drawn for those.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    p.fillRect(rect, QMTimeLineArtwork::grey(grey));
}

} // namespace

QColor QMTimeLineViewWidget::backgroundColor()
{
    return QMTimeLineArtwork::rgb(0.58, 0.6, 0.64);
}

QColor QMTimeLineViewWidget::rowLineColor()
{
    return QMTimeLineArtwork::rgb(0.3, 0.34, 0.43);
}

QMTimeLineViewWidget::QMTimeLineViewWidget(QMTimeLineController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("QMTimeLineView"));
    setAccessibleName(QStringLiteral("Timeline"));
    setAccessibleDescription(QStringLiteral("Tracks and their items; Ctrl+wheel zooms the time axis"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is down, and the resize cursor
    // could not appear on hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
    // This promises Qt that painting covers the whole dirty area; the background fill at the start
    // of paintEvent() keeps that promise. Without the fill, old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QSizeF bounds = m_controller.bounds();
    resize(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())));
    m_cursorRects = m_controller.resetCursorRects();
}

// The negated comparison refuses NaN as well as zero and negative values, since toFrames() divides
// by this number. The cached cursor areas still belong to the old zoom afterwards, so the caller
// follows up with cursorRectsNeedReset(), as the pane does.
void QMTimeLineViewWidget::setPixelsPerFrame(double pixelsPerFrame)
{
    if (!(pixelsPerFrame > 0) || pixelsPerFrame == m_pixelsPerFrame)
        return;
    m_pixelsPerFrame = pixelsPerFrame;
    resize(sizeHint());
    update();
}

// Only the horizontal values scale. At 2 pixels per frame, a rectangle at x 10 and 5 wide becomes
// x 20 and 10 wide, with y and height untouched.
QRectF QMTimeLineViewWidget::toView(const QRectF& rect) const
{
    return { rect.x() * m_pixelsPerFrame, rect.y(), rect.width() * m_pixelsPerFrame, rect.height() };
}

QRectF QMTimeLineViewWidget::toFrames(const QRectF& rect) const
{
    return { rect.x() / m_pixelsPerFrame, rect.y(), rect.width() / m_pixelsPerFrame, rect.height() };
}

// Takes a point in view pixels. The first bar that contains it ends the search, even if its text
// is empty.
QString QMTimeLineViewWidget::toolTipAt(const QPointF& point) const
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const QMAnimationGroup* selected = m_controller.selectedItem();
    // The selected item is drawn last, on top: it is the one under the mouse where bars overlap.
    if (selected && QMAnimationGroupPainter::barRect(*selected, m_pixelsPerFrame).contains(point))
        return QMAnimationGroupPainter::cutTitle(*selected, tracks, m_pixelsPerFrame);
    for (const auto& item : m_controller.items())
        if (QMAnimationGroupPainter::barRect(*item, m_pixelsPerFrame).contains(point))
            return QMAnimationGroupPainter::cutTitle(*item, tracks, m_pixelsPerFrame);
    return {};
}

bool QMTimeLineViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // An empty text also takes away a tip still showing from another item.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

QMTimeLineViewWidget::~QMTimeLineViewWidget() = default;

// Rounds up so that a partly covered last pixel column counts: 101 frames at half a pixel each are
// 50.5, thus 51 pixels.
QSize QMTimeLineViewWidget::sizeHint() const
{
    const QSizeF bounds = m_controller.bounds();
    return { int(std::ceil(bounds.width() * m_pixelsPerFrame)), int(std::ceil(bounds.height())) };
}

// --- QMTimeLineDisplay ---

void QMTimeLineViewWidget::setNeedsDisplay()
{
    update();
}

// The changed area is rounded outwards to whole pixels, widened by one on both sides and cut to
// the widget. At 0.25 pixels per frame, frame 10 lies at 2.5 to 2.75; that rounds to 2 to 3, and
// columns 1 to 3 are repainted.
void QMTimeLineViewWidget::setNeedsDisplayInRect(const QRectF& rect)
{
    // A frame's column is a pixel or more wide, or shares a pixel with its neighbours.
    update(toView(rect).toAlignedRect().adjusted(-1, 0, 1, 0).intersected(this->rect()));
}

// The widget takes the size in pixels, but the signal passes on the size as it came, in frames.
void QMTimeLineViewWidget::frameSizeDidChange(const QSizeF& size)
{
    resize(int(std::ceil(size.width() * m_pixelsPerFrame)), int(std::ceil(size.height())));
    emit timeLineSizeChanged(size);
}

// Unlike the size signal, this one carries pixels, ready for the scroll bars.
void QMTimeLineViewWidget::scrollToPoint(const QPointF& origin)
{
    emit scrollRequested(toView(origin));
}

void QMTimeLineViewWidget::rulerNeedsDisplay()
{
    emit rulerUpdateRequested();
}

void QMTimeLineViewWidget::beep()
{
    QApplication::beep();
}

// Converted once here, so that mouseMoveEvent() can compare the mouse position directly.
void QMTimeLineViewWidget::cursorRectsNeedReset()
{
    m_cursorRects = m_controller.resetCursorRects();
    for (QMCursorRect& r : m_cursorRects)
        r.rect = toView(r.rect);
}

void QMTimeLineViewWidget::inspectorNeedsUpdate()
{
    emit inspectorUpdateRequested();
}

void QMTimeLineViewWidget::playStateDidChange(bool playing)
{
    emit playStateChanged(playing);
}

void QMTimeLineViewWidget::selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType& indicator)
{
    emit selectedItemIndicatorChanged(indicator);
}

// --- Painting ---

void QMTimeLineViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    painter.setClipRect(dirty);
    // 1. Background.
    painter.fillRect(dirty, backgroundColor());
    // The order decides what covers what. The snap indicator and the track shading multiply with
    // the colours beneath, so tracks and items have to be there first; the playhead follows so
    // that it is not darkened itself.
    drawTracks(painter, dirty);
    drawItems(painter, dirty);
    drawDraggedAnimation(painter);
    drawSnappedObjectIndicator(painter);
    drawTrackOptions(painter, dirty);
    drawPlayhead(painter);
    // Over everything: what a drop of media would do.
    drawDropHint(painter);
}

// Fills the rows that touch the dirty area, across the dirty columns. The last pixel of a row is
// its separating line: a row 31 high gets 30 pixels of background and the line at y + 30. Rows for
// which convertTrack() fails are skipped.
void QMTimeLineViewWidget::drawTracks(QPainter& p, const QRectF& dirty) const
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const double left = dirty.left();
    const double width = dirty.width();
    for (int t = 0; t < tracks.numTracks(); ++t)
        for (int k = 0; k < tracks.numLayersOfTrack(t); ++k) {
            double y = 0;
            double h = 0;
            if (!tracks.convertTrack(t, k, y, h) || y > dirty.bottom() || y + h < dirty.top())
                continue;
            p.fillRect(QRectF(left, y, width, h - 1), backgroundColor());
            p.fillRect(QRectF(left, y + h - 1, width, 1), rowLineColor());
        }
}

void QMTimeLineViewWidget::drawItems(QPainter& p, const QRectF& dirty) const
{
    const QMAnimationGroup* selected = m_controller.selectedItem();
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const int fps = m_controller.framesPerSecond();
    // Items in layer 0 have a painter of their own, which takes no seize knob or frame rate. For
    // the others -1 stands for no knob, as an item that is not selected has none to highlight.
    auto draw = [&](const QMAnimationGroup& item, bool isSelected) {
        // Containers and behaviors are 23 or 31 high; the rectangle test takes the whole bar.
        if (!QMAnimationGroupPainter::barRect(item, m_pixelsPerFrame).adjusted(0, 0, 1, 1).intersects(dirty))
            return;
        if (item.layer() == 0)
            QMAnimationGroupPainter::drawMediaTrackRect(p, item, isSelected, tracks, dirty, m_pixelsPerFrame);
        else
            QMAnimationGroupPainter::drawRect(p, item, isSelected,
                isSelected ? m_controller.selectedSeizeKnob() : -1, fps, dirty, m_pixelsPerFrame);
    };
    // The selected item is left out here and drawn afterwards, so that it lies on top; toolTipAt()
    // relies on this order.
    for (const auto& item : m_controller.items())
        if (item.get() != selected)
            draw(*item, false);
    if (selected)
        draw(*selected, true);
}

void QMTimeLineViewWidget::drawDraggedAnimation(QPainter& p) const
{
    const QMAnimationGroup* dragged = m_controller.draggedAnimation();
    if (!dragged || !m_controller.dragDrawDraggedAnimation())
        return;
    // Four 3-pixel red bars around where the drop would go.
    const QRectF f = toView(dragged->frame());
    // The outline reaches one pixel below the frame's height, and drawDropHint() uses the same sum
    // to sit below it. With y 40 and height 30, h is 31 and the bottom bar covers 68 to 71.
    const double h = f.height() + 1;
    p.fillRect(QRectF(f.x(), f.y(), f.width(), 3), Qt::red);
    p.fillRect(QRectF(f.x(), f.y() + h - 3, f.width(), 3), Qt::red);
    p.fillRect(QRectF(f.x(), f.y(), 3, h), Qt::red);
    p.fillRect(QRectF(f.x() + f.width() - 3, f.y(), 3, h), Qt::red);
}

void QMTimeLineViewWidget::drawDropHint(QPainter& p) const
{
    const QMAnimationGroup* dragged = m_controller.draggedAnimation();
    if (!dragged)
        return;
    const QRectF f = toView(dragged->frame());
    const double h = f.height() + 1;
    // What the drop of media will do, under the item where the row below it shows.
    const QString hint = m_controller.mediaDropHint();
    if (hint.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const QSizeF size(std::ceil(metrics.horizontalAdvance(hint)) + 12, std::ceil(metrics.height()) + 6);
    // Keeps the box 2 pixels away from the widget's sides. In a widget 300 wide, a box of 80
    // starts at 218 at the latest, so an item at 250 has its hint moved left. The inner max covers
    // a widget narrower than the box, where the upper limit would fall below the lower one, which
    // std::clamp does not allow.
    const double x = std::clamp(f.x(), 2.0, std::max(2.0, width() - size.width() - 2));
    const QRectF box(x, f.y() + h + 2, size.width(), size.height());
    p.fillRect(box, QMTimeLineArtwork::rgb(0.99, 0.99, 0.78));
    p.setPen(QMTimeLineArtwork::grey(0.4));
    // A one-pixel outline extends a pixel past the rectangle on the right and bottom; the
    // adjustment keeps it inside the box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, hint);
}

void QMTimeLineViewWidget::drawSnappedObjectIndicator(QPainter& p) const
{
    // A negative time means that nothing is snapped.
    const int snapped = m_controller.snappedObjectTime();
    if (snapped < 0)
        return;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Three pixels centred on the frame's column: frame 100 at 2 pixels per frame covers 199 to
    // 202. Multiplying tints the items and leaves them readable, and the restore keeps that mode
    // from reaching the later drawing steps.
    p.fillRect(
        QRectF(snapped * m_pixelsPerFrame - 1, 0, 3, height()), QMTimeLineArtwork::rgb(0.47, 0.72, 0.92));
    p.restore();
}

// Shades the parts of the tracks that are out of reach: rows outside their containers, hidden
// tracks and inactive layers. Because of the multiply mode, shades add up where they overlap, so a
// row outside a container gets darker still if its track is hidden.
void QMTimeLineViewWidget::drawTrackOptions(QPainter& p, const QRectF& dirty) const
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const double left = dirty.left();
    const double right = std::min(dirty.right() + 1, double(width()));
    const QColor containerEdge = QMTimeLineArtwork::rgb(0.7, 0.38, 0.45);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The span [a, b) of a row band, clipped to the dirty columns.
    const double z = m_pixelsPerFrame;
    // a and b in frames, except the widget's own width.
    auto band = [&](double a, double b, double y, double h, double grey) {
        // With dirty columns 100 to 300, a span of 0 to 200 is cut to 100 to 200. A span of 0 to
        // 80 gets a width of -20, which darken() drops.
        darken(p, QRectF(std::max(a, left), y, std::min(b, right) - std::max(a, left), h), grey);
    };

    for (int t = 0; t < tracks.numTracks(); ++t) {
        const int layers = tracks.numLayersOfTrack(t);
        double trackY = 0;
        if (!tracks.convertTrack(t, 0, trackY))
            continue;
        const double trackHeight = tracks.heightOfTrack(t);
        if (trackY > dirty.bottom() || trackY + trackHeight < dirty.top())
            continue;

        // Container groups: the rows outside the containers are out of reach.
        for (int s = 1; s < layers; ++s) {
            if (!tracks.isShapeLayer(s, t))
                continue;
            // The count includes the shape layer itself, so the sum starts at k = s and gives the
            // height of the whole group.
            const int groupLayers = tracks.numLayersBelongingToShapeLayer(s, t);
            double groupY = 0;
            tracks.convertTrack(t, s, groupY);
            double groupEnd = groupY;
            for (int k = s; k < s + groupLayers; ++k)
                groupEnd += tracks.heightOfLayer(k, t);
            const double groupHeight = groupEnd - groupY;

            QMAnimationGroupPointers containers = m_controller.itemsInLayer(s, t);
            // The sweep below goes from left to right and needs the containers in that order. The
            // list sorted is a local one.
            std::sort(containers.begin(), containers.end(),
                [](const QMAnimationGroup* a, const QMAnimationGroup* b) {
                    return a->frame().x() < b->frame().x();
                });
            // Without containers the whole group is out of reach, and one band replaces the row by
            // row sweep.
            if (containers.empty()) {
                band(0, width(), groupY, groupHeight, 0.9);
                continue;
            }
            for (int k = s; k < s + groupLayers; ++k) {
                double rowY = 0;
                double rowHeight = 0;
                tracks.convertTrack(t, k, rowY, rowHeight);
                // `from` is the right end of what the containers have covered so far. Containers
                // at 50 to 100 and 150 to 200 in a widget 400 wide leave 0 to 50, 100 to 150 and
                // 200 to 400 shaded.
                double from = 0;
                for (const QMAnimationGroup* c : containers) {
                    band(from, c->frame().x() * z, rowY, rowHeight, 0.9);
                    // The max matters when a container ends before an earlier one: after 50 to
                    // 200, one at 60 to 100 leaves `from` at 200, and the covered part stays
                    // unshaded.
                    from = std::max(from, (c->frame().x() + c->frame().width()) * z);
                }
                band(from, width(), rowY, rowHeight, 0.9);
            }
            // The containers' left and right edges run down the whole group, so their limits show
            // in the rows below too.
            for (const QMAnimationGroup* c : containers) {
                const QRectF f = toView(c->frame());
                p.fillRect(QRectF(f.x(), groupY, 1, groupHeight), containerEdge);
                p.fillRect(QRectF(f.x() + f.width() - 1, groupY, 1, groupHeight), containerEdge);
            }
        }

        // Hidden tracks and inactive layers.
        if (!tracks.trackIsVisible(t)) {
            band(0, width(), trackY, trackHeight, 0.7);
            continue;
        }
        // Bit k stands for layer k. With bits 1 and 3 set in a track of four layers, layer 2 is
        // shaded; layer 0 is not tested here.
        const uint32_t active = tracks.layerActiveForTrack(t);
        for (int k = 1; k < layers; ++k) {
            if (active & (1u << k))
                continue;
            double rowY = 0;
            double rowHeight = 0;
            tracks.convertTrack(t, k, rowY, rowHeight);
            // An inactive shape layer takes its whole group with it, in one band.
            if (tracks.isShapeLayer(k, t)) {
                const int groupLayers = tracks.numLayersBelongingToShapeLayer(k, t);
                for (int j = k + 1; j < k + groupLayers; ++j)
                    rowHeight += tracks.heightOfLayer(j, t);
                band(0, width(), rowY, rowHeight, 0.7);
                // Moves on to the group's last row, and the loop's ++k then leaves the group: from
                // k = 2 with 3 layers to 4, then 5. Otherwise inactive rows inside the group would
                // be shaded twice.
                k += groupLayers - 1;
            } else {
                band(0, width(), rowY, rowHeight, 0.7);
            }
        }
    }
    p.restore();
}

void QMTimeLineViewWidget::drawPlayhead(QPainter& p) const
{
    // Rounded down to a whole pixel so that the line stays sharp: frame 33 at 0.25 pixels per
    // frame is 8.25 and is drawn at 8.
    const double playhead = std::floor(m_controller.playhead() * m_pixelsPerFrame);
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    if (m_controller.selectedTrack() >= 0 && m_controller.selectedLayer() >= 0) {
        double y = 0;
        double h = 0;
        // The red mark is 3 pixels wide and the playhead line is drawn over its middle, so a red
        // pixel shows on both sides in the selected row.
        if (tracks.convertTrack(m_controller.selectedTrack(), m_controller.selectedLayer(), y, h))
            p.fillRect(QRectF(playhead - 1, y, 3, h), Qt::red);
    }
    p.fillRect(QRectF(playhead, 0, 1, height()), rowLineColor());
    if (m_controller.displaySeizeInfoAtPlayhead())
        drawSeizeInfo(p);
}

// Writes next to the playhead which objects the containers of a track hold at that frame, one
// label per container row. Tracks without data for the frame are left out.
void QMTimeLineViewWidget::drawSeizeInfo(QPainter& p) const
{
    const int playhead = m_controller.playhead();
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    p.setFont(QMTimeLineArtwork::labelFont());
    for (int t = 0; t < tracks.numTracks(); ++t) {
        QMTrackTimedData data;
        if (!tracks.loadTrackDataFromCache(data, t, playhead))
            continue;
        // The cap limits how far the fromObject and toObject arrays are read.
        const int containers = std::min(tracks.numberOfShapeLayersInTrack(t), QMMaxContainerGroups);
        for (int k = 0; k < containers; ++k) {
            const int from = data.fromObject[k];
            const int to = data.toObject[k];
            // A negative start or an end before the start means no objects. Indices count from 0
            // and the label from 1, so 0 and 4 read "Object 1 to 5".
            const QString text = from < 0 || to < from
                ? QStringLiteral("None")
                : QStringLiteral("Object %1 to %2").arg(from + 1).arg(to + 1);
            double rowY = 0;
            double rowHeight = 0;
            if (!tracks.convertTrack(t, tracks.layerAtIndex(k, t), rowY, rowHeight))
                continue;
            const double w = std::ceil(metrics.horizontalAdvance(text)) + 4;
            const double h = std::ceil(metrics.height()) + 2;
            // The box starts 4 pixels right of the playhead's column and is centred in the row: a
            // box 15 high in a row of 31 begins 8 pixels down.
            const QRectF box(
                std::floor(playhead * m_pixelsPerFrame) + 4, std::round(rowY + (rowHeight - h) / 2), w, h);
            p.fillRect(box, QMTimeLineArtwork::rgb(0.99, 0.99, 0.78));
            p.setPen(Qt::black);
            // Drawing at a point places the baseline there, hence the added ascent.
            p.drawText(QPointF(box.left() + 2, box.top() + 1 + metrics.ascent()), text);
        }
    }
}

// --- Events ---

namespace {

// The values are given by position, so their order (Shift, Alt, Ctrl) has to match the fields of
// QMMouseModifiers.
QMMouseModifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return { modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
        modifiers.testFlag(Qt::ControlModifier) };
}

} // namespace

void QMTimeLineViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The controller's answer decides whether the moves that follow count as a drag and whether
    // the release is reported to it.
    m_dragging = m_controller.mouseDown(toFrames(event->position()), modifiersOf(event->modifiers()));
    update();
    // A click on empty rows selects no item and leaves the tabs as they are.
    if (m_controller.selectedItem())
        emit itemClicked();
}

// During a drag the moves go to the controller and the cursor stays as it is. Otherwise the mouse
// is hovering, and the cursor areas, already in pixels, are tested against the unconverted
// position.
void QMTimeLineViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_dragging && event->buttons().testFlag(Qt::LeftButton)) {
        m_controller.mouseDragged(toFrames(point), modifiersOf(event->modifiers()));
        return;
    }
    for (const QMCursorRect& r : m_cursorRects)
        if (r.rect.contains(point)) {
            setCursor(Qt::SizeHorCursor);
            return;
        }
    unsetCursor();
}

void QMTimeLineViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // mouseUp() is paired with a press that the controller took as a drag.
    if (m_dragging)
        m_controller.mouseUp();
    m_dragging = false;
}

void QMTimeLineViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        // With Alt the item ends move instead of resizing, so their cursors go.
        m_controller.flagsChanged(true);
        return;
    }
    const QMKey key = qmTimeLineKey(event->key());
    // Keys the timeline does not use go to the base class, which ignores them so that the parent
    // widget can have them.
    if (key == QMKey::Other) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_controller.keyDown(key, event->modifiers().testFlag(Qt::AltModifier));
    event->accept();
}

// Ends the state that pressing Alt began in keyPressEvent().
void QMTimeLineViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt)
        m_controller.flagsChanged(false);
    QWidget::keyReleaseEvent(event);
}

void QMTimeLineViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<QMTimeLineMenu> menu = m_controller.menuForEvent(toFrames(QPointF(event->pos())));
    if (!menu)
        return;
    QMenu popup(menu->title, this);
    popup.setAccessibleName(menu->title);
    for (const QMTimeLineMenuItem& entry : menu->items) {
        QAction* action = popup.addAction(entry.title);
        // Whether an entry can be chosen is settled here, while the menu is built for this
        // opening.
        action->setEnabled(m_controller.validateMenuItem(entry.action));
        // Copied so that the handler does not hold a reference to the loop's entry.
        const QMTimeLineAction which = entry.action;
        connect(action, &QAction::triggered, this, [this, which] {
            if (which == QMTimeLineAction::ContextMenuLockAnimationGroup)
                m_controller.contextMenuLockAnimationGroup();
            else if (which == QMTimeLineAction::ContextMenuUnlockAnimationGroup)
                m_controller.contextMenuUnlockAnimationGroup();
        });
    }
    // exec() returns when the menu closes, so the local popup lives as long as its actions can be
    // triggered.
    popup.exec(event->globalPos());
}

// --- Drops ---

void QMTimeLineViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    // Shift has to be passed on before draggingEntered(), so that the controller knows the mode
    // when it judges the drop.
    m_controller.setDropReplacesMedia(event->modifiers().testFlag(Qt::ShiftModifier));
    const bool accepted = m_controller.draggingEntered(pasteboard, toFrames(event->position()));
    // A known payload keeps the moves coming even where it cannot be dropped.
    qmAnswerDrop(event, accepted || m_controller.dragType() != QMDragKind::None);
}

void QMTimeLineViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    const bool replaces = event->modifiers().testFlag(Qt::ShiftModifier);
    // Compared before the new state is set; afterwards both values would agree and the key change
    // would go unnoticed.
    const bool changed = replaces != m_controller.dropReplacesMedia();
    m_controller.setDropReplacesMedia(replaces);
    qmAnswerDrop(event, m_controller.draggingUpdated(pasteboard, toFrames(event->position())));
    // The hint follows the key even where the item does not move.
    if (changed)
        update();
}

void QMTimeLineViewWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_controller.draggingExited();
    event->accept();
}

// Shift is read once more at the moment of the drop, since it may have changed after the last
// move. A refused drop ends the way a drag that leaves does, through draggingExited(), and in both
// cases the view is repainted.
void QMTimeLineViewWidget::dropEvent(QDropEvent* event)
{
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    m_controller.setDropReplacesMedia(event->modifiers().testFlag(Qt::ShiftModifier));
    const bool accepted = m_controller.performDragOperation(pasteboard, toFrames(event->position()));
    qmAnswerDrop(event, accepted);
    if (accepted)
        m_controller.concludeDragOperation();
    else
        m_controller.draggingExited();
    update();
}
