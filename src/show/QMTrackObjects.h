#pragma once
// What an item that brings its track's scene objects asks of the track model: the pictures of a
// media item, or the one object of a light or camera item. The track model implements it.
#include "show/QMTrackTexturePool.h"

class QMTrackObjects {
public:
    virtual ~QMTrackObjects() = default;

    // One picture object per texture of the pool, replacing the track's objects.
    virtual void setTexturePool(QMTexturePoolRef pool, int forTrack) = 0;
    virtual void createLight(int lightNumber, int forTrack) = 0;
    virtual void createCameraForTrack(int track) = 0;
};
