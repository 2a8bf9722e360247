// The track model's scene objects, container bounding boxes, timed data and snapshot cache.
#include "show/QMLeftTimeLineView.h"

#include "show/QMAnimationGroup.h"
#include "show/QMTrackModelOwner.h"

#include <algorithm>

// Passes pointers to the tracks' own lists rather than copies, so it has to run again when rows
// are inserted or erased, or the receiver would hold lists of tracks that are gone.
void QMLeftTimeLineView::handOpenGLObjectsToView() const
{
    if (m_timeLineController)
        m_timeLineController->trackObjectsDidChange(openGLObjectsOfAllTracks());
}

// Keeps track.objects as a plain-pointer view of track.ownedObjects, in the same order. Go through
// here to replace objects, so the two lists can't drift apart.
void QMLeftTimeLineView::setObjects(Track& track, QMOpenGLObjectOwnedList objects)
{
    track.objects.clear();
    for (const auto& object : objects)
        track.objects.push_back(object.get());
    // Moving the list leaves the objects at their addresses, so the pointers collected above stay
    // valid. The former objects are destroyed here, after the view has stopped naming them.
    track.ownedObjects = std::move(objects);
}

void QMLeftTimeLineView::hideObjects(const Track& track, bool hidden) const
{
    for (QMOpenGLObject* object : track.objects)
        object->setHidden(hidden);
}

QMOpenGLObjectOwnedList QMLeftTimeLineView::createNewOpenGLObjectsArrayForTexturePool(
    const QMTexturePoolRef& pool) const
{
    QMOpenGLObjectOwnedList objects;
    if (!pool)
        return objects;
    // Without an owner the objects get size 0 and no view, and so keep a camera of their own.
    const float size = m_timeLineController ? static_cast<float>(m_timeLineController->textureSize()) : 0.0f;
    QMObjectView* view = m_timeLineController ? m_timeLineController->sceneTarget() : nullptr;
    const int count = pool->count();
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    objects.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        auto object = std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, size, view);
        // The object shares ownership of the texture but receives the pool as a bare pointer, so
        // the pool must outlive the object.
        object->setOriginalTexture(pool->textureAtIndex(i), pool.get());
        // A provisional place, spread along x by index. The reset that setTexturePool runs moves
        // object 0 from (0, 1, 1) to (0, 0, -0.01).
        const float position[3] = { static_cast<float>(i), 1, 1 };
        const float faceto[3] = { 0, 0, 1 };
        const float up[3] = { 0, 1, 0 };
        object->setPosition(position, faceto, up, 0);
        objects.push_back(std::move(object));
    }
    return objects;
}

void QMLeftTimeLineView::setTexturePool(QMTexturePoolRef pool, int forTrack)
{
    Track* t = trackAt(forTrack);
    if (!t)
        return;
    // The old objects go before the pool they point into.
    setObjects(*t, createNewOpenGLObjectsArrayForTexturePool(pool));
    t->texturePool = std::move(pool);
    handOpenGLObjectsToView();
    // New objects know nothing of the track's visibility, so a hidden track has to hide them
    // again.
    if (!trackIsVisible(forTrack))
        hideObjects(*t, true);
    // Old snapshots describe the replaced objects and may differ in number from the new ones.
    removeAllOpenGLObjectsFromCacheForTrack(forTrack, 0);
    resetAllOpenGLObjectsForTrack(forTrack);
    // Setting the playhead to where it already stands evaluates the frame again, so the new
    // objects leave their time zero state and match the current frame.
    if (m_timeLineController)
        m_timeLineController->setPlayhead(m_timeLineController->playhead(), false, false);
}

