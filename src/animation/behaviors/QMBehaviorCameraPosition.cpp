/*
 * Adds a growing share of a displacement and a rotation to the camera's current position and
 * angle. Buffer slots hold, per object, what was added up to the previous frame, so only the
 * difference is applied and the camera's other movements survive. The share follows the item's
 * relative time through the smoothing option.
 */
#include "animation/behaviors/QMBehaviorCameraPosition.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

namespace {
// The three slots are in use at the same time for one object, so their numbers must differ.
constexpr int targetSlot = 15;
constexpr int appliedMoveSlot = 16;
constexpr int appliedRotationSlot = 17;
} // namespace

void QMBehaviorCameraPosition::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Position"), m_move);
    readVector(d, QStringLiteral("Rotate"), m_rotate);
}

Dictionary QMBehaviorCameraPosition::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Position"), vectorText(m_move));
    d.insert(QStringLiteral("Rotate"), vectorText(m_rotate));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorCameraPosition::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Position"), QStringLiteral("Position"), -100, 100);
    list.append(
        vector3(QStringLiteral("Rotate"), QStringLiteral("Rotation"), -360, 360, QStringLiteral("0")));
    return list;
}

void QMBehaviorCameraPosition::selector3DDidChange(const QMVector& displacement)
{
    // The new displacement is in place before the notification, so whoever reacts to it reads the
    // new value.
    m_move = displacement;
    postOptionsDidChange(this);
}

void QMBehaviorCameraPosition::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // The camera track's objects, whatever the group.
    const int last = static_cast<int>(objects.size()) - 1;
    forEachHeldObject(*this, objects, 0, last, time, [&](int i, bool joined) {
        if (joined) {
            // The displacement is copied on joining: a change to m_move during the item takes
            // effect only at the next join.
            setBuffer(targetSlot, i, m_move);
            // Nothing has been applied yet; a total left from an earlier run would be subtracted
            // and make the camera jump.
            setBuffer(appliedMoveSlot, i, { 0, 0, 0 });
            setBuffer(appliedRotationSlot, i, { 0, 0, 0 });
        }
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        QMVector target {};
        QMVector moved {};
        QMVector turned {};
        getBuffer(targetSlot, i, target);
        getBuffer(appliedMoveSlot, i, moved);
        getBuffer(appliedRotationSlot, i, turned);
        QMOpenGLObject& object = objectAt(objects, i);

        const QMVector move { p * target.x, p * target.y, p * target.z };
        QMVector position {};
        object.getCameraPosition(position);
        // With a target of 10 and p at 0.5 the total is 5; if 4 was applied before, the camera
        // moves by 1.
        object.setCameraPosition(QMVector {
            position.x + move.x - moved.x, position.y + move.y - moved.y, position.z + move.z - moved.z });
        setBuffer(appliedMoveSlot, i, move);

        // Unlike the displacement, the rotation is read afresh, so a changed m_rotate is caught up
        // with in the next frame's difference.
        const QMVector turn { p * m_rotate.x, p * m_rotate.y, p * m_rotate.z };
        QMVector angle {};
        object.getCameraAngle(angle);
        object.setCameraAngle(QMVector {
            angle.x + turn.x - turned.x, angle.y + turn.y - turned.y, angle.z + turn.z - turned.z });
        setBuffer(appliedRotationSlot, i, turn);
    });
}
