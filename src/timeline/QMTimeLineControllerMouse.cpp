// Mouse editing: selecting, moving and resizing items, dragging seize points, snapping and
// autoscrolling, and the undoable commands a finished drag makes.
#include "timeline/QMTimeLineController.h"

#include "foundation/UndoManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString behaviorTitle(const QMAnimationGroup& item)
{
    return item.behavior() ? item.behavior()->title() : QString();
}

double levelAt(const QRectF& frame, double y)
{
    return (frame.y() + frame.height() - y) / (frame.height() - 1);
}

} // namespace

// --- Helpers ---

bool QMTimeLineController::isContainer(const QMAnimationGroup& item) const
{
    return item.animationType() == QMItemTypeContainer;
}

QMAnimationGroupPointers QMTimeLineController::rowNeighbours(const QMAnimationGroup& item) const
{
    QMAnimationGroupPointers row = itemsInLayer(item.layer(), item.track());
    std::erase(row, &item);
    return row;
}

const QMAnimationGroup* QMTimeLineController::containerAround(const QMAnimationGroup& item) const
{
    if (item.layer() == 0)
        return nullptr;
    const int shapeLayer = m_leftTimeLineView->shapeLayerForLayer(item.layer(), item.track());
    if (shapeLayer == 0) {
        const QMAnimationGroup* media = itemForTrackMedia(item.track());
        return media != &item ? media : nullptr;
    }
    const QRectF f = item.frame();
    for (QMAnimationGroup* candidate : itemsInLayer(shapeLayer, item.track())) {
        const QRectF c = candidate->frame();
        if (candidate != &item && c.x() <= f.x() && f.x() + f.width() <= c.x() + c.width())
            return candidate;
    }
    return nullptr;
}

QPointF QMTimeLineController::layerRangeAdjustedPosition(
    const QPointF& position, const QMAnimationGroup& item) const
{
    QPointF p = position;
    if (isContainer(item)) {
        for (const QMAnimationGroup* child : itemsBelongingToLayerItem(item))
            p.setX(std::min(p.x(), child->frame().x()));
        return p;
    }
    if (const QMAnimationGroup* container = containerAround(item)) {
        const QRectF c = container->frame();
        p.setX(std::clamp(p.x(), c.x(), std::max(c.x(), c.x() + c.width() - item.frame().width())));
    }
    return p;
}

QSizeF QMTimeLineController::layerRangeAdjustedSize(const QSizeF& size, const QMAnimationGroup& item) const
{
    QSizeF s = size;
    const double x = item.frame().x();
    if (isContainer(item)) {
        for (const QMAnimationGroup* child : itemsBelongingToLayerItem(item))
            s.setWidth(std::max(s.width(), child->frame().x() + child->frame().width() - x));
        return s;
    }
    if (const QMAnimationGroup* container = containerAround(item)) {
        const QRectF c = container->frame();
        s.setWidth(std::min(s.width(), c.x() + c.width() - x));
    }
    return s;
}

// --- Snapping ---

void QMTimeLineController::clearSnapIndicator()
{
    if (m_snappedObjectTime < 0)
        return;
    setNeedsDisplayInRect(QRectF(m_snappedObjectTime - snapDistance, 0, 2 * snapDistance, m_bounds.height()));
    m_snappedObjectTime = -1;
}