// The track ends up with this one light object in place of whatever it had. Its hidden flag is set
// before it joins the track, so a hidden track's light starts hidden.
void QMLeftTimeLineView::createLight(int lightNumber, int forTrack)
{
    Track* t = trackAt(forTrack);
    if (!t)
        return;
    const float size = m_timeLineController ? static_cast<float>(m_timeLineController->textureSize()) : 0.0f;
    QMObjectView* view = m_timeLineController ? m_timeLineController->sceneTarget() : nullptr;
    QMOpenGLObjectOwnedList objects;
    objects.push_back(std::make_unique<QMOpenGLObject>(QMObjectTypeLight, size, view));
    objects.front()->initWithLightNumber(lightNumber);
    objects.front()->setHidden(!trackIsVisible(forTrack));
    setObjects(*t, std::move(objects));
}

// Works like createLight, with a single camera object and no number to initialise.
void QMLeftTimeLineView::createCameraForTrack(int track)
{
    Track* t = trackAt(track);
    if (!t)
        return;
    const float size = m_timeLineController ? static_cast<float>(m_timeLineController->textureSize()) : 0.0f;
    QMObjectView* view = m_timeLineController ? m_timeLineController->sceneTarget() : nullptr;
    QMOpenGLObjectOwnedList objects;
    objects.push_back(std::make_unique<QMOpenGLObject>(QMObjectTypeCamera, size, view));
    objects.front()->setHidden(!trackIsVisible(track));
    setObjects(*t, std::move(objects));
}

void QMLeftTimeLineView::resetAllOpenGLObjectsForTrack(int track)
{
    Track* t = trackAt(track);
    if (!t)
        return;
    const QMAnimationGroup* item = layer0Item(track);
    const QString border = item ? item->borderTitle() : QString();
    int k = 1;
    for (QMOpenGLObject* object : t->objects) {
        object->resetOpenGLObjectToTimeZero();
        // k starts at 1, giving depths -0.01, -0.02, -0.03 and so on. Objects that all rest at the
        // origin thus lie on separate planes in list order.
        const float position[3] = { 0, 0, -0.01f * static_cast<float>(k++) };
        object->setPosition(position);
        if (item)
            object->setBorderTitleAtTimeZero(border);
    }
    // The objects are reset even without an owner; the scene's camera and lights can be reached
    // through the owner alone.
    if (!m_timeLineController)
        return;
    // A hidden camera track leaves the scene's camera alone. The light below is reset whether its
    // track is visible or not.
    if (trackIsCameraTrack(track) && trackIsVisible(track))
        m_timeLineController->cameraTrackDidReset();
    const int light = lightIndexForTrack(track);
    if (light >= 1)
        m_timeLineController->lightTrackDidReset(light);
}

void QMLeftTimeLineView::resetAllOpenGLObjects()
{
    for (int t = 0; t < numTracks(); ++t)
        resetAllOpenGLObjectsForTrack(t);
}

// Works one way: it hides objects of hidden tracks and leaves those of visible tracks as they are.
void QMLeftTimeLineView::hideObjectsInHiddenTracks()
{
    for (int t = 0; t < numTracks(); ++t)
        if (!trackIsVisible(t))
            hideObjects(*m_trackInfo[size_t(t)], true);
}

// --- Container bounding boxes ---

QMContainerBoundingBox QMLeftTimeLineView::boundingBoxForTrack(int track, int layerAtIndexJ) const
{
    QMContainerBoundingBox box;
    const Track* t = trackAt(track);
    // layerAtIndexJ counts the track's containers, not its layers. If there is no such container,
    // layer 1 stands in, so a plain track still has a box.
    int layer = layerAtIndex(layerAtIndexJ, track);
    if (layer == -1)
        layer = 1;
    if (!t || !((t->layerActive >> layer) & 1u) || t->objects.empty())
        return box;
    // Starts inside out so the first matching object sets both corners: x positions -2 and 3 give
    // a minimum of -2 and a maximum of 3. If no object sits in the layer, the minimum stays above
    // the maximum.
    box.minimum = { 65535, 65535, 65535 };
    box.maximum = { -65535, -65535, -65535 };
    for (const QMOpenGLObject* object : t->objects) {
        if (object->seizeLayer() != layer)
            continue;
        const float* p = object->objectData().position.data();
        for (int axis = 0; axis < 3; ++axis) {
            box.minimum.data()[axis] = std::min(box.minimum.data()[axis], p[axis]);
            box.maximum.data()[axis] = std::max(box.maximum.data()[axis], p[axis]);
        }
    }
    // trackAt has already ruled out a negative track; these tests keep the reads inside the timed
    // data tables. Otherwise centre and rotation keep their defaults.
    if (track < QMMaxTracks && layerAtIndexJ >= 0 && layerAtIndexJ < QMMaxContainerGroups) {
        box.centre = m_trackTimedData[size_t(track)].centre[layerAtIndexJ];
        box.rotation = m_trackTimedData[size_t(track)].rotation[layerAtIndexJ];
    }
    return box;
}

