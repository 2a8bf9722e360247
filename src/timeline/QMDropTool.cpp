/*
 * Answers a drag over the timeline and carries out its drop. Each move reads the payload again and
 * goes through doAnimationDrag, which checks the row, places one provisional item and pushes the
 * row's items aside; concludeDragOperation then turns the accepted item into an edit. The push
 * really changes the frames of timeline items, and m_dragMovedItems with m_dragMovedToRight record
 * it so that it can be taken back. Code that changes this record first has to finish the push
 * under way.
 */
#include "timeline/QMDropTool.h"

#include "timeline/QMMediaDrop.h"
#include "timeline/QMTimeLineController.h"

#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "foundation/Log.h"
#include "foundation/StderrAlertPresenter.h"
#include "foundation/UndoManager.h"
#include "show/QMTexturePoolProvider.h"

#include <algorithm>
#include <cmath>

namespace {

bool contains(const QMAnimationGroupPointers& list, const QMAnimationGroup* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

bool QMDropTool::isCameraAnimationClassName(const QString& className)
{
    return className == QStringLiteral("QMBehaviorCameraPosition")
        || className == QStringLiteral("QMBehaviorCameraPerspective");
}

bool QMDropTool::isLightAnimationClassName(const QString& className)
{
    return className == QStringLiteral("QMBehaviorLightPosition")
        || className == QStringLiteral("QMBehaviorLightColor")
        || className == QStringLiteral("QMBehaviorCandleLight");
}

// An item that starts exactly at the time isn't left of it, since the comparison is strict. Null
// when nothing starts earlier.
QMAnimationGroup* QMDropTool::getGroupLeftOfTime(double time, int inTrack, int inLayer) const
{
    QMAnimationGroup* best = nullptr;
    for (QMAnimationGroup* item : timeLine().itemsInLayer(inLayer, inTrack))
        if (item->frame().x() < time && (!best || item->frame().x() > best->frame().x()))
            best = item;
    return best;
}

bool QMDropTool::itemExceedsDragAllowedArea(const QRectF& frame) const
{
    return frame.x() < m_dragAllowedMinX || frame.x() + frame.width() > m_dragAllowedMaxX;
}

std::unique_ptr<QMBehavior> QMDropTool::newBehavior(const QString& className, const QString& title) const
{
    std::unique_ptr<QMBehavior> behavior;
    if (services().newBehaviorOfClassName) {
        // The document logs the classes it does not know.
        behavior = services().newBehaviorOfClassName(className);
    } else {
        behavior = QMBehaviorRegistry().create(className);
        if (!behavior)
            qmLog("Can't create new behavior for class '%s'.", className.toUtf8().constData());
    }
    if (behavior && !title.isEmpty())
        behavior->setTitle(title);
    return behavior;
}

bool QMDropTool::setMediaOfItem(QMAnimationGroup& item, const QMDragPayload& payload)
{
    switch (payload.dragType) {
    case QMDragKind::Album:
        item.setIPhotoAlbumName(payload.mediaAlbumName);
        return true;
    case QMDragKind::Files:
        item.setMediaFilenames(payload.mediaFilenames);
        return true;
    case QMDragKind::Light:
        return item.setLightNumber(payload.lightNumber);
    case QMDragKind::Camera:
        item.setCamera();
        return true;
    case QMDragKind::Demos:
        item.setMediaDemos(payload.numDemos);
        return true;
    default:
        return false;
    }
}

bool QMDropTool::numFilesIsBelowMax(const QStringList& paths) const
{
    QMTexturePoolProvider* pools = services().texturePoolProvider;
    if (!pools)
        return true; // nothing would be loaded anyway
    if (services().alertPresenter)
        return pools->numFilesIsBelowMax(paths, *services().alertPresenter);
    StderrAlertPresenter printed;
    return pools->numFilesIsBelowMax(paths, printed);
}

// --- The platform's drag protocol ---

bool QMDropTool::draggingEntered(const Pasteboard& pasteboard, const QPointF& point)
{
    forgetDraggedAnimation();
    return draggingUpdated(pasteboard, point);
}

bool QMDropTool::draggingUpdated(const Pasteboard& pasteboard, const QPointF& point)
{
    m_dragPayload = QMDragPayload::read(pasteboard);
    if (m_dragPayload.dragType == QMDragKind::None)
        return deactivateDragging();
    return doAnimationDrag(point);
}

// Without the reset doAnimationDrag would return the remembered answer when the drop comes at the
// last point, without looking at the timeline as it now stands.
bool QMDropTool::performDragOperation(const Pasteboard& pasteboard, const QPointF& point)
{
    m_dragLastX = -1; // decide afresh
    return draggingUpdated(pasteboard, point);
}

// Unlike forgetDraggedAnimation, this lets the pushed items glide back. The provisional item can
// go at once because the push moves don't refer to it.
void QMDropTool::draggingExited()
{
    finishPushAnimation();
    if (m_dragPayload.isLibraryEntry() && !m_dragMovedItems.empty())
        animateTimeLineInsertForItems(m_dragMovedItems, false);
    deactivateDragging();
    m_draggedAnimation.reset();
    m_dragTrack = -1;
    m_dragLayer = -1;
    m_dragLastX = -1;
}

// Answers false in either case, so a refusing caller can return it directly. The provisional item
// and the push are kept, as the drag may go on to a row that takes it.
bool QMDropTool::deactivateDragging()
{
    if (m_dragDrawDraggedAnimation) {
        m_dragDrawDraggedAnimation = false;
        setNeedsDisplay();
    }
    m_dragLastAnswer = false;
    return false;
}

void QMDropTool::forgetDraggedAnimation()
{
    finishPushAnimation();
    returnMovedItemsAtOnce();
    deactivateDragging();
    m_draggedAnimation.reset();
    m_dragAllowedLayerItem = nullptr;
    m_dragTrack = -1;
    m_dragLayer = -1;
    m_dragLastX = -1;
}

// --- Deciding ---

QMAnimationGroupPointers QMDropTool::dragRowItems() const
{
    // m_dragTrack, m_dragLayer and m_dragAllowedLayerItem must already be those of the row under
    // the pointer. Inside a container only its own items count, so a push doesn't reach the items
    // of the next container on the same row.
    QMAnimationGroupPointers row = timeLine().itemsInLayer(m_dragLayer, m_dragTrack);
    if (m_dragAllowedLayerItem) {
        const QMAnimationGroupPointers own = timeLine().itemsBelongingToLayerItem(*m_dragAllowedLayerItem);
        std::erase_if(row, [&](QMAnimationGroup* item) { return !contains(own, item); });
    }
    return row;
}

// A container may run past the timeline's end by containerDragWidth, an item on a row without a
// shape layer by mediaDragMargin, and any other must stay within the container under the pointer.
// A timeline 1000 wide gives 0 to 1375 for the first and 0 to 1128 for the second. When no
// container lies there the answer is false with m_dragAllowedLayerItem already cleared, which is
// why doAnimationDrag restores it.
bool QMDropTool::allowedSpan(const QPointF& point, int track, int layer)
{
    m_dragAllowedLayerItem = nullptr;
    if (m_dragPayload.dragType == QMDragKind::Container) {
        m_dragAllowedMinX = 0;
        m_dragAllowedMaxX = timeLine().timeLineWidth() + containerDragWidth;
        return true;
    }
    const int shapeLayer = tracks().shapeLayerForLayer(layer, track);
    if (shapeLayer == 0) {
        m_dragAllowedMinX = 0;
        m_dragAllowedMaxX = timeLine().timeLineWidth() + mediaDragMargin;
        return true;
    }
    QMAnimationGroup* container = timeLine().itemInLayer(shapeLayer, track, point.x());
    if (!container)
        return false;
    m_dragAllowedLayerItem = container;
    m_dragAllowedMinX = container->frame().x();
    m_dragAllowedMaxX = container->frame().x() + container->frame().width();
    return true;
}

// The half of the left neighbour that the pointer is on decides. With a neighbour from 100 to 300
// and a width of 125, a pointer at 150 gives 100, the neighbour's own place; 250 gives max(300,
// 187) = 300, right behind it; 400 gives 337, centred on the pointer. Only the left limit is
// applied here; the right one is checked by dragAccepted.
double QMDropTool::placedX(double pointX, double width) const
{
    double x = 0;
    if (const QMAnimationGroup* left = getGroupLeftOfTime(pointX, m_dragTrack, m_dragLayer)) {
        const QRectF g = left->frame();
        if (pointX > g.x() + g.width() / 2)
            x = std::max(g.x() + g.width(), std::trunc(pointX - width / 2));
        else
            x = g.x(); // takes its place; it is pushed
    } else {
        x = std::max(0.0, pointX - std::trunc(width / 2));
    }
    return std::max(x, m_dragAllowedMinX);
}

// Where the item will stand once the push is done. A move of 80 with 3 of 8 steps done has covered
// 30, so 80 - 3 * 10 = 50 is still added to the frame's x.
double QMDropTool::finalX(const QMAnimationGroup& item) const
{
    double x = item.frame().x();
    for (const PushMove& move : m_pushMoves)
        if (move.item == &item)
            x += move.distance - m_pushStepsDone * (move.distance / pushSteps);
    return x;
}

// Tests against finalX because the push may only just have started when doAnimationDrag asks, and
// the current frames could still overlap. Edges that merely touch don't count as overlap.
// m_draggedAnimation must be set.
bool QMDropTool::dragAccepted() const
{
    const QRectF f = m_draggedAnimation->frame();
    if (itemExceedsDragAllowedArea(f))
        return false;
    // A track's media replaces the one there.
    if (m_dragPayload.makesTrackMedia())
        return true;
    for (QMAnimationGroup* other : timeLine().itemsInLayer(m_dragLayer, m_dragTrack)) {
        const double x = finalX(*other);
        if (x < f.x() + f.width() && f.x() < x + other->frame().width())
            return false;
    }
    return true;
}

bool QMDropTool::doAnimationDrag(const QPointF& point)
{
    int track = -1;
    int layer = -1;
    const bool onRow = tracks().convertY(point.y(), track, layer);
    // The push under way goes on undisturbed.
    if (onRow && m_draggedAnimation && track == m_dragTrack && layer == m_dragLayer
        && point.x() == m_dragLastX)
        return m_dragLastAnswer;
    finishPushAnimation();
    // Stays at -1 through the early refusals below, so the next call decides again even at the
    // same x.
    m_dragLastX = -1;
    if (m_dragPayload.dragType == QMDragKind::None || !onRow)
        return deactivateDragging();

    // 1. The row must suit the payload.
    const QMLeftTimeLineView& tracks = QMTimeLineTool::tracks();
    if (m_dragPayload.makesTrackMedia()) {
        if (layer != 0)
            return deactivateDragging();
        // One track per light and one camera track, as the header keeps it: the light or camera
        // may replace itself on its own track, but is not made a second time elsewhere.
        const QMAnimationGroup* existing = m_dragPayload.dragType == QMDragKind::Light
            ? QMItemQueries::itemForLight(timeLine().items(), m_dragPayload.lightNumber)
            : m_dragPayload.dragType == QMDragKind::Camera ? QMItemQueries::itemForCamera(timeLine().items())
                                                           : nullptr;
        if (existing && existing->track() != track)
            return deactivateDragging();
    } else {
        if (layer < 1
            || (m_dragPayload.dragType == QMDragKind::Container) != tracks.isShapeLayer(layer, track))
            return deactivateDragging();
        const QString& className = m_dragPayload.behaviorClassName;
        const bool cameraTrack = tracks.trackIsCameraTrack(track);
        const bool lightTrack = tracks.trackIsLightTrack(track);
        const bool suits = isCameraAnimationClassName(className) ? cameraTrack
            : isLightAnimationClassName(className)               ? lightTrack
                                                                 : !cameraTrack && !lightTrack;
        if (!suits)
            return deactivateDragging();
    }

    // 2. The span the item must stay in. Decided on the row as it is without the push.
    const QMAnimationGroupPointers oldList = m_dragMovedItems;
    const double oldAmount = m_dragMovedToRight;
    // The push is noted, then taken back, so that the span, the place and the new push are worked
    // out on the unpushed row; otherwise the new amount would build on places already shifted.
    returnMovedItemsAtOnce();
    const int oldTrack = m_dragTrack;
    const int oldLayer = m_dragLayer;
    QMAnimationGroup* const oldContainer = m_dragAllowedLayerItem;
    const double oldMin = m_dragAllowedMinX;
    const double oldMax = m_dragAllowedMaxX;
    // For refusals after the push was taken back: puts items and fields back as they were before
    // this call, so that nothing jumps.
    auto restore = [&] {
        for (QMAnimationGroup* item : oldList)
            moveWithOwnItems(item, oldAmount);
        m_dragMovedItems = oldList;
        m_dragMovedToRight = oldAmount;
        m_dragTrack = oldTrack;
        m_dragLayer = oldLayer;
        m_dragAllowedLayerItem = oldContainer;
        m_dragAllowedMinX = oldMin;
        m_dragAllowedMaxX = oldMax;
    };
    if (!allowedSpan(point, track, layer)) {
        restore();
        return deactivateDragging();
    }

    // 3 and 4. The provisional item on the row, at its place.
    double rowY = 0;
    double rowHeight = 0;
    rowOf(track, layer, rowY, rowHeight);
    // Set before placedX and getDragMovedItemsListForObject, which search the row these two name.
    m_dragTrack = track;
    m_dragLayer = layer;
    const bool container = m_dragPayload.dragType == QMDragKind::Container;
    if (!m_draggedAnimation) {
        auto item = std::make_shared<QMAnimationGroup>();
        if (container)
            item->setTypeLayer();
        else if (m_dragPayload.makesTrackMedia() && !setMediaOfItem(*item, m_dragPayload)) {
            qmLog("Can't create Animation Class!");
            restore();
            return deactivateDragging();
        }
        item->setNotificationCenter(&services().center());
        item->setFrame(QRectF(0, rowY, container ? containerDragWidth : itemDragWidth, rowHeight));
        m_draggedAnimation = item;
    }
    QMAnimationGroup& dragged = *m_draggedAnimation;
    dragged.setTrack(track);
    dragged.setLayer(layer);
    const double width = dragged.frame().width();
    dragged.setFrame(QRectF(placedX(point.x(), width), rowY, width, rowHeight));

    // 5 and 6. The items to push, found on the row as it is without the push, animated from
    // the old list to the new one.
    double amount = 0;
    QMAnimationGroupPointers newList;
    if (m_dragPayload.isLibraryEntry())
        newList = getDragMovedItemsListForObject(dragged, amount);
    // The old push is put back first, so that the animation starts from the places last shown
    // rather than from the unpushed row.
    for (QMAnimationGroup* item : oldList)
        moveWithOwnItems(item, oldAmount);
    m_dragMovedItems = oldList;
    m_dragMovedToRight = oldAmount;
    animateTimeLineInsertFrom(oldList, newList, amount);

    // 7. Taken when it fits.
    m_dragLastX = point.x();
    if (!dragAccepted())
        return deactivateDragging();
    m_dragDrawDraggedAnimation = true;
    m_dragLastAnswer = true;
    setNeedsDisplay();
    return true;
}

// --- Pushing items aside ---

QMAnimationGroupPointers QMDropTool::getDragMovedItemsListForObject(
    const QMAnimationGroup& item, double& rightDrag) const
{
    // The leftmost overlapped item and the items starting at or after it are pushed by the same
    // amount, which keeps the gaps between them. An item from 100 to 225 over one starting at 150
    // asks for 75. If the last item ends at 460 and the span at 500, only 40 is left; the first
    // item then stops at 190, still overlapped, and dragAccepted refuses.
    rightDrag = 0;
    const QRectF f = item.frame();
    const QMAnimationGroupPointers row = dragRowItems();
    const QMAnimationGroup* first = nullptr;
    for (QMAnimationGroup* other : row) {
        const QRectF o = other->frame();
        if (o.x() < f.x() + f.width() && f.x() < o.x() + o.width() && (!first || o.x() < first->frame().x()))
            first = other;
    }
    if (!first)
        return {};
    QMAnimationGroupPointers list { const_cast<QMAnimationGroup*>(first) };
    for (QMAnimationGroup* other : row)
        if (other != first && other->frame().x() >= first->frame().x())
            list.push_back(other);
    rightDrag = f.x() + f.width() - first->frame().x();
    for (const QMAnimationGroup* listed : list)
        rightDrag = std::min(rightDrag, m_dragAllowedMaxX - (listed->frame().x() + listed->frame().width()));
    rightDrag = std::max(rightDrag, 0.0);
    if (rightDrag == 0)
        return {};
    return list;
}

void QMDropTool::moveWithOwnItems(QMAnimationGroup* item, double dx)
{
    if (item->animationType() == QMItemTypeContainer)
        timeLine().moveItems(timeLine().itemsBelongingToLayerItem(*item), dx);
    timeLine().moveItems({ item }, dx);
}

// Finishing first makes the items stand the full m_dragMovedToRight from their own places, so
// subtracting it restores them. Clearing the record keeps a second call from moving them back
// twice.
void QMDropTool::returnMovedItemsAtOnce()
{
    finishPushAnimation();
    for (QMAnimationGroup* item : m_dragMovedItems)
        moveWithOwnItems(item, -m_dragMovedToRight);
    if (!m_dragMovedItems.empty())
        setNeedsDisplay();
    m_dragMovedItems.clear();
    m_dragMovedToRight = 0;
}

void QMDropTool::animateTimeLineInsertForItems(const QMAnimationGroupPointers& items, bool insert)
{
    finishPushAnimation();
    const double amount = insert ? m_dragMovedToRight : -m_dragMovedToRight;
    for (QMAnimationGroup* item : items)
        if (amount != 0)
            m_pushMoves.push_back({ item, {}, amount });
    // The list passed in may be m_dragMovedItems itself, as in draggingExited, so the moves are
    // built before this clears it.
    m_dragMovedItems = insert ? items : QMAnimationGroupPointers();
    if (!insert)
        m_dragMovedToRight = 0;
    startPush();
}

void QMDropTool::animateTimeLineInsertFrom(
    const QMAnimationGroupPointers& from, const QMAnimationGroupPointers& to, double newRightDrag)
{
    finishPushAnimation();
    // Each item gets just the difference between its old and new push. Going from A and B pushed
    // by 75 to B and C pushed by 40, A moves by -75, B by -35 and C by +40.
    const double oldRightDrag = m_dragMovedToRight;
    for (QMAnimationGroup* item : from) {
        const double distance = (contains(to, item) ? newRightDrag : 0) - oldRightDrag;
        if (distance != 0)
            m_pushMoves.push_back({ item, {}, distance });
    }
    for (QMAnimationGroup* item : to)
        if (!contains(from, item) && newRightDrag != 0)
            m_pushMoves.push_back({ item, {}, newRightDrag });
    // The record holds the goal at once, though the frames get there only with the last step;
    // finishPushAnimation closes the gap.
    m_dragMovedItems = to;
    m_dragMovedToRight = to.empty() ? 0 : newRightDrag;
    startPush();
}

// Expects the earlier push to be finished, as it resets the step count shared by all moves.
// Without a clock the whole way is done at once.
void QMDropTool::startPush()
{
    m_pushStepsDone = 0;
    if (m_pushMoves.empty())
        return;
    // A container's items go with it; which they are does not change while both move.
    for (PushMove& move : m_pushMoves)
        if (move.item->animationType() == QMItemTypeContainer)
            move.carried = timeLine().itemsBelongingToLayerItem(*move.item);
    // The callback holds this, so the timer has to be cancelled before the tool goes; the
    // destructor does that.
    if (services().clock)
        m_pushTimer = services().clock->schedule([this] { pushStep(); }, pushInterval, true);
    else
        finishPushAnimation();
}

bool QMDropTool::applyPushStep()
{
    if (m_pushMoves.empty())
        return true;
    const int step = ++m_pushStepsDone;
    for (const PushMove& move : m_pushMoves) {
        const double eighth = move.distance / pushSteps;
        // The last step takes what the first seven left, so the steps add up to the distance: 75
        // goes in steps of 9.375, and the eighth is 75 - 65.625.
        const double dx = step == pushSteps ? move.distance - (pushSteps - 1) * eighth : eighth;
        timeLine().moveItems(move.carried, dx);
        timeLine().moveItems({ move.item }, dx);
    }
    setNeedsDisplay();
    if (step < pushSteps)
        return false;
    m_pushMoves.clear();
    m_pushStepsDone = 0;
    return true;
}

void QMDropTool::stopPushTimer()
{
    if (m_pushTimer != 0 && services().clock)
        services().clock->cancel(m_pushTimer);
    m_pushTimer = 0;
}

void QMDropTool::pushStep()
{
    if (applyPushStep())
        stopPushTimer();
}

// The timer goes first, then the remaining steps run in a loop: after 3 of 8, five more. With no
// push under way applyPushStep answers true at once and nothing moves.
void QMDropTool::finishPushAnimation()
{
    stopPushTimer();
    while (!applyPushStep()) { }
}

// --- Dropping ---

void QMDropTool::concludeDragOperation()
{
    finishPushAnimation();
    std::shared_ptr<QMAnimationGroup> item = m_draggedAnimation;
    const QMDragPayload payload = m_dragPayload;
    // Read before deactivateDragging clears the drawing flag, which is what marks the place as
    // accepted.
    const bool accepted = item && m_dragDrawDraggedAnimation;
    deactivateDragging();
    if (!accepted) {
        draggingExited();
        return;
    }
    switch (payload.dragType) {
    case QMDragKind::Container:
        // The pushed containers stay where they were pushed.
        m_dragMovedItems.clear();
        m_dragMovedToRight = 0;
        item->setLayerBehavior(std::make_unique<QMBehaviorLayer>());
        timeLine().addAnimation(item);
        break;
    case QMDragKind::Behavior: {
        // The ripple insertion moves them for good.
        returnMovedItemsAtOnce();
        std::unique_ptr<QMBehavior> behavior = newBehavior(payload.behaviorClassName, payload.behaviorTitle);
        // The push is already undone and the item has not joined the timeline, so an unknown class
        // leaves only the cleanup below.
        if (!behavior)
            break;
        item->setBehavior(std::move(behavior));
        timeLine().addAnimation(item);
        break;
    }
    default: {
        QMAnimationGroup* old = timeLine().itemForTrackMedia(item->track());
        const bool adds = QMMediaDrop::adds(payload, old, m_dropReplacesMedia);
        const QString actionName = QMMediaDrop::actionName(payload, old, adds);
        if (adds)
            item->setMediaFilenames(QMMediaDrop::joinedFiles(old->mediaFilenames(), payload.mediaFilenames));
        // Checked before the old media are deleted, so a refusal leaves the track as it was. When
        // files are added, the limit applies to the joined list.
        if (item->animationType() == QMItemTypeFiles && !numFilesIsBelowMax(item->mediaFilenames()))
            break;
        // Taking the old media away and putting the new there are one step, as the user made one.
        UndoManager* undo = services().undoManager;
        if (undo)
            undo->beginUndoGrouping();
        if (old)
            timeLine().deleteAnimation(old);
        // Track media fill the row from 0 to the timeline's width, whatever place the drag showed.
        QRectF frame = item->frame();
        frame.moveLeft(0);
        frame.setWidth(timeLine().timeLineWidth());
        item->setFrame(frame);
        timeLine().addAnimation(item);
        if (undo) {
            if (!actionName.isEmpty())
                undo->setActionName(actionName);
            undo->endUndoGrouping();
        }
        break;
    }
    }
    // Reached after an unknown class or too many files as well, so that these too end with no
    // provisional item or push left over.
    m_draggedAnimation.reset();
    m_dragMovedItems.clear();
    m_dragMovedToRight = 0;
    m_dragAllowedLayerItem = nullptr;
    m_dragTrack = -1;
    m_dragLayer = -1;
    m_dragLastX = -1;
    if (payload.isLibraryEntry())
        timeLine().setPlayhead(timeLine().playhead(), false, true);
    setNeedsDisplay();
}

// Works from the same payload, track media and replace setting as concludeDragOperation, so the
// line matches what the drop will do. Empty while the place is refused.
QString QMDropTool::mediaDropHint() const
{
    if (!m_draggedAnimation || !m_dragDrawDraggedAnimation || !m_dragPayload.makesTrackMedia())
        return {};
    return QMMediaDrop::hint(m_dragPayload, timeLine().itemForTrackMedia(m_dragTrack), m_dropReplacesMedia);
}

// The lists hold plain pointers, which must not outlive their items. m_draggedAnimation needs no
// check, as the tool shares its ownership.
void QMDropTool::itemsDidLeave()
{
    const QMTimeLineController& t = timeLine();
    std::erase_if(m_dragMovedItems, [&t](QMAnimationGroup* item) { return !t.containsItem(item); });
    // If this empties the moves while the timer runs, the next pushStep finds nothing to do and
    // cancels it; startPush resets the step count.
    std::erase_if(m_pushMoves, [&t](const PushMove& move) { return !t.containsItem(move.item); });
    for (PushMove& move : m_pushMoves)
        std::erase_if(move.carried, [&t](QMAnimationGroup* item) { return !t.containsItem(item); });
    if (m_dragAllowedLayerItem && !t.containsItem(m_dragAllowedLayerItem))
        m_dragAllowedLayerItem = nullptr;
}
