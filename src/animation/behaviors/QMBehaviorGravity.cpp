/*
 * Integrates a vertical velocity for each held picture. Each frame loads the velocity from its
 * buffer slot, adds gravity, turns it into a position change, reflects it if the step would cross
 * the floor, and stores it for the next frame. Only the height is affected, and the floor is
 * compared with the local position.
 */
#include "animation/behaviors/QMBehaviorGravity.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

using namespace QMArrangementMotion;

void QMBehaviorGravity::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Gravity"), m_gravity);
    readFloat(d, QStringLiteral("Ground"), m_ground);
    readFloat(d, QStringLiteral("Bounce"), m_bounce);
}

Dictionary QMBehaviorGravity::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Gravity"), static_cast<double>(m_gravity));
    d.insert(QStringLiteral("Ground"), static_cast<double>(m_ground));
    d.insert(QStringLiteral("Bounce"), static_cast<double>(m_bounce));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorGravity::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto bounce = number(QStringLiteral("Bounce"), QStringLiteral("Bounce"), 0, 100, QStringLiteral("0"));
    // Bounce is stored as a fraction and shown as a percentage, so 1 appears as 100 and keeps the
    // full speed.
    bounce.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    return { number(QStringLiteral("Gravity"), QStringLiteral("Gravity"), 0, 100, QStringLiteral("0.0")),
        number(QStringLiteral("Ground"), QStringLiteral("Ground"), -100, 100), bounce };
}

bool QMBehaviorGravity::selectedItemIndicator(QMSelectedItemIdicatorType& indicator)
{
    indicator.enabled = true;
    indicator.x = 0;
    indicator.y = m_ground;
    indicator.z = 0;
    return true;
}

void QMBehaviorGravity::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldPhysicalObject(*this, changes, objects, fromObject, toObject, time,
        [&](int i, QMObjectChange& change, bool continued) {
            const QMVector pos = objects[static_cast<size_t>(i)]->objectData().localPosition;
            // A picture held again after a gap starts at rest.
            QMVector v { 0, 0, 0 };
            if (continued)
                getBuffer(velocitySlot, i, v);
            // Gravity 25 adds 0.025 downward per frame, so a picture starting from rest moves
            // 0.025, then 0.05, then 0.075.
            v.y = static_cast<float>(v.y - m_gravity / 1000.0);
            QMVector delta { 0, v.y, 0 };
            // A picture resting exactly on the floor bounces too; otherwise, with no bounce
            // left, one that comes to rest on it would fall through on the next frame.
            if (pos.y >= m_ground && pos.y + v.y < m_ground) {
                // The new height is mirrored at the floor.
                delta.y = (pos.y + v.y - m_ground) * -2 + v.y;
                // Reversed only after the change is computed, since that needs the falling
                // velocity. Bounce scales the speed, not the mirrored height.
                v.y = -v.y * m_bounce;
            }
            setPositionChange(change, delta);
            setBuffer(velocitySlot, i, v);
        });
}