int QMLeftTimeLineView::boundingBoxesCount() const
{
    int count = 0;
    // A track without containers counts as one box. Tracks with 0, 2 and 1 containers give 1 + 2 +
    // 1 = 4.
    for (int t = 0; t < numTracks(); ++t)
        count += std::max(1, numberOfShapeLayersInTrack(t));
    return count;
}

// Walks the tracks with the counting rule of boundingBoxesCount, so the two must change together.
// With 0, 2 and 1 containers, index 3 drops to 2 and then 0, which is the first box of track 2. An
// index out of range gives a default box that isn't selected.
QMContainerBoundingBox QMLeftTimeLineView::boundingBoxAtIndex(int index, bool& isSelected) const
{
    isSelected = false;
    for (int t = 0; t < numTracks() && index >= 0; ++t) {
        const int boxes = std::max(1, numberOfShapeLayersInTrack(t));
        if (index >= boxes) {
            index -= boxes;
            continue;
        }
        const QMAnimationGroup* selected
            = m_timeLineController ? m_timeLineController->selectedItem() : nullptr;
        // The item's layer is first mapped to its container layer, so selecting an animation
        // inside a container marks that container's box.
        isSelected = selected && selected->track() == t
            && shapeLayerForLayer(selected->layer(), t) == layerAtIndex(index, t);
        return boundingBoxForTrack(t, index);
    }
    return {};
}

// --- Track timed data ---

bool QMLeftTimeLineView::setTrackTimedData(const QMTrackTimedData& trackData, int forTrack)
{
    // The limit is the size of the table, not numTracks(), so data can be stored for a slot that
    // has no track yet.
    if (forTrack < 0 || forTrack >= QMMaxTracks)
        return false;
    m_trackTimedData[size_t(forTrack)] = trackData;
    return true;
}

bool QMLeftTimeLineView::getTrackTimedData(QMTrackTimedData& trackData, int forTrack) const
{
    // On failure trackData keeps what the caller had in it.
    if (forTrack < 0 || forTrack >= QMMaxTracks)
        return false;
    trackData = m_trackTimedData[size_t(forTrack)];
    return true;
}

// --- Snapshot cache ---

bool QMLeftTimeLineView::addOpenGLObjectToCache(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    return m_openGLObjectsCache.addOpenGLObjectToCache(objects, animations, trackData, track, time);
}

bool QMLeftTimeLineView::loadOpenGLObjectsFromCache(
    const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time)
{
    return m_openGLObjectsCache.loadOpenGLObjectsFromCache(objects, trackData, track, time);
}

bool QMLeftTimeLineView::loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const
{
    return m_openGLObjectsCache.loadTrackDataFromCache(trackData, track, time);
}

int QMLeftTimeLineView::lastOpenGLCacheTimeForTrack(int track, int time) const
{
    return m_openGLObjectsCache.lastOpenGLCacheTimeForTrack(track, time);
}

void QMLeftTimeLineView::removeAllOpenGLObjectsFromCacheForTrack(int track, int time)
{
    m_openGLObjectsCache.removeAllOpenGLObjectsFromCacheForTrack(track, time);
    // Time 0 means starting over, so the objects are reset too; for a later time they keep their
    // state.
    if (time == 0)
        resetAllOpenGLObjectsForTrack(track);
}
