#pragma once
// What the animation engine needs from the timeline's track model: the tracks' objects and
// layers, a place for each track's timed data, and the snapshot cache.
#include "animation/QMAnimationItem.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/QMTrackTimedData.h"

#include <cstdint>
#include <vector>

class QMTrackModel {
public:
    virtual ~QMTrackModel() = default;

    virtual int numTracks() const = 0;
    virtual bool trackIsVisible(int track) const = 0;
    virtual int maxNumberOfOpenGLObjectsPerTrack() const = 0;
    virtual const QMOpenGLObjectList& openGLObjectsOfTrack(int track) const = 0;
    // Each track's object list, in track order.
    virtual std::vector<const QMOpenGLObjectList*> openGLObjectsOfAllTracks() const = 0;
    virtual int numLayersOfTrack(int track) const = 0;
    virtual uint32_t layerTypesForTrack(int track) const = 0; // bit set: shape layers
    virtual uint32_t layerActiveForTrack(int track) const = 0; // bit set: active layers
    virtual void resetAllOpenGLObjectsForTrack(int track) = 0;
    virtual bool setTrackTimedData(const QMTrackTimedData& trackData, int track) = 0;

    virtual bool addOpenGLObjectToCache(const QMOpenGLObjectList& objects,
        const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
        = 0;
    virtual bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time)
        = 0;
    virtual bool loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const = 0;
    virtual int lastOpenGLCacheTimeForTrack(int track, int time) const = 0;
    virtual void removeAllOpenGLObjectsFromCacheForTrack(int track, int time) = 0;
    virtual void resetOpenGLObjectsCache() = 0;
    // The frame being computed: the cache keeps what is near it when memory runs short.
    virtual void setOpenGLCachePlayhead(int time) = 0;
    // Changes whenever snapshots are dropped, which every edit of the items does.
    virtual uint64_t openGLCacheGeneration() const = 0;
};
