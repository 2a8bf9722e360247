/*
 * Accepts drags over the track header and turns the drop into a new track or layer with an item on
 * it. Each move reads the pasteboard again and ends in doAnimationDrag, which picks a decide
 * method by payload kind; these record the place in m_dragTrack, m_dragLayer and m_dragLayerCount.
 * insertionMark and the drop methods both work from these fields, so what is shown and what is
 * created come from one decision. m_accepted says whether the fields hold a usable place. Near the
 * upper and lower edges a repeating timer scrolls and decides again while the mouse rests.
 */
#include "timeline/QMTrackHeaderDrop.h"

#include "animation/behaviors/QMBehaviorLayer.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Clock.h"
#include "foundation/UndoManager.h"
#include "timeline/QMTimeLineController.h"

#include <algorithm>

QMTrackHeaderDrop::QMTrackHeaderDrop(QMTimeLineController& controller)
    : m_controller(controller)
{
}

// The timer's callback holds a pointer to this object, so it has to be cancelled before the object
// goes. The controller must still exist then, as the clock is reached through it.
QMTrackHeaderDrop::~QMTrackHeaderDrop()
{
    stopAutoscroll();
}

// --- The platform's drag protocol ---

bool QMTrackHeaderDrop::draggingEntered(const Pasteboard& pasteboard, const QPointF& point)
{
    return draggingUpdated(pasteboard, point);
}

bool QMTrackHeaderDrop::draggingUpdated(const Pasteboard& pasteboard, const QPointF& point)
{
    m_payload = QMDragPayload::read(pasteboard);
    // Light and camera behaviors get a subtype of their own because decideBehavior sends them to a
    // light or camera track. Other type names count as ordinary behaviors, which go on media
    // tracks.
    m_dragSubtype = subtypeBehavior;
    if (m_payload.behaviorTypeName == QStringLiteral("Light"))
        m_dragSubtype = subtypeLight;
    else if (m_payload.behaviorTypeName == QStringLiteral("Camera"))
        m_dragSubtype = subtypeCamera;
    return doAnimationDrag(point);
}

// Creates nothing: it only decides once more for the final point. The item is made in
// concludeDragOperation, which relies on the fields set here.
bool QMTrackHeaderDrop::performDragOperation(const Pasteboard& pasteboard, const QPointF& point)
{
    return draggingUpdated(pasteboard, point);
}

void QMTrackHeaderDrop::draggingExited()
{
    clear();
}

// m_dragTrack and m_dragLayer keep their last values; insertionMark and concludeDragOperation test
// m_accepted before using them.
void QMTrackHeaderDrop::clear()
{
    stopAutoscroll();
    m_payload = QMDragPayload();
    m_accepted = false;
    m_dragLayerCount = 0;
    needsDisplay();
}

void QMTrackHeaderDrop::needsDisplay() const
{
    if (m_needsDisplay)
        m_needsDisplay();
}

// Asks for a redraw only when a place was accepted before, so moving over rows that refuse the
// drag does not repaint each time. It returns false so that callers can pass the answer straight
// on.
bool QMTrackHeaderDrop::refuse()
{
    if (m_accepted) {
        m_accepted = false;
        needsDisplay();
    }
    return false;
}

// --- Deciding ---

bool QMTrackHeaderDrop::autoscroll(double y)
{
    const QRectF visible = m_controller.visibleRect();
    if (visible.height() <= 0)
        return false;
    // The result says that the mouse is in an edge zone, not that the view moved: scrollToPoint
    // stops at the timeline's ends, yet the timer keeps running while the mouse stays in the zone.
    if (y < visible.top() + autoscrollZone)
        m_controller.scrollToPoint(visible.topLeft() - QPointF(0, autoscrollStep));
    else if (y > visible.bottom() - autoscrollZone)
        m_controller.scrollToPoint(visible.topLeft() + QPointF(0, autoscrollStep));
    else
        return false;
    return true;
}

// Repeats the decision for the resting mouse, which also scrolls one more step. The point is in
// header coordinates, so it has to move with the content afterwards: if the top goes from 100 to
// 110, a y of 105 becomes 115 for the next tick. At the end of the range neither changes.
void QMTrackHeaderDrop::autoscrollTick()
{
    const double top = m_controller.visibleRect().top();
    doAnimationDrag(m_lastPoint);
    // The header moved under the resting mouse.
    m_lastPoint.ry() += m_controller.visibleRect().top() - top;
}

// 0 stands for no timer, so this may be called when none is running. Resetting the id lets
// doAnimationDrag start a new one.
void QMTrackHeaderDrop::stopAutoscroll()
{
    Clock* clock = m_controller.services().clock;
    if (m_autoscrollTimer != 0 && clock)
        clock->cancel(m_autoscrollTimer);
    m_autoscrollTimer = 0;
}

