/*
 * Turns the held objects by a set angle, or to it, over their own smoothed time. It writes the
 * angle straight to the object instead of to the change array, and two buffer slots per object
 * carry the whole turn and the part applied so far from one call to the next.
 */
#include "animation/behaviors/QMBehaviorAngle.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorAngle::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Angle"), m_angle);
    readBool(d, QStringLiteral("AbsoluteValues"), m_absoluteValues);
}

Dictionary QMBehaviorAngle::encodedDictionary() const
{
    // The keys must match those read in initWithDictionary(), or a saved option is lost on
    // loading.
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Angle"), vectorText(m_angle));
    d.insert(QStringLiteral("AbsoluteValues"), m_absoluteValues);
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorAngle::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Angle"), QStringLiteral("Angle"), -3600, 3600, QStringLiteral("0"));
    list.append(check(QStringLiteral("AbsoluteValues"), QStringLiteral("Absolute values")));
    return list;
}

void QMBehaviorAngle::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(*this, objects, fromObject, toObject, time, [&](int i, bool joined) {
        QMOpenGLObject& object = objectAt(objects, i);
        QMVector current {};
        object.getAngle(current);
        if (joined) {
            // Slot 15: the whole turn of this object; slot 16: the part already applied.
            QMVector total = m_angle;
            // The distance to an absolute angle is fixed on joining, since later angles already
            // contain part of this turn: from 30 to 90 degrees the total is 60.
            if (m_absoluteValues)
                total = { m_angle.x - current.x, m_angle.y - current.y, m_angle.z - current.z };
            setBuffer(slot15, i, total);
            setBuffer(slot16, i, { 0, 0, 0 });
        }
        QMVector total {};
        QMVector applied {};
        getBuffer(slot15, i, total);
        getBuffer(slot16, i, applied);
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        const QMVector turn { p * total.x, p * total.y, p * total.z };
        // Adds only what is new since the last call, so turns made by others survive. With a total
        // of 60, p at 0.5 and 10 already applied, the object turns by 20 more.
        object.setAngle(QMVector {
            current.x + turn.x - applied.x, current.y + turn.y - applied.y, current.z + turn.z - applied.z });
        setBuffer(slot16, i, turn);
    });
}
