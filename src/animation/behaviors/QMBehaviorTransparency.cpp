/*
 * Fades by adding differences to the opacity, so changes made to it elsewhere between frames are
 * kept. An object that joins gets a slot15 record of its start and the total change to make; each
 * held frame then adds the part of that change that has newly fallen due. An object that leaves
 * and joins again starts from the opacity it has at that moment.
 */
#include "animation/behaviors/QMBehaviorTransparency.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorTransparency::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Alpha"), m_alpha);
}

Dictionary QMBehaviorTransparency::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Alpha"), static_cast<double>(m_alpha));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorTransparency::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto transparency
        = number(QStringLiteral("Alpha"), QStringLiteral("Transparency"), 0, 100, QStringLiteral("0"));
    transparency.conversion = QMBehaviorOptionDescription::Conversion::InversePercent;
    return { transparency };
}

void QMBehaviorTransparency::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(*this, objects, fromObject, toObject, time, [&](int i, bool joined) {
        QMOpenGLObject& object = objectAt(objects, i);
        if (joined) {
            // Start opacity, total change, change applied so far.
            const float a0 = object.alpha();
            // The target is read only here, so a new m_alpha takes effect for an object when it
            // next joins.
            setBuffer(slot15, i, { a0, m_alpha - a0, 0 });
        }
        QMVector fade {};
        getBuffer(slot15, i, fade);
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        const float v = p * fade.y;
        // From 1 to a target of 0.5 the total change is -0.5: p = 0.4 gives v = -0.2 and an
        // opacity of 0.8, then p = 1 gives v = -0.5 and adds the remaining -0.3.
        object.setAlpha(object.alpha() + v - fade.z);
        fade.z = v;
        setBuffer(slot15, i, fade);
    });
}
