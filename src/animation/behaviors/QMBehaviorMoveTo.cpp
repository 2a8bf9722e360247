/*
 * Moves each held object toward one configured point and carries that point in the behavior's
 * dictionary. Loading and encoding run the base step first, then handle the vector under "Move".
 * In a frame, an object's relative time is eased into a progress, and the displacement worked out
 * from it goes into that object's change entry.
 */
#include "animation/behaviors/QMBehaviorMoveTo.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "foundation/NotificationCenter.h"

using namespace QMArrangementMotion;

void QMBehaviorMoveTo::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Move"), m_point);
}

Dictionary QMBehaviorMoveTo::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Move"), vectorText(m_point));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorMoveTo::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return vector3(QStringLiteral("Move"), QStringLiteral("Move"), -100, 100);
}

void QMBehaviorMoveTo::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(
        *this, changes, objects, fromObject, toObject, time, [&](int i, QMObjectChange& change) {
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
            // Targets step down by 0.001 in z per index, so pictures gathered at the same x and y
            // differ in depth. With z at 2, object 0 aims at 2 and object 3 at 1.997.
            QMVector target { m_point.x, m_point.y, static_cast<float>(m_point.z - 0.001 * i) };
            QMVector position {};
            QMVector delta {};
            convertObjectAtIndex(i, objects, target, position, delta, p, true);
            setPositionChange(change, delta);
        });
}
