#pragma once
// What a scene object needs from the textures, texture pools and view of later layers. Each may
// be absent (nullptr): with no texture every texture query answers 0.
#include "animation/QMOpenGLObjectData.h"

// A picture or movie texture as the object sees it.
class QMObjectTexture {
public:
    virtual ~QMObjectTexture() = default;
    virtual int textureWidth() const = 0;
    virtual int textureHeight() const = 0;
    virtual float heightToWidthRatio() const = 0;
    virtual int movieTimeStep() const = 0; // movie time units per frame, 0 when no movie
    virtual long long movieDuration() const = 0;
    virtual int mediaType() const = 0; // QMObjectTextureMediaTypeMovie for a movie
};

inline constexpr int QMObjectTextureMediaTypeMovie = 1;

// The pool a texture came from; it owns its textures.
class QMObjectTexturePool {
public:
    virtual ~QMObjectTexturePool() = default;
    virtual QMObjectTexture* nextMovieTexture(QMObjectTexture* current) = 0;
    // A random movie of the pool other than current, the movie that has just ended.
    virtual QMObjectTexture* randomMovieTexture(QMObjectTexture* current) = 0;
};

// The view that draws an object and takes its camera and light settings.
class QMObjectView {
public:
    virtual ~QMObjectView() = default;
    virtual QMCameraType defaultCamera() const = 0;
    virtual QMCameraType currentCamera() const = 0;
    virtual void setCamera(const QMCameraType& camera) = 0;
    virtual void setLight(const QMLightType& light, int index) = 0;
};