bool QMTrackHeaderDrop::lowerHalfOfRow(int track, int layer, double y) const
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    double rowY = 0;
    double rowHeight = 0;
    // A row that cannot be found counts as its lower half, which places the new layer after it.
    if (!tracks.convertTrack(track, layer, rowY, rowHeight))
        return true;
    // The middle belongs to the lower half: for a row at 40 with height 20, 49 is upper and 50 is
    // lower.
    return y >= rowY + rowHeight / 2;
}

bool QMTrackHeaderDrop::doAnimationDrag(const QPointF& point)
{
    // Kept for autoscrollTick, which has no mouse event to take a point from.
    m_lastPoint = point;
    Clock* clock = m_controller.services().clock;
    // Every mouse move passes here, so a timer is started only when none runs; otherwise they
    // would pile up. Without a clock the view still scrolls, one step per move.
    if (!autoscroll(point.y()))
        stopAutoscroll();
    else if (m_autoscrollTimer == 0 && clock)
        m_autoscrollTimer = clock->schedule([this] { autoscrollTick(); }, autoscrollInterval, true);
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // Without tracks there is no row to aim at, and the fallback below would give track -1.
    if (m_payload.dragType == QMDragKind::None || tracks.numTracks() == 0)
        return refuse();
    int track = -1;
    int layer = -1;
    // Below the last row the drag aims at the last layer of the last track, and its y then counts
    // as the lower half.
    if (!tracks.convertY(point.y(), track, layer)) {
        track = tracks.numTracks() - 1;
        layer = tracks.numLayersOfTrack(track) - 1;
    }
    bool accepted = false;
    switch (m_payload.dragType) {
    case QMDragKind::Container:
        accepted = decideContainer(track, layer, point.y());
        break;
    case QMDragKind::Behavior:
        accepted = decideBehavior(track, layer, point.y());
        break;
    default:
        accepted = decideTrack(track, layer, point.y());
        break;
    }
    if (!accepted)
        return refuse();
    // Redrawn on every accepted move, since the place may have changed even when the answer has
    // not.
    m_accepted = true;
    needsDisplay();
    return true;
}

bool QMTrackHeaderDrop::decideContainer(int track, int layer, double y)
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const int layers = tracks.numLayersOfTrack(track);
    if (layers > maxLayers || !tracks.trackIsMediaTrack(track)
        || tracks.numberOfShapeLayersInTrack(track) > maxContainersBeforeDrop)
        return false;
    m_dragTrack = track;
    m_dragLayerCount = 0;
    // The first container of a track encloses its animation layers: a track row and 3 animation
    // layers make 4 layers, so the container goes to layer 1 and takes in 3. With only the track
    // row the count is 0, and it is dropped like a container that takes in nothing.
    if (tracks.numberOfShapeLayersInTrack(track) == 0) {
        // It takes in every animation layer of the track.
        m_dragLayer = 1;
        m_dragLayerCount = layers - 1;
        return true;
    }
    const int shapeLayer = layer >= 1 ? tracks.shapeLayerForLayer(layer, track) : 0;
    if (layer == 0) {
        m_dragLayer = 1;
    } else if (shapeLayer == 0) {
        // Animation layers before the first container belong to none: the new one goes just
        // before that container, never onto the track row.
        m_dragLayer = tracks.layerAtIndex(0, track);
    } else {
        // The whole group is one target, so a new container never splits it. A shape layer at 2
        // with two animation layers counts 3: with its top at 100 and 60 high in all, a y of 129
        // gives layer 2 and a y of 130 gives layer 5.
        const int groupLayers = tracks.numLayersBelongingToShapeLayer(shapeLayer, track);
        double top = 0;
        tracks.convertTrack(track, shapeLayer, top);
        double height = 0;
        for (int k = shapeLayer; k < shapeLayer + groupLayers; ++k)
            height += tracks.heightOfLayer(k, track);
        m_dragLayer = y < top + height / 2 ? shapeLayer : shapeLayer + groupLayers;
    }
    return true;
}

bool QMTrackHeaderDrop::decideBehavior(int track, int layer, double y)
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    if (tracks.numLayersOfTrack(track) > maxLayers)
        return false;
    const bool suits = m_dragSubtype == subtypeLight ? tracks.trackIsLightTrack(track)
        : m_dragSubtype == subtypeCamera             ? tracks.trackIsCameraTrack(track)
                                                     : tracks.trackIsMediaTrack(track);
    if (!suits)
        return false;
    // Layer 0 is the track row, and on a track with containers the first place allowed is 2, below
    // layer 1. The upper half of the track row gives 0 and is raised to that limit; the lower half
    // of layer 3 gives 4.
    const int first = tracks.numberOfShapeLayersInTrack(track) > 0 ? 2 : 1;
    m_dragTrack = track;
    m_dragLayer = std::max(layer + (lowerHalfOfRow(track, layer, y) ? 1 : 0), first);
    m_dragLayerCount = 0;
    return true;
}

