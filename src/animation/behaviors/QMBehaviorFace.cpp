/*
 * Plans a picture's whole turn at the moment it joins, then replays it. The gap between its facing
 * at that time and the chosen direction is divided into equal steps, one step is kept in a buffer
 * slot per picture, and each later frame hands out that same step. A direction changed midway
 * therefore affects only pictures that join afterwards.
 */
#include "animation/behaviors/QMBehaviorFace.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorFace::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Face"), m_face);
}

Dictionary QMBehaviorFace::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Face"), vectorText(m_face));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorFace::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return vector3(QStringLiteral("Face"), QStringLiteral("Direction"), -100, 100);
}

void QMBehaviorFace::selector3DDidChange(const QMVector& direction)
{
    // Stored before the notification goes out, so an observer that reads face() gets the new
    // direction.
    m_face = direction;
    postOptionsDidChange(this);
}

void QMBehaviorFace::buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
    int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int limit = static_cast<int>(changes.size());
    forEachHeldObject(*this, objects, fromObject, toObject, time, limit, [&](int i, bool joined) {
        if (joined) {
            QMVector start {};
            getBuffer(3, i, start); // the facing when the object joined
            // Frames left, counting this one; never fewer than one.
            const int n = std::max(m_individualDurations ? m_duration - time + 1 : m_duration, 1);
            const float fn = static_cast<float>(n);
            setBuffer(slot15, i,
                { (m_face.x - start.x) / fn, (m_face.y - start.y) / fn, (m_face.z - start.z) / fn });
        }
        QMObjectChange& change = changes[static_cast<size_t>(i)];
        // Relies on the slot having been filled when this picture joined.
        getBuffer(slot15, i, change.facetoChange);
        change.facetoChangeCount = 1;
    });
}
