#pragma once
// One thing in the 3-D scene: a textured picture (square, sphere or cube), a track's camera or
// one light. All animatable state lives in one flat record so snapshots are plain copies.
#include "animation/QMObjectInterfaces.h"
#include "animation/QMOpenGLObjectData.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Drawing cache of a sphere, built and used by the object drawing code.
struct QMSphereCache {
    // The texture window the list was built for; windows of normalised coordinates are fractions.
    float textureWidth = -1; // -1: not built
    float textureHeight = 0;
    float textureStartX = 0;
    float textureStartY = 0;
    int numTextures = 0;
    unsigned int displayList = 0; // 0: none
};

class QMOpenGLObject {
public:
    QMOpenGLObject();
    QMOpenGLObject(int type, float renderEngineTextureSize, QMObjectView* openGLView);
    QMOpenGLObject(const QMOpenGLObject&) = delete;
    QMOpenGLObject& operator=(const QMOpenGLObject&) = delete;

    void initWithType(int type, float renderEngineTextureSize, QMObjectView* openGLView);
    void initWithLightNumber(int lightNumber);
    void resetOpenGLObjectToTimeZero();
    void resetOpenGLObjectForNewAnimationTime();

    // Vectors in and out as three floats; the QMVector forms are the same operations.
    void setPosition(const float* v); // localPosition
    void getPosition(float* v) const;
    void getRotatedPosition(float* v) const; // world position
    void setSpeed(const float* v);
    void getSpeed(float* v) const;
    void setFaceto(const float* v); // (0, 0, 0) is ignored
    void getFaceto(float* v) const;
    void setUp(const float* v);
    void getUp(float* v) const;
    void setAngle(const float* v);
    void getAngle(float* v) const;
    void setTextureSize(const float* v); // userFactor: width, height, depth
    void getTextureSize(float* v) const;
    void setShapeCentre(const float* v);
    QMVector shapeCentre() const;
    void setShapeRotation(const float* v);
    QMVector shapeRotation() const;
    void setCameraPosition(const float* v);
    void getCameraPosition(float* v) const;
    void setCameraAngle(const float* v);
    void getCameraAngle(float* v) const;

    void setPosition(const QMVector& v) { setPosition(v.data()); }
    void getPosition(QMVector& v) const { getPosition(v.data()); }
    void getRotatedPosition(QMVector& v) const { getRotatedPosition(v.data()); }
    void setSpeed(const QMVector& v) { setSpeed(v.data()); }
    void getSpeed(QMVector& v) const { getSpeed(v.data()); }
    void setFaceto(const QMVector& v) { setFaceto(v.data()); }
    void getFaceto(QMVector& v) const { getFaceto(v.data()); }
    void setUp(const QMVector& v) { setUp(v.data()); }
    void getUp(QMVector& v) const { getUp(v.data()); }
    void setAngle(const QMVector& v) { setAngle(v.data()); }
    void getAngle(QMVector& v) const { getAngle(v.data()); }
    void setTextureSize(const QMVector& v) { setTextureSize(v.data()); }
    void getTextureSize(QMVector& v) const { getTextureSize(v.data()); }
    void setShapeCentre(const QMVector& v) { setShapeCentre(v.data()); }
    void setShapeRotation(const QMVector& v) { setShapeRotation(v.data()); }
    void setCameraPosition(const QMVector& v) { setCameraPosition(v.data()); }
    void getCameraPosition(QMVector& v) const { getCameraPosition(v.data()); }
    void setCameraAngle(const QMVector& v) { setCameraAngle(v.data()); }
    void getCameraAngle(QMVector& v) const { getCameraAngle(v.data()); }

    void setOriginalFactor(const QMFactor& factor);
    QMFactor originalFactor() const;
    void setAdjustFactor(const QMFactor& factor);
    QMFactor adjustFactor() const;
    void setAlpha(float alpha);
    float alpha() const;
    void setHidden(bool hidden);
    bool hidden() const;
    void setTextureType(int type);
    int getTextureType() const;
    void setTextureTransitionType(int type);
    int getTextureTransitionType() const;
    void setTextureTransitionProgress(float progress);
    float getTextureTransitionProgress() const;
    void setCameraFovy(float fovy);
    float getCameraFovy() const;
    void setLight(const QMLightType& light);
    QMLightType light() const;
    void setSeizeLayer(int layer);
    int seizeLayer() const;
    void setMovieTimeStep(int step);
    int movieTimeStep() const;
    int movieTime() const;
    int movieFirstFrame() const;
    void setMovieEndAction(int action);
    int movieEndAction() const;
    int textureTime() const;
    int originalType() const;
    int lightNumber() const;
    void setBorderTitle(const QString& title); // null text: none
    const QString* borderTitle() const;
    void setBorderTitleAtTimeZero(const QString& title);
    const QString* borderTitleAtTimeZero() const;
    QMObjectTexture* texture() const;
    QMObjectTexture* originalTexture() const;
    QMObjectTexturePool* texturePool() const;
    QMObjectView* openGLView() const;
    QMSphereCache& sphereCache() { return m_sphereCache; }

    // The whole record, for drawing and snapshots.
    const QMOpenGLObjectDataType& objectData() const { return m_data; }
    QMOpenGLObjectDataType& objectData() { return m_data; }

