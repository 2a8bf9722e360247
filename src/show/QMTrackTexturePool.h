#pragma once
// A media track's pictures as the track model sees them: a counted, ordered set of textures. The
// pool owns its textures; the track's objects share ownership of their original texture.
#include "animation/QMObjectInterfaces.h"

#include <memory>

class QMTrackTexturePool : public QMObjectTexturePool {
public:
    virtual int count() const = 0;
    // nullptr outside 0 .. count() - 1.
    virtual std::shared_ptr<QMObjectTexture> textureAtIndex(int index) const = 0;
};

// Pools are retained by the tracks that show them and by the pool registries.
using QMTexturePoolRef = std::shared_ptr<QMTrackTexturePool>;
