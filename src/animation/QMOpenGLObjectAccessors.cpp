// Reading and writing the fields of an object's record.
#include "animation/QMOpenGLObject.h"

#include "animation/QMInternedString.h"

namespace {

// Both pointers must refer to at least three floats, since a bare pointer carries no length to
// check.
void copy3(const float* from, float* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

// Gives the position inside the shape, as stored by setPosition; getRotatedPosition gives the
// world position.
void QMOpenGLObject::getPosition(float* v) const
{
    copy3(m_data.localPosition.data(), v);
}
void QMOpenGLObject::getRotatedPosition(float* v) const
{
    // This value is computed by updatePositionFaceUp. After a change of localPosition, shape
    // centre or shape rotation it stays at the old placement until that has run again.
    copy3(m_data.position.data(), v);
}
void QMOpenGLObject::setSpeed(const float* v)
{
    copy3(v, m_data.speed.data());
}
void QMOpenGLObject::getSpeed(float* v) const
{
    copy3(m_data.speed.data(), v);
}

void QMOpenGLObject::getFaceto(float* v) const
{
    // This is the direction before the shape's rotation; the turned one is kept separately in
    // rotatedFaceto.
    copy3(m_data.faceto.data(), v);
}
void QMOpenGLObject::setUp(const float* v)
{
    // Unlike setFaceto, this accepts a zero vector. updatePositionFaceUp then reports false and
    // the corners keep their old values.
    copy3(v, m_data.up.data());
}
void QMOpenGLObject::getUp(float* v) const
{
    copy3(m_data.up.data(), v);
}
void QMOpenGLObject::setAngle(const float* v)
{
    // The angle is applied when drawing, so changing it calls for no new placement.
    copy3(v, m_data.angle.data());
}
void QMOpenGLObject::getAngle(float* v) const
{
    copy3(m_data.angle.data(), v);
}

void QMOpenGLObject::setTextureSize(const float* v)
{
    // Replaces only the user's factor. The picture's proportions stay in originalFactor and
    // adjustFactor, and a reset to time zero returns this one to 1, 1, 1.
    m_data.userFactor = { v[0], v[1], v[2] };
}

void QMOpenGLObject::getTextureSize(float* v) const
{
    v[0] = m_data.userFactor.width;
    v[1] = m_data.userFactor.height;
    v[2] = m_data.userFactor.depth;
}

QMVector QMOpenGLObject::shapeCentre() const
{
    return m_data.shapeCentre;
}
QMVector QMOpenGLObject::shapeRotation() const
{
    return m_data.shapeRotation;
}

// Changes the record alone. The view receives the camera when handEnvironmentToView runs for an
// object whose current type is QMObjectTypeCamera.
void QMOpenGLObject::setCameraPosition(const float* v)
{
    m_data.camera.x = v[0];
    m_data.camera.y = v[1];
    m_data.camera.z = v[2];
}

void QMOpenGLObject::getCameraPosition(float* v) const
{
    v[0] = m_data.camera.x;
    v[1] = m_data.camera.y;
    v[2] = m_data.camera.z;
}

void QMOpenGLObject::setCameraAngle(const float* v)
{
    m_data.camera.ax = v[0];
    m_data.camera.ay = v[1];
    m_data.camera.az = v[2];
}

void QMOpenGLObject::getCameraAngle(float* v) const
{
    v[0] = m_data.camera.ax;
    v[1] = m_data.camera.ay;
    v[2] = m_data.camera.az;
}

void QMOpenGLObject::setOriginalFactor(const QMFactor& factor)
{
    // adjustFactor does not follow until the next reset to time zero copies it. A later setTexture
    // overwrites the width set here.
    m_data.originalFactor = factor;
}
QMFactor QMOpenGLObject::originalFactor() const
{
    return m_data.originalFactor;
}
void QMOpenGLObject::setAdjustFactor(const QMFactor& factor)
{
    m_data.adjustFactor = factor;
}
QMFactor QMOpenGLObject::adjustFactor() const
{
    return m_data.adjustFactor;
}
void QMOpenGLObject::setAlpha(float alpha)
{
    m_data.alpha = alpha;
}
float QMOpenGLObject::alpha() const
{
    return m_data.alpha;
}
void QMOpenGLObject::setTextureType(int type)
{
    // Leaves originalType untouched, so a reset to time zero brings the first type back.
    m_data.type = type;
}
int QMOpenGLObject::getTextureType() const
{
    return m_data.type;
}
void QMOpenGLObject::setTextureTransitionType(int type)
{
    m_data.transitionType = type;
}
int QMOpenGLObject::getTextureTransitionType() const
{
    return m_data.transitionType;
}
void QMOpenGLObject::setTextureTransitionProgress(float progress)
{
    m_data.transitionProgress = progress;
}
float QMOpenGLObject::getTextureTransitionProgress() const
{
    return m_data.transitionProgress;
}
void QMOpenGLObject::setCameraFovy(float fovy)
{
    m_data.camera.fovy = fovy;
}
float QMOpenGLObject::getCameraFovy() const
{
    return m_data.camera.fovy;
}
void QMOpenGLObject::setLight(const QMLightType& light)
{
    // Replaces the whole light, including its enabled flag and direction angles; to change one
    // field, start from the value light() returns.
    m_data.light = light;
}
QMLightType QMOpenGLObject::light() const
{
    return m_data.light;
}
void QMOpenGLObject::setMovieTimeStep(int step)
{
    // A negative step plays backwards and 0 stands still. The value lasts until a reset to time
    // zero, which asks the original texture for its step again.
    m_data.textureData.movieTimeStep = step;
}
int QMOpenGLObject::movieTimeStep() const
{
    return m_data.textureData.movieTimeStep;
}
int QMOpenGLObject::movieTime() const
{
    return m_data.textureData.movieTime;
}
int QMOpenGLObject::movieFirstFrame() const
{
    return m_data.textureData.movieFirstFrame;
}
void QMOpenGLObject::setMovieEndAction(int action)
{
    // Any number is accepted; one that is not a known action stops the movie at its end. A reset
    // to time zero returns to looping.
    m_data.movieEndAction = action;
}
int QMOpenGLObject::movieEndAction() const
{
    return m_data.movieEndAction;
}
int QMOpenGLObject::textureTime() const
{
    return m_data.textureTime;
}
int QMOpenGLObject::originalType() const
{
    return m_data.originalType;
}
int QMOpenGLObject::lightNumber() const
{
    return m_data.lightNumber;
}
void QMOpenGLObject::setBorderTitle(const QString& title)
{
    // Interning gives a pointer that stays valid through byte copies of the record. Each distinct
    // title stays in the table for the life of the process. A null text stores nullptr, while an
    // empty but non-null one stores a real pointer.
    m_data.textureData.borderTitle = qmInternedString(title);
}
const QString* QMOpenGLObject::borderTitle() const
{
    return m_data.textureData.borderTitle;
}
void QMOpenGLObject::setBorderTitleAtTimeZero(const QString& title)
{
    // Kept outside the record, so reading a snapshot does not change it. It becomes the shown
    // title only at the next reset to time zero, and initWithType clears it.
    m_borderTitleAtTimeZero = qmInternedString(title);
}
const QString* QMOpenGLObject::borderTitleAtTimeZero() const
{
    return m_borderTitleAtTimeZero;
}
QMObjectTexture* QMOpenGLObject::texture() const
{
    return m_data.texture;
}
QMObjectTexture* QMOpenGLObject::originalTexture() const
{
    return m_data.originalTexture;
}
QMObjectTexturePool* QMOpenGLObject::texturePool() const
{
    return m_data.texturePool;
}
QMObjectView* QMOpenGLObject::openGLView() const
{
    return m_openGLView;
}

void QMOpenGLObject::getCurrentCamera(QMCameraType& camera) const
{
    camera = m_openGLView ? m_openGLView->currentCamera() : m_data.camera;
}
