/*
 * Steers each held picture's facing towards the current camera by closing a fixed share of the
 * gap. The target is recomputed from the camera and the picture's place in each frame, so the
 * facing follows when either of them moves, and no state is kept between frames.
 */
#include "animation/behaviors/QMBehaviorFaceCamera.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorFaceCamera::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Speed"), m_follow);
}

Dictionary QMBehaviorFaceCamera::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Speed"), static_cast<double>(m_follow));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorFaceCamera::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    // The value is already held as a percentage, so it is shown without conversion.
    return { number(QStringLiteral("Speed"), QStringLiteral("Follow"), 0, 100, QStringLiteral("0")) };
}

void QMBehaviorFaceCamera::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // At 25 the factor is 0.25. With a still target, a gap of 1 shrinks to 0.75 and then 0.5625,
    // so the turn slows as it nears the camera.
    const float k = m_follow / 100;
    const int limit = static_cast<int>(changes.size());
    forEachHeldObject(*this, objects, fromObject, toObject, time, limit, [&](int i, bool) {
        const QMOpenGLObject& object = objectAt(objects, i);
        const QMOpenGLObjectDataType& data = object.objectData();
        QMCameraType camera {};
        object.getCurrentCamera(camera);
        // The world direction to the camera, as a facing inside the object's shape.
        QMVector toCamera { camera.x - data.position.x, camera.y - data.position.y,
            camera.z - data.position.z };
        const float length = qmVectorLength(toCamera.data());
        if (length == 0)
            return; // the picture sits in the camera: no direction to turn to
        toCamera = { toCamera.x / length, toCamera.y / length, toCamera.z / length };
        // Has to come before the subtraction below: the stored facing is relative to the shape, so
        // the two can be compared only once the direction is in the same frame.
        QMOpenGLObject::adjustVector(toCamera.data(), data.shapeRotation.data(), true);
        QMObjectChange& change = changes[static_cast<size_t>(i)];
        const QMVector& f = data.faceto;
        change.facetoChange = { (toCamera.x - f.x) * k, (toCamera.y - f.y) * k, (toCamera.z - f.z) * k };
        change.facetoChangeCount = 1;
    });
}
