/*
 * Moves held pictures frame by frame with a velocity kept per picture in a buffer slot. A pull of
 * constant size towards m_point is added to the stored velocity, and the sum becomes both this
 * frame's position change and the velocity for the next. A frame's result therefore depends on the
 * frames that ran before it, not on the time alone.
 */
#include "animation/behaviors/QMBehaviorAttraction.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "foundation/NotificationCenter.h"

#include <cmath>

using namespace QMArrangementMotion;

void QMBehaviorAttraction::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Centre"), m_point);
    readFloat(d, QStringLiteral("Attraction"), m_attraction);
    readFloat(d, QStringLiteral("Stick"), m_stick);
}

Dictionary QMBehaviorAttraction::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Centre"), vectorText(m_point));
    d.insert(QStringLiteral("Attraction"), static_cast<double>(m_attraction));
    d.insert(QStringLiteral("Stick"), static_cast<double>(m_stick));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorAttraction::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Centre"), QStringLiteral("Centre"), -100, 100);
    list.append(
        number(QStringLiteral("Attraction"), QStringLiteral("Attraction"), 0, 100, QStringLiteral("0.0")));
    list.append(number(QStringLiteral("Stick"), QStringLiteral("Stick"), 0, 100, QStringLiteral("0.0")));
    return list;
}

namespace {

// The step from a to a + delta crosses c strictly: a on one side, a + delta on the other.
bool passes(float a, float delta, float c)
{
    const float next = a + delta;
    // Starting or landing exactly on c does not count: from 0.1 a step of -0.3 passes 0, a step of
    // -0.1 does not.
    return (a < c && next > c) || (a > c && next < c);
}

} // namespace

void QMBehaviorAttraction::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldPhysicalObject(*this, changes, objects, fromObject, toObject, time,
        [&](int i, QMObjectChange& change, bool continued) {
            const QMVector pos = objects[static_cast<size_t>(i)]->objectData().localPosition;
            QMVector v { 0, 0, 0 };
            // A picture that has just joined starts from rest.
            if (continued)
                getBuffer(velocitySlot, i, v);
            QMVector d { m_point.x - pos.x, m_point.y - pos.y, m_point.z - pos.z };
            const float length = qmVectorLength(d.data());
            // Dividing by the length makes the pull independent of the distance: attraction 25
            // adds 0.025 units per frame, so k is 0.0125 from 2 units away. At the point itself
            // there is no direction, and 0 avoids a division by zero.
            const float k = length == 0 ? 0.0f : m_attraction / 1000.0f / length;
            QMVector delta { k * d.x + v.x, k * d.y + v.y, k * d.z + v.z };
            if (passes(pos.x, delta.x, m_point.x) && passes(pos.y, delta.y, m_point.y)
                && passes(pos.z, delta.z, m_point.z)) {
                // Stick 25 keeps 0.75 of the step. The cut comes before both calls below, so the
                // move and the carried velocity shrink together.
                const float kept = (100 - m_stick) / 100;
                delta = { delta.x * kept, delta.y * kept, delta.z * kept };
            }
            setPositionChange(change, delta);
            setBuffer(velocitySlot, i, delta);
        });
}