double QMTimeLineController::snapPointForObject(
    const QMAnimationGroup& item, double frame, QMMouseModifiers modifiers)
{
    double result = -1;
    bool isEnd = false;
    if (std::abs(frame - m_playhead) <= snapDistance) {
        result = m_playhead;
    } else {
        QMAnimationGroupPointers excluded { const_cast<QMAnimationGroup*>(&item) };
        if (isContainer(item)) {
            const QMAnimationGroupPointers own = itemsBelongingToLayerItem(item);
            excluded.insert(excluded.end(), own.begin(), own.end());
        }
        double best = std::numeric_limits<double>::max();
        for (const auto& candidate : m_items) {
            if (modifiers.shift && candidate->track() != item.track())
                continue;
            if (std::find(excluded.begin(), excluded.end(), candidate.get()) != excluded.end())
                continue;
            const double start = candidate->frame().x();
            const double end = start + candidate->frame().width();
            if (std::abs(frame - start) <= snapDistance && std::abs(frame - start) < best) {
                best = std::abs(frame - start);
                result = start;
                isEnd = false;
            }
            if (std::abs(frame - end) <= snapDistance && std::abs(frame - end) < best) {
                best = std::abs(frame - end);
                result = end;
                isEnd = true;
            }
        }
        // The nearest beat on either side of the frame.
        const auto next = std::lower_bound(m_snapFrames.begin(), m_snapFrames.end(), int(std::floor(frame)));
        for (auto it = next == m_snapFrames.begin() ? next : std::prev(next);
             it != m_snapFrames.end() && it <= next; ++it) {
            if (std::abs(frame - *it) <= snapDistance && std::abs(frame - *it) < best) {
                best = std::abs(frame - *it);
                result = *it;
                isEnd = false;
            }
        }
    }
    clearSnapIndicator();
    if (result >= 0) {
        m_snappedObjectTime = static_cast<int>(result) - (isEnd ? 1 : 0);
        setNeedsDisplayInRect(
            QRectF(m_snappedObjectTime - snapDistance, 0, 2 * snapDistance, m_bounds.height()));
    }
    return result;
}

// --- The click and the drag ---

bool QMTimeLineController::mouseDown(const QPointF& point, QMMouseModifiers modifiers)
{
    stopAutoscroll();
    m_drag = Drag();
    m_selectedSeizeKnob = -1;
    if (QMAnimationGroup* hit = itemAtPoint(point)) {
        selectItem(hit);
    } else {
        int track = -1;
        int layer = -1;
        m_leftTimeLineView->convertY(point.y(), track, layer);
        selectRow(track, layer);
    }
    setNeedsDisplay();
    updateInspector();
    updateSelectedItemIndicator();

    QMAnimationGroup* item = m_selectedItem;
    if (!item || item->isLocked())
        return false;
    m_drag.item = sharedItem(item);
    m_drag.frameAtDown = item->frame();
    m_mouseSlowDownStartPoint = point;
    const QRectF f = item->frame();
    double dx = point.x() - f.x();
    const double dy = point.y() - f.y();

    if (QMBehavior* behavior = item->behavior()) {
        const float t = static_cast<float>(point.x() - f.x());
        const float level = static_cast<float>(levelAt(f, point.y()));
        const int knob = behavior->indexOfSeizePointAtTime(t, level);
        if (knob >= 0) {
            const QMSeizePoint p = behavior->seizePointAtIndex(knob);
            m_selectedSeizeKnob = knob;
            m_drag.seizeTime = p.time;
            m_drag.seizeLevel = p.level;
            m_drag.mode = QMDragMode::SeizeKnob;
        } else if (modifiers.shift) {
            if (!behavior->supportsSeizePoints())
                return false;
            const int index = behavior->indexForNewSeizePointAtTime(t);
            if (index >= 0 && behavior->insertSeizePoint({ t, level }, index)) {
                m_selectedSeizeKnob = index;
                m_drag.mode = QMDragMode::SeizeKnob;
                m_drag.newSeizePoint = true;
                invalidateTrack(item->track(), f.x());
            }
        }
        if (m_drag.mode == QMDragMode::SeizeKnob) {
            item->setAdditionalDisplays(2);
            setNeedsDisplay();
        }
    }
    if (m_drag.mode == QMDragMode::None) {
        if (dx < resizeZoneWidth) {
            m_drag.mode = QMDragMode::LeftEnd;
        } else if (dx > f.width() - resizeZoneWidth) {
            m_drag.mode = QMDragMode::RightEnd;
            dx = f.x() + f.width() - point.x();
        } else {
            m_drag.mode = QMDragMode::Move;
        }
        if (modifiers.option)
            m_drag.mode = QMDragMode::Move;
        if (m_drag.mode == QMDragMode::Move)
            dx = point.x() - f.x();
    }
    m_drag.offset = QPointF(dx, dy);
    return true;
}

QPointF QMTimeLineController::slowedDown(const QPointF& point, QMMouseModifiers modifiers)
{
    if (!modifiers.command) {
        m_mouseSlowDownStartPoint = point;
        return point;
    }
    return m_mouseSlowDownStartPoint + (point - m_mouseSlowDownStartPoint) / 3;
}