bool QMTrackHeaderDrop::decideTrack(int track, int, double y)
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // There is one track for each light number and one camera track, so a second is refused while
    // the mouse is still moving.
    if (m_payload.dragType == QMDragKind::Light && tracks.hasLightTrack(m_payload.lightNumber))
        return false;
    if (m_payload.dragType == QMDragKind::Camera && tracks.hasCameraTrack())
        return false;
    double top = 0;
    tracks.convertTrack(track, 0, top);
    const bool lowerHalf = y >= top + tracks.heightOfTrack(track) / 2;
    m_dragLayerCount = 0;
    // m_dragLayer is not a row here: 1 means after m_dragTrack, 0 before it. The upper half of a
    // track is stored as after the one above, so only track 0 needs the 0. The upper half of track
    // 2 gives track 1 and layer 1, which dropTrack turns into index 2.
    if (lowerHalf) {
        m_dragTrack = track;
        m_dragLayer = 1;
    } else if (track > 0) {
        m_dragTrack = track - 1;
        m_dragLayer = 1;
    } else {
        m_dragTrack = 0;
        m_dragLayer = 0;
    }
    return true;
}

QMInsertionMark QMTrackHeaderDrop::insertionMark(double headerHeight) const
{
    QMInsertionMark mark;
    if (!m_accepted || m_payload.dragType == QMDragKind::None)
        return mark;
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // The top of a row, or the end of the track when the place is after its last layer.
    auto rowTop = [&](int track, int layer) {
        // A new track may go after the last one, where no row exists to ask for its top.
        if (track >= tracks.numTracks())
            return tracks.heightOfAllTrack();
        double y = 0;
        if (layer < tracks.numLayersOfTrack(track)) {
            tracks.convertTrack(track, layer, y);
            return y;
        }
        tracks.convertTrack(track, 0, y);
        return y + tracks.heightOfTrack(track);
    };
    auto barY = [&](double top) {
        // The bar sits 2 above the row it precedes, but not above 0. At the end it goes 3 above
        // the smaller of the two heights, so it stays inside the header: tracks 200 high give 147
        // in a header of 150 and 197 in one of 300.
        if (top >= tracks.heightOfAllTrack())
            return std::max(0.0, std::min(headerHeight, tracks.heightOfAllTrack()) - 3);
        return std::max(0.0, top - 2);
    };
    mark.visible = true;
    if (m_payload.makesTrackMedia()) {
        // The same index that dropTrack computes, so the bar marks where the new track will
        // appear.
        const int index = m_dragLayer > 0 ? m_dragTrack + 1 : m_dragTrack;
        mark.x = 0;
        mark.y = barY(rowTop(index, 0));
    } else if (m_payload.dragType == QMDragKind::Container && m_dragLayerCount == 0) {
        mark.x = 22;
        mark.y = barY(rowTop(m_dragTrack, m_dragLayer));
    } else {
        mark.x = 40;
        mark.y = barY(rowTop(m_dragTrack, m_dragLayer));
        if (m_payload.dragType == QMDragKind::Container) {
            // y2 is the lower edge of the layers taken in: from layer 1 with 3 layers it is the
            // top of layer 4, or the track's end when there is none, less 3.
            mark.encloses = true;
            mark.y2 = rowTop(m_dragTrack, m_dragLayer + m_dragLayerCount) - 3;
        }
    }
    return mark;
}

// --- Dropping ---

void QMTrackHeaderDrop::concludeDragOperation()
{
    // The clear below runs after a refused or failed drop too, so mark, payload and timer are gone
    // once the drag ends.
    if (m_accepted) {
        switch (m_payload.dragType) {
        case QMDragKind::Container:
            dropContainer();
            break;
        case QMDragKind::Behavior:
            dropBehavior();
            break;
        case QMDragKind::None:
            break;
        default:
            dropTrack();
            break;
        }
    }
    clear();
}

namespace {

// The new layer or track and the item on it are two undo steps.
void endStep(QMTimeLineController& controller)
{
    if (UndoManager* undo = controller.undoManager())
        undo->closeEventGroup();
}

Dictionary layerCommand(int track, int layer, const QString& title, bool shape)
{
    return { { QMLeftTimeLineView::keyTrack, track }, { QMLeftTimeLineView::keyLayer, layer },
        { QMLeftTimeLineView::keyLayerTitle, title }, { QMLeftTimeLineView::keyIsShapeLayer, shape } };
}

} // namespace

