// The undoable commands a finished drag makes: moving and resizing an item, moving a seize point.
#include "timeline/QMTimeLineController.h"

#include <algorithm>

namespace {

// Applies a move or resize of an item, or a move of a seize point, and registers its inverse. The
// inverse is the same record with old and new swapped, passed to the same method, so undoing
// registers the redo in turn. An item no longer on the timeline is left alone and nothing is
// registered.
QString behaviorTitle(const QMAnimationGroup& item)
{
    return item.behavior() ? item.behavior()->title() : QString();
}

} // namespace

void QMTimeLineController::frameDidChange(const QMAnimationGroup& item, const QMFrameChange& change)
{
    setNeedsDisplay();
    // Starts at the smaller x, so a move from 100 to 40 invalidates from 40 and covers both
    // places.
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
    // The container's items are gathered before its own frame changes, and shifted by the same
    // distance.
    if (item->animationType() == QMItemTypeContainer)
        moveItems(itemsBelongingToLayerItem(*item), change.newX - change.oldX);
    QRectF f = item->frame();
    f.moveLeft(change.newX);
    item->setFrame(f);
    // The widths are 0 because a move never reads them.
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
    // setSeizePoint stands last because it makes the change; if it refuses, selection and undo
    // stay untouched.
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