void QMTimeLineController::dragStep(const QPointF& point, QMMouseModifiers modifiers)
{
    if (!m_drag.item || !containsItem(m_drag.item.get()))
        return;
    const QPointF mouse = slowedDown(point, modifiers);
    const bool option = modifiers.option;
    m_drag.lastModifiers = modifiers;
    switch (m_drag.mode) {
    case QMDragMode::Move:
        if (option)
            clearSnapIndicator();
        moveSelectedItem(mouse);
        break;
    case QMDragMode::LeftEnd:
        if (option)
            clearSnapIndicator();
        moveSelectedItemLeftBorder(mouse);
        break;
    case QMDragMode::RightEnd:
        if (option)
            clearSnapIndicator();
        moveSelectedItemRightBorder(mouse);
        break;
    case QMDragMode::SeizeKnob:
        moveSelectedItemSeizeKnob(mouse);
        break;
    case QMDragMode::None:
        break;
    }
}

void QMTimeLineController::mouseDragged(const QPointF& point, QMMouseModifiers modifiers)
{
    if (m_drag.mode == QMDragMode::None)
        return;
    dragStep(point, modifiers);
    m_drag.lastPoint = point - m_visibleRect.topLeft(); // where the mouse is on the screen
    m_drag.lastModifiers = modifiers;
    const bool outside = !m_visibleRect.isEmpty() && !m_visibleRect.contains(point);
    if (outside && m_drag.autoscrollTimer == 0 && m_services.clock)
        m_drag.autoscrollTimer
            = m_services.clock->schedule([this] { autoscroll(); }, autoscrollInterval, true);
    else if (!outside)
        stopAutoscroll();
    setNeedsDisplay();
    m_drag.moved = true;
}

void QMTimeLineController::autoscroll()
{
    // The mouse stays where it is on the screen, so it stays as far outside after scrolling.
    const QPointF p = m_visibleRect.topLeft() + m_drag.lastPoint;
    QPointF origin = m_visibleRect.topLeft();
    if (p.x() < m_visibleRect.left())
        origin.rx() += p.x() - m_visibleRect.left();
    else if (p.x() > m_visibleRect.right())
        origin.rx() += p.x() - m_visibleRect.right();
    if (p.y() < m_visibleRect.top())
        origin.ry() += p.y() - m_visibleRect.top();
    else if (p.y() > m_visibleRect.bottom())
        origin.ry() += p.y() - m_visibleRect.bottom();
    scrollToPoint(origin);
    dragStep(m_visibleRect.topLeft() + m_drag.lastPoint, m_drag.lastModifiers);
}

void QMTimeLineController::stopAutoscroll()
{
    if (m_drag.autoscrollTimer != 0 && m_services.clock)
        m_services.clock->cancel(m_drag.autoscrollTimer);
    m_drag.autoscrollTimer = 0;
}

void QMTimeLineController::mouseUp()
{
    stopAutoscroll();
    const Drag drag = m_drag;
    m_drag = Drag();
    if (drag.mode == QMDragMode::None || !drag.item || !containsItem(drag.item.get()))
        return;
    QMAnimationGroup* item = drag.item.get();
    item->setAdditionalDisplays(0);
    clearSnapIndicator();
    setNeedsDisplay();

    QMBehavior* behavior = item->behavior();
    const int knob = m_selectedSeizeKnob;
    switch (drag.mode) {
    case QMDragMode::SeizeKnob:
        if (!behavior || knob < 0)
            break;
        if (drag.newSeizePoint) {
            // Re-inserted with undo, so insertion and dragging are one step.
            const QMSeizePoint p = behavior->seizePointAtIndex(knob);
            behavior->removeSeizePointAtIndex(knob);
            addSeizePoint({ drag.item, knob, p.time, p.level });
        } else if (drag.moved) {
            const QMSeizePoint p = behavior->seizePointAtIndex(knob);
            moveSeizePoint({ drag.item, knob, drag.seizeTime, drag.seizeLevel, p.time, p.level });
        }
        break;
    case QMDragMode::Move:
        if (drag.moved) {
            const double newX = item->frame().x();
            const double distance = newX - drag.frameAtDown.x();
            if (isContainer(*item))
                moveItems(itemsBelongingToLayerItem(*item), -distance);
            item->setFrame(drag.frameAtDown);
            if (distance != 0)
                setAnimationOriginToFrame({ drag.item, drag.frameAtDown.x(), newX, 0, 0 });
        }
        break;
    case QMDragMode::LeftEnd:
    case QMDragMode::RightEnd:
        if (drag.moved) {
            const QRectF now = item->frame();
            item->setFrame(drag.frameAtDown);
            if (now.x() != drag.frameAtDown.x() || now.width() != drag.frameAtDown.width())
                setAnimationSizeToFrame(
                    { drag.item, drag.frameAtDown.x(), now.x(), drag.frameAtDown.width(), now.width() });
        }
        break;
    case QMDragMode::None:
        break;
    }
    if (drag.moved) {
        setPlayhead(m_playhead, false, true);
        updateInspector();
    }
}