void QMTrackHeaderDrop::dropContainer()
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const int layersBefore = tracks.numLayersOfTrack(m_dragTrack);
    tracks.addLayer(layerCommand(m_dragTrack, m_dragLayer, QStringLiteral("Container"), true));
    // An unchanged count means that the layer was refused; an item added now would land on
    // whatever row has that index.
    if (tracks.numLayersOfTrack(m_dragTrack) == layersBefore)
        return;
    endStep(m_controller);
    const bool takesIn = m_dragLayerCount > 0;
    // The playhead's frame serves directly as x. A container that takes in layers starts at 0 and
    // spans the timeline, so that the animations already there lie inside it; another starts at
    // the playhead with the standard width.
    auto item = std::make_shared<QMAnimationGroup>(QRectF(takesIn ? 0 : m_controller.playhead(), 0,
        takesIn ? m_controller.timeLineWidth() : newContainerWidth, QMLeftTimeLineView::shapeLayerHeight));
    item->setTrack(m_dragTrack);
    item->setLayer(m_dragLayer);
    item->setNotificationCenter(&m_controller.services().center());
    item->setLayerBehavior(std::make_unique<QMBehaviorLayer>());
    m_controller.addAnimation(item);
}

void QMTrackHeaderDrop::dropBehavior()
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // The new layer does not exist yet, so the row just above the gap tells which container it
    // joins: for place 5 layer 4 is asked, even if another container starts at 5. When no
    // container lies above, the result is 0 and the item on the track row is looked up instead.
    const int shapeLayer = tracks.shapeLayerForLayer(m_dragLayer - 1, m_dragTrack);
    const int playhead = m_controller.playhead();
    const QMAnimationGroup* container = m_controller.itemInLayer(shapeLayer, m_dragTrack, playhead);
    if (!container) {
        // The mark is taken away before the alert appears rather than by the clear that follows
        // the drop.
        m_accepted = false;
        needsDisplay();
        if (AlertPresenter* alerts = m_controller.alertPresenter())
            alerts->showAlert(QStringLiteral("No Container for new Animation"),
                QStringLiteral("The playhead is not located within a Container. Set playhead within a "
                               "Container and try again."),
                { QStringLiteral("Cancel") });
        return;
    }
    // The frame is copied, so nothing below depends on the container pointer once the track model
    // has changed.
    const QRectF c = container->frame();
    std::unique_ptr<QMBehavior> behavior
        = m_controller.newBehavior(m_payload.behaviorClassName, m_payload.behaviorTitle);
    if (!behavior)
        return; // the layer would stay empty
    const int layersBefore = tracks.numLayersOfTrack(m_dragTrack);
    tracks.addLayer(layerCommand(m_dragTrack, m_dragLayer, QStringLiteral("Animation Layer"), false));
    if (tracks.numLayersOfTrack(m_dragTrack) == layersBefore)
        return;
    endStep(m_controller);
    double x = playhead;
    // Moves the item back so that it ends with the container: in a container ending at 100, an
    // item 25 wide dropped with the playhead at 90 starts at 75.
    if (x + newItemWidth > c.x() + c.width())
        x = c.x() + c.width() - newItemWidth;
    auto item = std::make_shared<QMAnimationGroup>(
        QRectF(x, 0, newItemWidth, QMLeftTimeLineView::parameterLayerHeight));
    item->setTrack(m_dragTrack);
    item->setLayer(m_dragLayer);
    item->setNotificationCenter(&m_controller.services().center());
    item->setBehavior(std::move(behavior));
    m_controller.addAnimation(item);
}

void QMTrackHeaderDrop::dropTrack()
{
    // Checked before the track is added, so too many files leave the timeline unchanged.
    if (m_payload.dragType == QMDragKind::Files && !m_controller.numFilesIsBelowMax(m_payload.mediaFilenames))
        return;
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const int index = m_dragLayer > 0 ? m_dragTrack + 1 : m_dragTrack;
    QString title;
    switch (m_payload.dragType) {
    case QMDragKind::Light:
        title = QStringLiteral("Light %1").arg(m_payload.lightNumber);
        break;
    case QMDragKind::Camera:
        title = QStringLiteral("Camera");
        break;
    default:
        // Counted before the track is added: with 2 media tracks the new one is called Media Track
        // 3.
        title = QStringLiteral("Media Track %1").arg(tracks.numberOfMediaTracks() + 1);
        break;
    }
    const int tracksBefore = tracks.numTracks();
    tracks.addTrack(QMLeftTimeLineView::newTrackDictionary(index, title));
    if (tracks.numTracks() == tracksBefore)
        return;
    endStep(m_controller);
    auto item = std::make_shared<QMAnimationGroup>(
        QRectF(0, 0, m_controller.timeLineWidth(), QMLeftTimeLineView::trackRowHeight));
    item->setTrack(index);
    item->setLayer(0);
    // The payload is used up here, before concludeDragOperation clears it, and the controller
    // receives an item that already has its media.
    QMTimeLineController::setMediaOfItem(*item, m_payload);
    m_controller.addAnimation(item);
}
