#pragma once
// One snapshot of a track's animation state at one frame: every object's record, the working
// buffers of the behaviors active then, and the track's timed data. Plain byte copies.
#include "animation/QMAnimationItem.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/QMTrackTimedData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QMOpenGLObjectCache {
public:
    QMOpenGLObjectCache(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time);

    // Takes a new state in place, reusing the storage of the old one.
    void initWithOpenGLObjects(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time);

    // Restores objects, behavior buffers and timed data; false (and nothing restored, with a log
    // line) when the object count differs from the stored one.
    bool loadOpenGLObjectsFromCache(const QMOpenGLObjectList& objects, QMTrackTimedData& trackData) const;
    void loadTrackDataFromCache(QMTrackTimedData& trackData) const { trackData = m_trackTimedDataCache; }

    int track() const { return m_cacheTrack; }
    int time() const { return m_cacheTime; }
    int numObjects() const { return m_numObjects; }
    const QMAnimationItemList& animationGroups() const { return m_animationGroups; }
    // The bytes this snapshot holds, counting reserved storage.
    size_t memorySize() const;

private:
    // The object records back to back, each QMOpenGLObject::statusSize() bytes.
    std::vector<uint8_t> m_openGLObjectsCache;
    int m_numObjects = 0;
    // One buffer per stored item; empty for a behavior without buffer.
    std::vector<std::vector<uint8_t>> m_animationGroupsCache;
    QMAnimationItemList m_animationGroups;
    int m_cacheTrack = 0;
    int m_cacheTime = 0;
    QMTrackTimedData m_trackTimedDataCache {};
};
