/*
 * Turns the group by handing out the rotation as differences from frame to frame. On each frame
 * buildArrayOfChanges asks rotationProgress, which a subclass can override, for the share of the
 * turn now due, scales m_rotate by it and reports what was added since the total kept in slot15.
 * That total is zeroed at frame 0, so a run has to begin there. With m_constantFace set, the same
 * difference is taken off the angle of each object in the range.
 */
#include "animation/behaviors/QMBehaviorRotate.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorRotate::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Rotate"), m_rotate);
    readBool(d, QStringLiteral("FixCentre"), m_fixCentre);
    readBool(d, QStringLiteral("ConstantFace"), m_constantFace);
}

Dictionary QMBehaviorRotate::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Rotate"), vectorText(m_rotate));
    d.insert(QStringLiteral("FixCentre"), m_fixCentre);
    d.insert(QStringLiteral("ConstantFace"), m_constantFace);
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorRotate::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list
        = vector3(QStringLiteral("Rotate"), QStringLiteral("Rotation"), -3600, 3600, QStringLiteral("0"));
    list.append(check(QStringLiteral("FixCentre"), QStringLiteral("Fix centre")));
    list.append(check(QStringLiteral("ConstantFace"), QStringLiteral("Constant face")));
    return list;
}

// Counts the frame as finished, hence time + 1: with a duration of 50, frame 0 gives 1/50 and
// frame 49 gives 1, before smoothing.
float QMBehaviorRotate::rotationProgress(int time) const
{
    return squaredSmoothedTime(static_cast<float>(time + 1) / durationDivisor(*this), m_smooth);
}

void QMBehaviorRotate::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // One value for the whole behavior: the rotation reported so far, in record 0.
    if (time == 0)
        setBuffer(slot15, 0, { 0, 0, 0 });
    QMVector previous { 0, 0, 0 };
    // Without a record there is no total to subtract; measuring from zero would make the shape
    // jump by the whole turn so far.
    if (!getBuffer(slot15, 0, previous))
        return;
    const float p = rotationProgress(time);
    const QMVector r { p * m_rotate.x, p * m_rotate.y, p * m_rotate.z };
    const QMVector delta { r.x - previous.x, r.y - previous.y, r.z - previous.z };
    trackChanges.rotationChange = delta;
    trackChanges.hasRotationChange = 1;
    trackChanges.fixCentre = m_fixCentre;
    // Keeps the total r, not delta, because the next frame subtracts it from its own total.
    setBuffer(slot15, 0, r);
    if (!m_constantFace)
        return;
    const int last = std::min(toObject, static_cast<int>(objects.size()) - 1);
    for (int i = std::max(fromObject, 0); i <= last; ++i) {
        QMVector angle {};
        QMOpenGLObject& object = objectAt(objects, i);
        object.getAngle(angle);
        angle = { angle.x - delta.x, angle.y - delta.y, angle.z - delta.z };
        object.setAngle(angle);
    }
}
