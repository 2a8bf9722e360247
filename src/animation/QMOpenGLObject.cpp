#include "animation/QMOpenGLObject.h"

#include "animation/QMInternedString.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr float xAxis[3] = {1.0f, 0.0f, 0.0f};
constexpr float yAxis[3] = {0.0f, 1.0f, 0.0f};
constexpr float zAxis[3] = {0.0f, 0.0f, 1.0f};

// The camera a view starts with; also used when an object has no view.
constexpr QMCameraType fallbackDefaultCamera = {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f, 45.0f};

void copy3(const float* from, float* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

QMVector vectorFrom(const float* v) { return QMVector{v[0], v[1], v[2]}; }

void turnAbout(const float* axis, float degrees, float* v)
{
    float m[16];
    qmCreateRotationMatrix(m, axis, degrees * QMDegreesToRadians);
    qmRotateAndOverwritePoint(m, v);
}

// Movie times are 32-bit in the record; durations beyond that are treated as the largest time.
long long clampedDuration(const QMObjectTexture* texture)
{
    if (!texture)
        return 0;
    const long long duration = texture->movieDuration();
    if (duration > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (duration < 0)
        return 0;
    return duration;
}

int32_t clampedStep(long long step)
{
    if (step > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (step < -std::numeric_limits<int32_t>::max())
        return -std::numeric_limits<int32_t>::max();
    return int32_t(step);
}

} // namespace

QMOpenGLObject::QMOpenGLObject() : m_data{}
{
    initWithType(QMObjectTypeSquare, 0.0f, nullptr);
}

QMOpenGLObject::QMOpenGLObject(int type, float renderEngineTextureSize, QMObjectView* openGLView) : m_data{}
{
    initWithType(type, renderEngineTextureSize, openGLView);
}

void QMOpenGLObject::initWithType(int type, float renderEngineTextureSize, QMObjectView* openGLView)
{
    m_data = QMOpenGLObjectDataType{};
    m_originalTextureOwner.reset();
    m_openGLView = openGLView;
    m_data.originalType = type;
    m_data.type = type;
    m_data.texture = nullptr;
    m_sphereCache = QMSphereCache{};
    m_data.lightNumber = -1;
    m_data.textureData.borderTitle = nullptr;
    m_borderTitleAtTimeZero = nullptr;
    m_data.originalFactor = {1.0f, 1.0f, 1.0f};
    m_data.adjustFactor = {1.0f, 1.0f, 1.0f};
    m_data.userFactor = {1.0f, 1.0f, 1.0f};
    m_data.textureData.renderEngineTextureSize = renderEngineTextureSize;
    m_data.textureData.moviePlaybackDisabled = 0;
    resetOpenGLObjectToTimeZero();
}

void QMOpenGLObject::initWithLightNumber(int lightNumber) { m_data.lightNumber = lightNumber; }

void QMOpenGLObject::resetOpenGLObjectToTimeZero()
{
    QMOpenGLObjectDataType& d = m_data;
    d.type = d.originalType;
    d.transitionType = QMObjectTypeNone;
    d.transitionProgress = 0.0f;

    d.position = {0.0f, 0.0f, 0.0f};
    d.localPosition = {0.0f, 0.0f, 0.0f};
    d.speed = {0.0f, 0.0f, 0.0f};
    d.faceto = {0.0f, 0.0f, 1.0f};
    d.up = {0.0f, 1.0f, 0.0f};
    d.angle = {0.0f, 0.0f, 0.0f};
    d.alpha = 1.0f;

    d.adjustFactor = d.originalFactor;
    d.userFactor = {1.0f, 1.0f, 1.0f};

    d.texture = d.originalTexture;
    d.textureData.movieFirstFrame = 0;
    d.textureData.movieTime = 0;
    d.textureData.movieTimeStep = d.originalTexture ? d.originalTexture->movieTimeStep() : 0;
    d.movieEndAction = QMMovieEndActionLoop;

    d.textureData.borderTitle = m_borderTitleAtTimeZero;

    d.camera = m_openGLView ? m_openGLView->defaultCamera() : fallbackDefaultCamera;

    d.light.enabled = 1;
    d.light.x = 0.0f;
    d.light.y = 0.0f;
    d.light.z = 20.0f;
    d.light.red = 0.0f;
    d.light.green = 0.0f;
    d.light.blue = 0.0f;
    if (d.lightNumber > 0 && m_openGLView)
        m_openGLView->setLight(d.light, d.lightNumber);

    d.seizeLayer = -1;
    d.shapeCentre = {0.0f, 0.0f, 0.0f};
    d.shapeRotation = {0.0f, 0.0f, 0.0f};

    resetOpenGLObjectForNewAnimationTime();
}

void QMOpenGLObject::resetOpenGLObjectForNewAnimationTime()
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

void QMOpenGLObject::setPosition(const float* v) { copy3(v, m_data.localPosition.data()); }
void QMOpenGLObject::getPosition(float* v) const { copy3(m_data.localPosition.data(), v); }
void QMOpenGLObject::getRotatedPosition(float* v) const { copy3(m_data.position.data(), v); }
void QMOpenGLObject::setSpeed(const float* v) { copy3(v, m_data.speed.data()); }
void QMOpenGLObject::getSpeed(float* v) const { copy3(m_data.speed.data(), v); }

void QMOpenGLObject::setFaceto(const float* v)
{
    if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f)
        return;
    copy3(v, m_data.faceto.data());
}

void QMOpenGLObject::getFaceto(float* v) const { copy3(m_data.faceto.data(), v); }
void QMOpenGLObject::setUp(const float* v) { copy3(v, m_data.up.data()); }
void QMOpenGLObject::getUp(float* v) const { copy3(m_data.up.data(), v); }
void QMOpenGLObject::setAngle(const float* v) { copy3(v, m_data.angle.data()); }
void QMOpenGLObject::getAngle(float* v) const { copy3(m_data.angle.data(), v); }

void QMOpenGLObject::setTextureSize(const float* v) { m_data.userFactor = {v[0], v[1], v[2]}; }

void QMOpenGLObject::getTextureSize(float* v) const
{
    v[0] = m_data.userFactor.width;
    v[1] = m_data.userFactor.height;
    v[2] = m_data.userFactor.depth;
}

void QMOpenGLObject::setShapeCentre(const float* v) { m_data.shapeCentre = vectorFrom(v); }
QMVector QMOpenGLObject::shapeCentre() const { return m_data.shapeCentre; }
void QMOpenGLObject::setShapeRotation(const float* v) { m_data.shapeRotation = vectorFrom(v); }
QMVector QMOpenGLObject::shapeRotation() const { return m_data.shapeRotation; }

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

void QMOpenGLObject::setOriginalFactor(const QMFactor& factor) { m_data.originalFactor = factor; }
QMFactor QMOpenGLObject::originalFactor() const { return m_data.originalFactor; }
void QMOpenGLObject::setAdjustFactor(const QMFactor& factor) { m_data.adjustFactor = factor; }
QMFactor QMOpenGLObject::adjustFactor() const { return m_data.adjustFactor; }
void QMOpenGLObject::setAlpha(float alpha) { m_data.alpha = alpha; }
float QMOpenGLObject::alpha() const { return m_data.alpha; }
void QMOpenGLObject::setHidden(bool hidden) { m_data.hidden = hidden ? 1 : 0; }
bool QMOpenGLObject::hidden() const { return m_data.hidden != 0; }
void QMOpenGLObject::setTextureType(int type) { m_data.type = type; }
int QMOpenGLObject::getTextureType() const { return m_data.type; }
void QMOpenGLObject::setTextureTransitionType(int type) { m_data.transitionType = type; }
int QMOpenGLObject::getTextureTransitionType() const { return m_data.transitionType; }
void QMOpenGLObject::setTextureTransitionProgress(float progress) { m_data.transitionProgress = progress; }
float QMOpenGLObject::getTextureTransitionProgress() const { return m_data.transitionProgress; }
void QMOpenGLObject::setCameraFovy(float fovy) { m_data.camera.fovy = fovy; }
float QMOpenGLObject::getCameraFovy() const { return m_data.camera.fovy; }
void QMOpenGLObject::setLight(const QMLightType& light) { m_data.light = light; }
QMLightType QMOpenGLObject::light() const { return m_data.light; }
void QMOpenGLObject::setSeizeLayer(int layer) { m_data.seizeLayer = layer; }
int QMOpenGLObject::seizeLayer() const { return m_data.seizeLayer; }
void QMOpenGLObject::setMovieTimeStep(int step) { m_data.textureData.movieTimeStep = step; }
int QMOpenGLObject::movieTimeStep() const { return m_data.textureData.movieTimeStep; }
int QMOpenGLObject::movieTime() const { return m_data.textureData.movieTime; }
int QMOpenGLObject::movieFirstFrame() const { return m_data.textureData.movieFirstFrame; }
void QMOpenGLObject::setMovieEndAction(int action) { m_data.movieEndAction = action; }
int QMOpenGLObject::movieEndAction() const { return m_data.movieEndAction; }
int QMOpenGLObject::textureTime() const { return m_data.textureTime; }
int QMOpenGLObject::originalType() const { return m_data.originalType; }
int QMOpenGLObject::lightNumber() const { return m_data.lightNumber; }
void QMOpenGLObject::setBorderTitle(const QString& title) { m_data.textureData.borderTitle = qmInternedString(title); }
const QString* QMOpenGLObject::borderTitle() const { return m_data.textureData.borderTitle; }
void QMOpenGLObject::setBorderTitleAtTimeZero(const QString& title) { m_borderTitleAtTimeZero = qmInternedString(title); }
const QString* QMOpenGLObject::borderTitleAtTimeZero() const { return m_borderTitleAtTimeZero; }
QMObjectTexture* QMOpenGLObject::texture() const { return m_data.texture; }
QMObjectTexture* QMOpenGLObject::originalTexture() const { return m_data.originalTexture; }
QMObjectTexturePool* QMOpenGLObject::texturePool() const { return m_data.texturePool; }
QMObjectView* QMOpenGLObject::openGLView() const { return m_openGLView; }

void QMOpenGLObject::getCurrentCamera(QMCameraType& camera) const
{
    camera = m_openGLView ? m_openGLView->currentCamera() : m_data.camera;
}

bool QMOpenGLObject::setPosition(const float* position, const float* faceto, const float* up, float angle)
{
    setPosition(position);
    setFaceto(faceto);
    setUp(up);
    return updatePositionFaceUp();
}

void QMOpenGLObject::adjustVector(float* v, const float* rotation, bool rotateReverse, const float* centre)
{
    // Copied first: rotation or centre may point into v.
    const float r[3] = {rotation[0], rotation[1], rotation[2]};
    const float c[3] = {centre ? centre[0] : 0.0f, centre ? centre[1] : 0.0f, centre ? centre[2] : 0.0f};
    v[0] -= c[0];
    v[1] -= c[1];
    v[2] -= c[2];
    if (!rotateReverse) {
        if (r[0] != 0.0f)
            turnAbout(xAxis, r[0], v);
        if (r[1] != 0.0f)
            turnAbout(yAxis, r[1], v);
        if (r[2] != 0.0f)
            turnAbout(zAxis, r[2], v);
    } else {
        if (r[2] != 0.0f)
            turnAbout(zAxis, -r[2], v);
        if (r[1] != 0.0f)
            turnAbout(yAxis, -r[1], v);
        if (r[0] != 0.0f)
            turnAbout(xAxis, -r[0], v);
    }
    v[0] += c[0];
    v[1] += c[1];
    v[2] += c[2];
}

void QMOpenGLObject::adjustVector(float* v, const float* rotation, const float* centre)
{
    adjustVector(v, rotation, false, centre);
}

void QMOpenGLObject::adjustVectorByShapeTranslation(float* v) const
{
    v[0] += m_data.shapeCentre.x;
    v[1] += m_data.shapeCentre.y;
    v[2] += m_data.shapeCentre.z;
}

void QMOpenGLObject::adjustToNewShapeCentre(const float* centre, const float* rotation, bool useNewRotation)
{
    const QMVector oldCentre = m_data.shapeCentre;
    const QMVector oldRotation = m_data.shapeRotation;
    const QMVector newCentre = vectorFrom(centre);
    const QMVector newRotation = vectorFrom(rotation);
    float* local = m_data.localPosition.data();
    adjustVector(local, oldRotation.data(), false, oldCentre.data());
    if (useNewRotation) {
        adjustVector(local, newRotation.data(), true, newCentre.data());
        adjustVector(m_data.faceto.data(), oldRotation.data(), false);
        adjustVector(m_data.faceto.data(), newRotation.data(), true);
        adjustVector(m_data.up.data(), oldRotation.data(), false);
        adjustVector(m_data.up.data(), newRotation.data(), true);
    } else {
        adjustVector(local, oldRotation.data(), true, newCentre.data());
    }
    m_data.shapeCentre = newCentre;
    m_data.shapeRotation = newRotation;
}

bool QMOpenGLObject::updatePositionFaceUp()
{
    QMOpenGLObjectDataType& d = m_data;
    d.position = d.localPosition;
    adjustVector(d.position.data(), d.shapeRotation.data(), false, d.shapeCentre.data());
    d.rotatedFaceto = d.faceto;
    adjustVector(d.rotatedFaceto.data(), d.shapeRotation.data(), false);

    QMVector f = d.rotatedFaceto;
    qmNormalizeVector(f.data());
    QMVector u = d.up;
    adjustVector(u.data(), d.shapeRotation.data(), false);
    qmNormalizeVector(u.data());

    QMVector s;
    QMVector v;
    if (qmNormedCrossproduct(f.data(), u.data(), s.data()) != QMStatusOK)
        return false;
    if (qmNormedCrossproduct(f.data(), s.data(), v.data()) != QMStatusOK)
        return false;

    const float w = d.adjustFactor.width * d.userFactor.width;
    const float k = float(double(w * 2.0f) / 1.4142135623730951);
    const QMVector c1 = {k * v.x, k * v.y, k * v.z};
    const QMVector c2 = {k * s.x, k * s.y, k * s.z};
    const QMVector c3 = {-k * v.x, -k * v.y, -k * v.z};
    const QMVector c4 = {-k * s.x, -k * s.y, -k * s.z};
    float m[16];
    qmCreateRotationMatrix(m, f.data(), float(-std::numbers::pi / 4.0));
    qmRotatePoint(m, c1.data(), d.b1.data());
    qmRotatePoint(m, c2.data(), d.b2.data());
    qmRotatePoint(m, c3.data(), d.b3.data());
    qmRotatePoint(m, c4.data(), d.b4.data());

    const float h = d.adjustFactor.height * d.userFactor.height;
    const float ratio = d.texture ? d.texture->heightToWidthRatio() : 0.0f;
    const float e = (h * ratio - 1.0f) * 0.5f;
    const QMVector delta = {(d.b1.x - d.b2.x) * e, (d.b1.y - d.b2.y) * e, (d.b1.z - d.b2.z) * e};
    d.b1 = {d.b1.x + delta.x, d.b1.y + delta.y, d.b1.z + delta.z};
    d.b2 = {d.b2.x - delta.x, d.b2.y - delta.y, d.b2.z - delta.z};
    d.b3 = {d.b3.x - delta.x, d.b3.y - delta.y, d.b3.z - delta.z};
    d.b4 = {d.b4.x + delta.x, d.b4.y + delta.y, d.b4.z + delta.z};
    return true;
}

void QMOpenGLObject::setOriginalTexture(std::shared_ptr<QMObjectTexture> texture, QMObjectTexturePool* pool)
{
    m_originalTextureOwner = std::move(texture);
    m_data.originalTexture = m_originalTextureOwner.get();
    setTexture(m_data.originalTexture, pool);
}

void QMOpenGLObject::setTexture(QMObjectTexture* texture, QMObjectTexturePool* pool)
{
    m_data.texture = texture;
    m_data.texturePool = pool;
    const float width = texture ? float(texture->textureWidth()) : 0.0f;
    const float height = texture ? float(texture->textureHeight()) : 0.0f;
    m_data.originalFactor.width = width >= height ? 1.0f : width / height;
    m_data.adjustFactor = m_data.originalFactor;
}

void QMOpenGLObject::setMovieTimeToMilliseconds(int milliseconds)
{
    const QMObjectTexture* texture = m_data.texture;
    const long long step = texture ? texture->movieTimeStep() : 0;
    const long long duration = clampedDuration(texture);
    // 64-bit, so a long seek cannot overflow before the cap.
    long long time = (milliseconds / 1000) * step * 25;
    if (time >= duration)
        time = duration;
    if (time < std::numeric_limits<int32_t>::min())
        time = std::numeric_limits<int32_t>::min();
    m_data.textureData.movieTime = int32_t(time);
}

void QMOpenGLObject::setTextureTime(int frame)
{
    QMOpenGLObjectDataType& d = m_data;
    QMTextureDateType& t = d.textureData;
    d.textureTime = frame;
    if (!d.texture || d.texture->mediaType() != QMObjectTextureMediaTypeMovie)
        return;

    const long long step = t.movieTimeStep;
    const long long time = static_cast<long long>(t.movieTime) + step;
    const long long duration = clampedDuration(d.texture);
    const int action = d.movieEndAction;

    // Next or random movie; when the pool has none to offer the current movie starts over.
    auto switchMovie = [&]() {
        QMObjectTexturePool* pool = d.texturePool;
        QMObjectTexture* next = nullptr;
        if (pool)
            next = action == QMMovieEndActionNextMovie ? pool->nextMovieTexture(d.texture) : pool->randomMovieTexture();
        if (next)
            setTexture(next, pool);
    };

    if (step >= 1) {
        if (time <= duration) {
            t.movieTime = int32_t(time);
            return;
        }
        t.movieFirstFrame = frame;
        switch (action) {
        case QMMovieEndActionLoop:
            t.movieTime = 0;
            break;
        case QMMovieEndActionBounce:
            t.movieTime = int32_t(duration);
            t.movieTimeStep = clampedStep(-step);
            break;
        case QMMovieEndActionNextMovie:
        case QMMovieEndActionRandomMovie:
            switchMovie();
            t.movieTime = 0;
            t.movieTimeStep = clampedStep(std::llabs(step));
            break;
        default:
            t.movieTime = int32_t(duration);
            t.movieTimeStep = 0;
            break;
        }
        return;
    }

    if (time >= 0) {
        t.movieTime = int32_t(time);
        return;
    }
    t.movieFirstFrame = frame;
    switch (action) {
    case QMMovieEndActionLoop:
        t.movieTime = int32_t(duration);
        break;
    case QMMovieEndActionBounce:
        t.movieTime = 0;
        t.movieTimeStep = clampedStep(-step);
        break;
    case QMMovieEndActionNextMovie:
    case QMMovieEndActionRandomMovie:
        switchMovie();
        t.movieTime = int32_t(duration); // the duration of the movie that ended
        t.movieTimeStep = clampedStep(-std::llabs(step));
        break;
    default:
        t.movieTime = 0;
        t.movieTimeStep = 0;
        break;
    }
}

bool QMOpenGLObject::addQuartzRenderer(const QString* path, const Dictionary* attributes, float quartzTime)
{
    if (!path)
        return false; // an empty path would end the list
    QMTextureDateType& t = m_data.textureData;
    for (int i = 0; i < QMMaxQuartzRenderers; ++i) {
        if (t.quartzRenderers[i])
            continue;
        t.quartzRenderers[i] = path;
        t.quartzAttributes[i] = attributes;
        t.quartzTime[i] = double(quartzTime);
        return true;
    }
    return false;
}

int QMOpenGLObject::quartzRendererCount() const
{
    int count = 0;
    while (count < QMMaxQuartzRenderers && m_data.textureData.quartzRenderers[count])
        ++count;
    return count;
}

void QMOpenGLObject::prepareOpenGLEnvironmentForTime(double time)
{
    if (m_data.hidden || !m_openGLView)
        return;
    if (m_data.type == QMObjectTypeCamera)
        m_openGLView->setCamera(m_data.camera);
    else if (m_data.type == QMObjectTypeLight)
        m_openGLView->setLight(m_data.light, m_data.lightNumber);
}

void QMOpenGLObject::writeOpenGLObjectStatusTo(QByteArray& buffer) const
{
    buffer.append(reinterpret_cast<const char*>(&m_data), qsizetype(sizeof m_data));
}

void QMOpenGLObject::writeOpenGLObjectStatusTo(std::vector<uint8_t>& buffer) const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&m_data);
    buffer.insert(buffer.end(), bytes, bytes + sizeof m_data);
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const QByteArray& buffer)
{
    return readOpenGLObjectStatusFrom(buffer.constData(), size_t(buffer.size()));
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const std::vector<uint8_t>& buffer)
{
    return readOpenGLObjectStatusFrom(buffer.data(), buffer.size());
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const void* bytes, size_t size)
{
    if (!bytes || size < sizeof m_data)
        return false;
    std::memcpy(&m_data, bytes, sizeof m_data);
    // The owned texture is this object's, whatever the bytes say.
    m_data.originalTexture = m_originalTextureOwner.get();
    return true;
}
