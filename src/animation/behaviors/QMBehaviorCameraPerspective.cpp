/*
 * Brings a camera's field of view to m_fovy by adding small differences instead of setting the
 * value outright. The whole change is fixed when an object joins, and a buffer slot remembers how
 * much of it has been applied. Changes made to the same camera elsewhere are thus kept.
 */
#include "animation/behaviors/QMBehaviorCameraPerspective.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorCameraPerspective::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Fovy"), m_fovy);
}

Dictionary QMBehaviorCameraPerspective::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Fovy"), static_cast<double>(m_fovy));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorCameraPerspective::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    // The key and the stored number remain a field of view; only the panel's presentation is a
    // focal length.
    auto focal = number(QStringLiteral("Fovy"), QStringLiteral("Focal length"), 20, 200, QStringLiteral("0"));
    focal.conversion = QMBehaviorOptionDescription::Conversion::FocalLength;
    return { focal };
}

void QMBehaviorCameraPerspective::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int last = static_cast<int>(objects.size()) - 1;
    forEachHeldObject(*this, objects, 0, last, time, [&](int i, bool joined) {
        QMOpenGLObject& object = objectAt(objects, i);
        // Measured once, so a later setFovy does not alter a change already under way.
        if (joined) // x: the whole change of the field of view, y: the part already applied
            setBuffer(slot15, i, { m_fovy - object.getCameraFovy(), 0, 0 });
        QMVector change {};
        getBuffer(slot15, i, change);
        // Linear in time: the smoothing options are not applied here.
        const float v = relativeTimeOfObject(i, time) * change.x;
        // Going from 60 to 45 the change is -15; at half time v is -7.5, and with -6 already
        // applied this frame adds -1.5.
        object.setCameraFovy(object.getCameraFovy() + v - change.y);
        change.y = v;
        setBuffer(slot15, i, change);
    });
}
