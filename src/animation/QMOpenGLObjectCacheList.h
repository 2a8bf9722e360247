#pragma once
// The snapshots of all tracks of a track model, in insertion order, at most one per (track,
// frame). Lookups scan from the newest entry, where recently stored frames are.
#include "animation/QMOpenGLObjectCache.h"

#include <memory>
#include <vector>

class QMOpenGLObjectCacheList {
public:
    // Replaces any snapshot of the same track and frame by a new one at the end; false (nothing
    // stored) for an empty object list.
    bool addOpenGLObjectToCache(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time);
    bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) const;
    bool loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const;
    int lastOpenGLCacheTimeForTrack(int track, int time) const; // -1 when none
    // Drops the track's snapshots at frame >= time (resetting the objects is the model's part).
    void removeAllOpenGLObjectsFromCacheForTrack(int track, int time);
    void resetOpenGLObjectsCache() { m_caches.clear(); }

    int count() const { return static_cast<int>(m_caches.size()); }
    const QMOpenGLObjectCache& at(int index) const { return *m_caches[static_cast<size_t>(index)]; }

private:
    const QMOpenGLObjectCache* find(int track, int time) const;

    std::vector<std::unique_ptr<QMOpenGLObjectCache>> m_caches;
};
