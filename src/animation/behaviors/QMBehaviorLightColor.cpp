#include "animation/behaviors/QMBehaviorLightColor.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorLightColor::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    QMVector colour { m_red, m_green, m_blue };
    readVector(d, QStringLiteral("Light"), colour);
    m_red = colour.x;
    m_green = colour.y;
    m_blue = colour.z;
}

Dictionary QMBehaviorLightColor::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Light"), QMStringFrom3Float(m_red, m_green, m_blue));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorLightColor::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto light = colour(QStringLiteral("Light"), QStringLiteral("Colour"));
    light.finalChange = true;
    return { light };
}

void QMBehaviorLightColor::buildArrayOfChanges(std::span<QMObjectChange> changes,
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
                { (m_red - light.red) / d, (m_green - light.green) / d, (m_blue - light.blue) / d });
        if (!hasBuffer(slot15, i))
            continue;
        QMVector step {};
        getBuffer(slot15, i, step);
        light.enabled = true;
        light.red += step.x;
        light.green += step.y;
        light.blue += step.z;
        object.setLight(light);
    }
}
