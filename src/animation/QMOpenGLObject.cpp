// An object's life: set-up, reset to time zero, textures, compositions, the view's camera and
// lights, and its record as bytes. Placement, movie playback and the accessors have files of
// their own.
#include "animation/QMOpenGLObject.h"

#include <cstddef>
#include <cstring>

QMOpenGLObject::QMOpenGLObject()
    : m_data {}
{
    // With no view, the reset inside takes the camera from QMDefaultCamera and every call to a
    // view is skipped.
    initWithType(QMObjectTypeSquare, 0.0f, nullptr);
}

QMOpenGLObject::QMOpenGLObject(int type, float renderEngineTextureSize, QMObjectView* openGLView)
    : m_data {}
{
    initWithType(type, renderEngineTextureSize, openGLView);
}

void QMOpenGLObject::initWithType(int type, float renderEngineTextureSize, QMObjectView* openGLView)
{
    // Value-initialising the record zeroes it and clears its texture, pool, title and composition
    // pointers, so nothing in it still points at the texture whose ownership is given up on the
    // next line.
    m_data = QMOpenGLObjectDataType {};
    m_originalTextureOwner.reset();
    m_openGLView = openGLView;
    m_data.originalType = type;
    m_data.type = type;
    m_data.texture = nullptr;
    m_sphereCache = QMSphereCache {};
    // Set before the reset below, which hands a light to the view only for numbers above 0.
    m_data.lightNumber = -1;
    m_data.textureData.borderTitle = nullptr;
    m_borderTitleAtTimeZero = nullptr;
    m_data.originalFactor = { 1.0f, 1.0f, 1.0f };
    m_data.adjustFactor = { 1.0f, 1.0f, 1.0f };
    m_data.userFactor = { 1.0f, 1.0f, 1.0f };
    m_data.textureData.renderEngineTextureSize = renderEngineTextureSize;
    m_data.textureData.moviePlaybackDisabled = 0;
    // Must stay last: the reset derives type, adjustFactor, border title and camera from the
    // original values and the view stored above.
    resetOpenGLObjectToTimeZero();
}

void QMOpenGLObject::initWithLightNumber(int lightNumber)
{
    // Only stores the number. The light itself reaches the view at the next reset to time zero or
    // the next prepareOpenGLEnvironmentForTime.
    m_data.lightNumber = lightNumber;
}

// Rebuilds the animatable values from those kept for time zero: originalType, originalFactor,
// originalTexture and m_borderTitleAtTimeZero. Those sources, the texture pool and the hidden flag
// are left as they are.
void QMOpenGLObject::resetOpenGLObjectToTimeZero()
{
    QMOpenGLObjectDataType& d = m_data;
    d.type = d.originalType;
    d.transitionType = QMObjectTypeNone;
    d.transitionProgress = 0.0f;

    d.position = { 0.0f, 0.0f, 0.0f };
    d.localPosition = { 0.0f, 0.0f, 0.0f };
    d.speed = { 0.0f, 0.0f, 0.0f };
    d.faceto = { 0.0f, 0.0f, 1.0f };
    d.up = { 0.0f, 1.0f, 0.0f };
    d.angle = { 0.0f, 0.0f, 0.0f };
    d.alpha = 1.0f;

    d.adjustFactor = d.originalFactor;
    d.userFactor = { 1.0f, 1.0f, 1.0f };

    d.texture = d.originalTexture;
    d.textureData.movieFirstFrame = 0;
    d.textureData.movieTime = 0;
    d.textureData.movieTimeStep = d.originalTexture ? d.originalTexture->movieTimeStep() : 0;
    d.movieEndAction = QMMovieEndActionLoop;

    d.textureData.borderTitle = m_borderTitleAtTimeZero;

    d.camera = m_openGLView ? m_openGLView->defaultCamera() : QMDefaultCamera;

    d.light.enabled = 1;
    d.light.x = 0.0f;
    d.light.y = 0.0f;
    d.light.z = 20.0f;
    d.light.red = 0.0f;
    d.light.green = 0.0f;
    d.light.blue = 0.0f;
    // The view keeps its own light settings, so a numbered light is handed over at once instead of
    // waiting for the next prepared frame.
    if (d.lightNumber > 0 && m_openGLView)
        m_openGLView->setLight(d.light, d.lightNumber);

    d.seizeLayer = -1;
    d.shapeCentre = { 0.0f, 0.0f, 0.0f };
    d.shapeRotation = { 0.0f, 0.0f, 0.0f };
    d.textureWindow = QMFullTextureWindow;
    d.titleText = nullptr;
    d.titleStyle = nullptr;
    d.captionText = nullptr;
    d.captionStyle = nullptr;

    resetOpenGLObjectForNewAnimationTime();
}

void QMOpenGLObject::setOriginalTexture(std::shared_ptr<QMObjectTexture> texture, QMObjectTexturePool* pool)
{
    // Assigning the owner may destroy the previous texture while the record still points to it.
    // The next two lines replace both raw pointers, so nothing may read them in between.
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
    // Only a portrait picture is narrowed: 600 by 800 gives width 0.75, while 800 by 600 gives 1
    // and leaves the height factor alone. Without a texture both sizes are 0 and the first branch
    // avoids dividing 0 by 0.
    m_data.originalFactor.width = width >= height ? 1.0f : width / height;
    m_data.adjustFactor = m_data.originalFactor;
}

bool QMOpenGLObject::addQuartzRenderer(const QString* path, const Dictionary* attributes, float quartzTime)
{
    if (!path)
        return false; // an empty path would end the list
    QMTextureDateType& t = m_data.textureData;
    // Takes the first free slot, which keeps the list gapless. With two entries the new one goes
    // to index 2; with all 30 taken nothing is stored.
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
    // The bound is tested first because a full list has no nullptr to end it.
    while (count < QMMaxQuartzRenderers && m_data.textureData.quartzRenderers[count])
        ++count;
    return count;
}

// Uses the view without a null test; prepareOpenGLEnvironmentForTime has already returned when
// there is none. The current type decides, not originalType.
void QMOpenGLObject::handEnvironmentToView()
{
    if (m_data.type == QMObjectTypeCamera)
        m_openGLView->setCamera(m_data.camera);
    else if (m_data.type == QMObjectTypeLight)
        m_openGLView->setLight(m_data.light, m_data.lightNumber);
}

void QMOpenGLObject::writeOpenGLObjectStatusTo(QByteArray& buffer) const
{
    // Pointers are written as plain addresses, so the bytes mean something only within this
    // process and while the things pointed to are alive.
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

// The other read overloads end here. The view, the time-zero border title and the sphere cache lie
// outside the record and keep their values.
bool QMOpenGLObject::readOpenGLObjectStatusFrom(const void* bytes, size_t size)
{
    if (!bytes || size < sizeof m_data)
        return false;
    // Copying bytes, rather than casting the buffer to a record, puts no alignment demand on the
    // source.
    std::memcpy(&m_data, bytes, sizeof m_data);
    // The owned texture is this object's, whatever the bytes say.
    m_data.originalTexture = m_originalTextureOwner.get();
    return true;
}
