/*
 * Holds the tracks with their objects, layer bits, visibility and timed data, and answers the
 * engine's questions about them. A track number that does not exist is ignored by the setters and
 * answered with an empty or zero value by the getters. Snapshot calls are passed on to m_cache.
 * Adding objects or changing layers does not touch that cache, so existing snapshots stay until
 * removeAllOpenGLObjectsFromCacheForTrack is called.
 */
#include "animation/QMBasicTrackModel.h"

#include <algorithm>

int QMBasicTrackModel::addTrack()
{
    // At the limit nothing is added and the caller gets -1 in place of a track number.
    if (numTracks() >= QMMaxTracks)
        return -1;
    m_tracks.emplace_back();
    return numTracks() - 1;
}

QMOpenGLObject* QMBasicTrackModel::addObjectToTrack(int track, std::unique_ptr<QMOpenGLObject> object)
{
    if (!valid(track) || !object)
        return nullptr;
    Track& t = m_tracks[static_cast<size_t>(track)];
    // The plain pointer must be taken before the move on the next line empties object. owned keeps
    // the object alive, objects is the list handed out, and both grow in step.
    t.objects.push_back(object.get());
    t.owned.push_back(std::move(object));
    return t.owned.back().get();
}

void QMBasicTrackModel::setTrackVisible(int track, bool visible)
{
    if (valid(track))
        m_tracks[static_cast<size_t>(track)].visible = visible;
}

void QMBasicTrackModel::setNumLayersOfTrack(int track, int numLayers)
{
    if (valid(track))
        m_tracks[static_cast<size_t>(track)].numLayers = numLayers;
}

void QMBasicTrackModel::setLayerTypesForTrack(int track, uint32_t bits)
{
    if (valid(track))
        m_tracks[static_cast<size_t>(track)].layerTypes = bits;
}

void QMBasicTrackModel::setLayerActiveForTrack(int track, uint32_t bits)
{
    if (valid(track))
        m_tracks[static_cast<size_t>(track)].layerActive = bits;
}

const QMTrackTimedData& QMBasicTrackModel::trackTimedData(int track) const
{
    // The fallback is a member because the result is a reference and must outlive the call.
    return valid(track) ? m_tracks[static_cast<size_t>(track)].timedData : m_noTimedData;
}

bool QMBasicTrackModel::trackIsVisible(int track) const
{
    return valid(track) && m_tracks[static_cast<size_t>(track)].visible;
}

int QMBasicTrackModel::maxNumberOfOpenGLObjectsPerTrack() const
{
    size_t most = 0;
    for (const Track& t : m_tracks)
        most = std::max(most, t.objects.size());
    return static_cast<int>(most);
}

const QMOpenGLObjectList& QMBasicTrackModel::openGLObjectsOfTrack(int track) const
{
    return valid(track) ? m_tracks[static_cast<size_t>(track)].objects : m_noObjects;
}

std::vector<const QMOpenGLObjectList*> QMBasicTrackModel::openGLObjectsOfAllTracks() const
{
    // The pointers lead into m_tracks and hold only as long as those tracks do; the place in the
    // result is the track number.
    std::vector<const QMOpenGLObjectList*> all;
    all.reserve(m_tracks.size());
    for (const Track& t : m_tracks)
        all.push_back(&t.objects);
    return all;
}

int QMBasicTrackModel::numLayersOfTrack(int track) const
{
    return valid(track) ? m_tracks[static_cast<size_t>(track)].numLayers : 0;
}

uint32_t QMBasicTrackModel::layerTypesForTrack(int track) const
{
    return valid(track) ? m_tracks[static_cast<size_t>(track)].layerTypes : 0;
}

uint32_t QMBasicTrackModel::layerActiveForTrack(int track) const
{
    return valid(track) ? m_tracks[static_cast<size_t>(track)].layerActive : 0;
}

void QMBasicTrackModel::resetAllOpenGLObjectsForTrack(int track)
{
    if (!valid(track))
        return;
    int k = 1;
    for (QMOpenGLObject* object : m_tracks[static_cast<size_t>(track)].objects) {
        object->resetOpenGLObjectToTimeZero();
        // Spaces the objects 0.01 apart in depth so that they do not share one plane: the first
        // lies at z -0.01, the third at -0.03. Set after the reset, so that the reset cannot
        // overwrite it.
        const float position[3] = { 0, 0, -0.01f * static_cast<float>(k++) };
        object->setPosition(position);
    }
}

bool QMBasicTrackModel::setTrackTimedData(const QMTrackTimedData& trackData, int track)
{
    if (!valid(track))
        return false;
    m_tracks[static_cast<size_t>(track)].timedData = trackData;
    return true;
}

bool QMBasicTrackModel::addOpenGLObjectToCache(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    return m_cache.addOpenGLObjectToCache(objects, animations, trackData, track, time);
}

bool QMBasicTrackModel::loadOpenGLObjectsFromCache(
    const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time)
{
    return m_cache.loadOpenGLObjectsFromCache(objects, trackData, track, time);
}

bool QMBasicTrackModel::loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const
{
    return m_cache.loadTrackDataFromCache(trackData, track, time);
}

int QMBasicTrackModel::lastOpenGLCacheTimeForTrack(int track, int time) const
{
    return m_cache.lastOpenGLCacheTimeForTrack(track, time);
}

void QMBasicTrackModel::removeAllOpenGLObjectsFromCacheForTrack(int track, int time)
{
    m_cache.removeAllOpenGLObjectsFromCacheForTrack(track, time);
    // Time 0 also puts the objects back to their starting state; with a later time they keep the
    // state they have.
    if (time == 0)
        resetAllOpenGLObjectsForTrack(track);
}
