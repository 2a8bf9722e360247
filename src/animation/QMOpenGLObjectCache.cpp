/*
 * Stores and restores one track's state at one moment. Storing packs the objects' records back to
 * back in one byte buffer, saves each behavior's state in a buffer of its own and copies the timed
 * data; restoring writes all three back. Objects are matched by position alone, so a restore needs
 * them in the order in which they were stored.
 */
#include "animation/QMOpenGLObjectCache.h"

#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"
#include "foundation/Log.h"

QMOpenGLObjectCache::QMOpenGLObjectCache(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    initWithOpenGLObjects(objects, animations, trackData, track, time);
}

void QMOpenGLObjectCache::initWithOpenGLObjects(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    // Clearing keeps the capacity, so storing again into this snapshot can reuse its memory.
    m_openGLObjectsCache.clear();
    m_openGLObjectsCache.reserve(objects.size() * QMOpenGLObject::statusSize());
    for (const QMOpenGLObject* object : objects)
        object->writeOpenGLObjectStatusTo(m_openGLObjectsCache);
    m_numObjects = static_cast<int>(objects.size());

    m_animationGroups.clear();
    const size_t numItems = animations ? animations->size() : 0;
    // Buffers beyond the items in use are kept for the next store into this snapshot.
    if (m_animationGroupsCache.size() < numItems)
        m_animationGroupsCache.resize(numItems);
    if (numItems > 0) {
        // This copies the list, not the items, so a restore writes into the same behaviors that
        // were saved.
        m_animationGroups = *animations;
        for (size_t k = 0; k < numItems; ++k) {
            std::vector<uint8_t>& buffer = m_animationGroupsCache[k];
            buffer.clear();
            if (const QMBehavior* behavior = m_animationGroups[k]->behavior())
                behavior->writeBehaviorStatusTo(buffer);
        }
    }
    m_trackTimedDataCache = trackData;
    m_cacheTrack = track;
    m_cacheTime = time;
}

bool QMOpenGLObjectCache::loadOpenGLObjectsFromCache(
    const QMOpenGLObjectList& objects, QMTrackTimedData& trackData) const
{
    // Checked before anything is written, so a refused restore changes neither objects nor
    // behaviors nor trackData.
    if (static_cast<int>(objects.size()) != m_numObjects) {
        qmLog("OpenGLObjectCache: wrong cache size for track %d.", m_cacheTrack);
        return false;
    }
    const size_t size = QMOpenGLObject::statusSize();
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->readOpenGLObjectStatusFrom(m_openGLObjectsCache.data() + i * size, size);
    // Bounded by the items, as buffers may outnumber them: after storing five items, then two,
    // only buffers 0 and 1 are current.
    for (size_t k = 0; k < m_animationGroups.size(); ++k)
        if (QMBehavior* behavior = m_animationGroups[k]->behavior())
            behavior->readBehaviorStatusFrom(m_animationGroupsCache[k]);
    trackData = m_trackTimedDataCache;
    return true;
}

size_t QMOpenGLObjectCache::memorySize() const
{
    // Counts capacity, not size, so spare buffers are included.
    size_t bytes = sizeof(*this) + m_openGLObjectsCache.capacity()
        + m_animationGroupsCache.capacity() * sizeof(std::vector<uint8_t>)
        + m_animationGroups.capacity() * sizeof(QMAnimationItem*);
    for (const std::vector<uint8_t>& buffer : m_animationGroupsCache)
        bytes += buffer.capacity();
    return bytes;
}