// --- Drag steps ---

void QMTimeLineController::moveSelectedItem(const QPointF& mouse)
{
    QMAnimationGroup& item = *m_drag.item;
    const QRectF f = item.frame();
    double x = mouse.x() - m_drag.offset.x();
    if (!m_drag.lastModifiers.option) {
        double s = std::trunc(snapPointForObject(item, x, m_drag.lastModifiers));
        if (s > 0) {
            x = s;
        } else {
            s = std::trunc(snapPointForObject(item, x + f.width(), m_drag.lastModifiers));
            if (s > 0)
                x = s - f.width();
        }
    }
    x = std::max(x, 0.0);
    if (x + f.width() > timeLineWidth())
        x = timeLineWidth() - f.width();
    if (!isContainer(item))
        x = layerRangeAdjustedPosition(QPointF(x, f.y()), item).x();

    const QMAnimationGroupPointers row = rowNeighbours(item);
    const auto collides = [&](double atX) {
        const QRectF wanted(atX, f.y(), f.width(), f.height());
        return std::any_of(
            row.begin(), row.end(), [&](const QMAnimationGroup* o) { return o->frame().intersects(wanted); });
    };
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        const QRectF o = (*it)->frame();
        if (!o.intersects(QRectF(x, f.y(), f.width(), f.height())))
            continue;
        x = o.x() <= f.x() ? o.x() + o.width() : o.x() - f.width();
        if (collides(x))
            x = f.x();
        break;
    }

    if (isContainer(item))
        moveItems(itemsBelongingToLayerItem(item), x - f.x());
    item.setFrame(QRectF(x, f.y(), f.width(), f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMTimeLineController::moveSelectedItemRightBorder(const QPointF& mouse)
{
    QMAnimationGroup& item = *m_drag.item;
    const QRectF f = item.frame();
    double right = mouse.x() + m_drag.offset.x();
    if (!m_drag.lastModifiers.option) {
        const double s = std::trunc(snapPointForObject(item, right, m_drag.lastModifiers));
        if (s > 0 && s > f.x())
            right = s;
    }
    const double left = std::max(f.x(), 0.0);
    double width = right - f.x();
    if (left + width > timeLineWidth())
        width = timeLineWidth() - left;
    width = std::max(width, isContainer(item) ? minimumContainerWidth : minimumItemWidth);
    width = layerRangeAdjustedSize(QSizeF(width, f.height()), item).width();
    double nearest = std::numeric_limits<double>::max();
    for (const QMAnimationGroup* o : rowNeighbours(item)) {
        const double ox = o->frame().x();
        if (ox > f.x() && ox <= left + width)
            nearest = std::min(nearest, ox);
    }
    if (nearest != std::numeric_limits<double>::max())
        width = nearest - left;
    item.setFrame(QRectF(left, f.y(), width, f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMTimeLineController::moveSelectedItemLeftBorder(const QPointF& mouse)
{
    QMAnimationGroup& item = *m_drag.item;
    const QRectF f = item.frame();
    const double rightEnd = f.x() + f.width();
    double left = mouse.x() - m_drag.offset.x();
    if (!m_drag.lastModifiers.option) {
        const double s = std::trunc(snapPointForObject(item, left, m_drag.lastModifiers));
        if (s > 0 && s < rightEnd)
            left = s;
    }
    left = std::clamp(left, 0.0, std::max(0.0, rightEnd));
    const double minimum = isContainer(item) ? minimumContainerWidth : minimumItemWidth;
    if (rightEnd - left < minimum)
        left = rightEnd - minimum;
    // The right end stays, so only the container's start limits a behavior item here.
    if (isContainer(item)) {
        left = layerRangeAdjustedPosition(QPointF(left, f.y()), item).x();
    } else if (const QMAnimationGroup* container = containerAround(item)) {
        left = std::max(left, container->frame().x());
    }
    for (const QMAnimationGroup* o : rowNeighbours(item)) {
        const double end = o->frame().x() + o->frame().width();
        if (o->frame().x() < f.x() && end > left)
            left = end;
    }
    item.setFrame(QRectF(left, f.y(), rightEnd - left, f.height()));
    setNeedsDisplay();
    item.setAdditionalDisplays(1);
}

void QMTimeLineController::moveSelectedItemSeizeKnob(const QPointF& mouse)
{
    QMAnimationGroup& item = *m_drag.item;
    QMBehavior* behavior = item.behavior();
    if (!behavior || m_selectedSeizeKnob < 0)
        return;
    const QRectF f = item.frame();
    float t = static_cast<float>(std::clamp(mouse.x() - f.x(), 0.0, f.width()));
    const float level = static_cast<float>(std::clamp(levelAt(f, mouse.y()), 0.0, 1.0));
    t = behavior->adjustedTime(t, m_selectedSeizeKnob);
    behavior->setSeizePoint({ t, level }, m_selectedSeizeKnob);
    invalidateTrack(item.track(), f.x());
    setNeedsDisplay();
}

// --- Undoable commands ---

void QMTimeLineController::frameDidChange(const QMAnimationGroup& item, const QMFrameChange& change)
{
    setNeedsDisplay();
    invalidateTrack(item.track(), std::min(change.oldX, change.newX));
    setPlayhead(m_playhead, false, true);
    cursorRectsNeedReset();
    updateInspector();
    updateTimeLineWidth();
}

void QMTimeLineController::setAnimationOriginToFrame(const QMFrameChange& change)
{
    QMAnimationGroup* item = change.animationGroup.get();
    if (!item || !containsItem(item))
        return;
    if (isContainer(*item))
        moveItems(itemsBelongingToLayerItem(*item), change.newX - change.oldX);
    QRectF f = item->frame();
    f.moveLeft(change.newX);
    item->setFrame(f);
    registerUndo(
        [this, inverse = QMFrameChange { change.animationGroup, change.newX, change.oldX, 0, 0 }] {
            setAnimationOriginToFrame(inverse);
        },
        QStringLiteral("Move Animation %1").arg(behaviorTitle(*item)));
    frameDidChange(*item, change);
}

void QMTimeLineController::setAnimationSizeToFrame(const QMFrameChange& change)
{
    QMAnimationGroup* item = change.animationGroup.get();
    if (!item || !containsItem(item))
        return;
    QRectF f = item->frame();
    f.moveLeft(change.newX);
    f.setWidth(change.newWidth);
    item->setFrame(f);
    const QMFrameChange inverse { change.animationGroup, change.newX, change.oldX, change.newWidth,
        change.oldWidth };
    registerUndo([this, inverse] { setAnimationSizeToFrame(inverse); },
        QStringLiteral("Resize Animation %1").arg(behaviorTitle(*item)));
    frameDidChange(*item, change);
}

void QMTimeLineController::moveSeizePoint(const QMSeizePointMove& move)
{
    QMAnimationGroup* item = move.animation.get();
    QMBehavior* behavior = item ? item->behavior() : nullptr;
    if (!behavior || !containsItem(item)
        || !behavior->setSeizePoint(
            { move.newSeizePointTime, move.newSeizePointLevel }, move.seizePointIndex))
        return;
    selectItem(item);
    m_selectedSeizeKnob = move.seizePointIndex;
    const QMSeizePointMove inverse { move.animation, move.seizePointIndex, move.newSeizePointTime,
        move.newSeizePointLevel, move.oldSeizePointTime, move.oldSeizePointLevel };
    registerUndo([this, inverse] { moveSeizePoint(inverse); }, QStringLiteral("Move Seize Point"));
    setNeedsDisplay();
    invalidateTrack(item->track(), item->frame().x());
    setPlayhead(m_playhead, false, true);
}