    // The view's current camera (not this object's record); this object's camera without a view.
    void getCurrentCamera(QMCameraType& camera) const;

    // Sets localPosition, faceto (unless zero) and up, then places the object; angle is unused.
    bool setPosition(const float* position, const float* faceto, const float* up, float angle);

    // Turns v (in place) about centre (origin when nullptr) by rotation, degrees about x, y, z;
    // the reverse turn undoes the forward one.
    static void adjustVector(
        float* v, const float* rotation, bool rotateReverse = false, const float* centre = nullptr);
    static void adjustVector(float* v, const float* rotation, const float* centre);
    void adjustVectorByShapeTranslation(float* v) const;

    // Moves the object into another shape; with useNewRotation its world placement is kept.
    void adjustToNewShapeCentre(const float* centre, const float* rotation, bool useNewRotation);

    // Recomputes position, rotatedFaceto and the corners b1 to b4. False ("nothing") when the
    // facing and up directions are parallel or zero; the corners then keep their old values.
    bool updatePositionFaceUp();
    // updatePositionFaceUp on each object in turn (same records, same printed lines), several
    // objects at a time.
    static void updatePositionFaceUp(std::span<QMOpenGLObject* const> objects);

    // The object keeps originalTexture alive; pool textures stay the pool's.
    void setOriginalTexture(std::shared_ptr<QMObjectTexture> texture, QMObjectTexturePool* pool);
    void setTexture(QMObjectTexture* texture, QMObjectTexturePool* pool);

    void setMovieTimeToMilliseconds(int milliseconds);
    void setTextureTime(int frame); // advances movie playback by one frame

    // Adds a composition for this frame; false when all entries are taken. The caller keeps path
    // and attributes alive until the list is emptied.
    bool addQuartzRenderer(const QString* path, const Dictionary* attributes, float quartzTime);
    int quartzRendererCount() const;

    void prepareOpenGLEnvironmentForTime(double time = 0);

    // Appends the record byte for byte; reading copies one record from the start of the buffer and
    // refuses (false, nothing changed) a buffer shorter than a record.
    void writeOpenGLObjectStatusTo(QByteArray& buffer) const;
    void writeOpenGLObjectStatusTo(std::vector<uint8_t>& buffer) const;
    bool readOpenGLObjectStatusFrom(const QByteArray& buffer);
    bool readOpenGLObjectStatusFrom(const std::vector<uint8_t>& buffer);
    bool readOpenGLObjectStatusFrom(const void* bytes, size_t size);

    static constexpr size_t statusSize() { return sizeof(QMOpenGLObjectDataType); }

private:
    // The parts of setTextureTime and prepareOpenGLEnvironmentForTime past their quick exits.
    void advanceMovie(int frame);
    void handEnvironmentToView();
    // Four objects of one shape rotation at once; false (nothing changed) when their rotations
    // differ, a direction has zero length or a result is not a number.
    static bool updatePositionFaceUpOfPack(QMOpenGLObject* const* objects);
    // The same for eight objects, where the processor has 256-bit vector registers.
    static bool widePlacementAvailable();
    static bool updatePositionFaceUpOfEight(QMOpenGLObject* const* objects);

    QMOpenGLObjectDataType m_data;
    QMObjectView* m_openGLView = nullptr;
    std::shared_ptr<QMObjectTexture> m_originalTextureOwner;
    QMSphereCache m_sphereCache;
    const QString* m_borderTitleAtTimeZero = nullptr;
};

// Called for every object of every frame; defined here so the engine's loops inline them.

inline void QMOpenGLObject::resetOpenGLObjectForNewAnimationTime()
{
    QMTextureDateType& t = m_data.textureData;
    for (int i = 0; i < QMMaxQuartzRenderers; ++i) {
        if (!t.quartzRenderers[i])
            break;
        t.quartzRenderers[i] = nullptr;
        t.quartzAttributes[i] = nullptr;
        t.quartzTime[i] = 0.0;
    }
}

inline void QMOpenGLObject::setPosition(const float* v)
{
    m_data.localPosition = { v[0], v[1], v[2] };
}

inline void QMOpenGLObject::setFaceto(const float* v)
{
    if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f)
        return;
    m_data.faceto = { v[0], v[1], v[2] };
}

inline void QMOpenGLObject::setShapeCentre(const float* v)
{
    m_data.shapeCentre = { v[0], v[1], v[2] };
}
inline void QMOpenGLObject::setShapeRotation(const float* v)
{
    m_data.shapeRotation = { v[0], v[1], v[2] };
}
inline void QMOpenGLObject::setHidden(bool hidden)
{
    m_data.hidden = hidden ? 1 : 0;
}
inline bool QMOpenGLObject::hidden() const
{
    return m_data.hidden != 0;
}
inline void QMOpenGLObject::setSeizeLayer(int layer)
{
    m_data.seizeLayer = layer;
}
inline int QMOpenGLObject::seizeLayer() const
{
    return m_data.seizeLayer;
}

inline void QMOpenGLObject::setTextureTime(int frame)
{
    m_data.textureTime = frame;
    if (m_data.texture)
        advanceMovie(frame);
}

inline void QMOpenGLObject::prepareOpenGLEnvironmentForTime(double time)
{
    if (m_data.hidden || !m_openGLView)
        return;
    handEnvironmentToView();
}
