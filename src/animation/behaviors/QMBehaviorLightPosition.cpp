#include "animation/behaviors/QMBehaviorLightPosition.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorLightPosition::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("Position"), m_position);
    readPair(d, QStringLiteral("Rotate"), m_rotateX, m_rotateY);
}

Dictionary QMBehaviorLightPosition::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Position"), vectorText(m_position));
    d.insert(QStringLiteral("Rotate"), QMStringFrom2Float(m_rotateX, m_rotateY));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorLightPosition::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto list = vector3(QStringLiteral("Position"), QStringLiteral("Position"), -100, 100);
    list.append(
        part(QStringLiteral("Rotate"), 0, 2, QStringLiteral("Rotation X"), -360, 360, QStringLiteral("0")));
    list.append(
        part(QStringLiteral("Rotate"), 1, 2, QStringLiteral("Rotation Y"), -360, 360, QStringLiteral("0")));
    return list;
}

bool QMBehaviorLightPosition::selectedItemIndicator(QMSelectedItemIdicatorType& indicator)
{
    indicator.enabled = true;
    indicator.x = m_position.x;
    indicator.y = m_position.y;
    indicator.z = m_position.z;
    return true;
}

void QMBehaviorLightPosition::selector3DDidChange(const QMVector& position)
{
    m_position = position;
    postOptionsDidChange(this);
}

void QMBehaviorLightPosition::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // The light track's objects, whatever the group.
    const int last = std::min(static_cast<int>(objects.size()), internalBufferSize()) - 1;
    const float d = durationDivisor(*this);
    for (int i = 0; i <= last; ++i) {
        QMOpenGLObject& object = objectAt(objects, i);
        QMLightType light = object.light();
        if (time == 0)
            setBuffer(slot15, i,
                { (m_position.x - light.x) / d, (m_position.y - light.y) / d, (m_position.z - light.z) / d });
        if (!hasBuffer(slot15, i))
            continue;
        QMVector step {};
        getBuffer(slot15, i, step);
        light.enabled = true;
        light.x += step.x;
        light.y += step.y;
        light.z += step.z;
        object.setLight(light);
    }
}
