/*
 * Pushes each held picture outward along the line from the centre through its current local
 * position. The direction is worked out afresh from that position at each step, so this code
 * stores nothing per picture, and a change to the centre or intensity takes effect at the next
 * step. Both options travel through the dictionary under the same keys in both directions.
 */
#include "animation/behaviors/QMBehaviorExplosion.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "foundation/NotificationCenter.h"

using namespace QMArrangementMotion;

void QMBehaviorExplosion::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Centre"), m_point);
    readFloat(d, QStringLiteral("Intensity"), m_intensity);
}

Dictionary QMBehaviorExplosion::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Centre"), vectorText(m_point));
    d.insert(QStringLiteral("Intensity"), static_cast<double>(m_intensity));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorExplosion::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Centre"), QStringLiteral("Centre"), -100, 100);
    list.append(
        number(QStringLiteral("Intensity"), QStringLiteral("Intensity"), 0, 100, QStringLiteral("0.0")));
    return list;
}

void QMBehaviorExplosion::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldPhysicalObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change, bool) {
            const QMVector pos = objects[static_cast<size_t>(i)]->objectData().localPosition;
            // This vector points from the picture to the centre, which is why the factor below is
            // negative.
            QMVector d { m_point.x - pos.x, m_point.y - pos.y, m_point.z - pos.z };
            const float length = qmVectorLength(d.data());
            // A picture right at the centre has no way to go and stays.
            const float k = length == 0 ? 0.0f : -(m_intensity / 100.0f / length);
            // With the centre at the origin, a picture at (3, 4, 0) and intensity 25, the length
            // is 5 and k is -0.05, so the step is (0.15, 0.2, 0), which is 0.25 long whatever the
            // distance.
            setPositionChange(change, { k * d.x, k * d.y, k * d.z });
        });
}
