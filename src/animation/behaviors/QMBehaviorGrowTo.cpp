/*
 * Scales pictures by writing their texture size directly, not through the change entries. A buffer
 * slot remembers the factor this behavior has applied so far, and each frame multiplies the
 * present size by the new factor over the old one. Size changes made elsewhere in the meantime are
 * thus kept instead of being overwritten.
 */
#include "animation/behaviors/QMBehaviorGrowTo.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

namespace {
// factor · s / applied; a factor already brought to nothing stays so.
float rescaled(float factor, double s, float applied)
{
    // A target factor of 0 can bring the applied scale to 0, and dividing by it would give an
    // invalid size.
    return applied == 0 ? factor : static_cast<float>(factor * s / applied);
}
} // namespace

void QMBehaviorGrowTo::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readVector(d, QStringLiteral("GrowTo"), m_growTo);
}

Dictionary QMBehaviorGrowTo::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("GrowTo"), vectorText(m_growTo));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorGrowTo::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return vector3(QStringLiteral("GrowTo"), QStringLiteral("Size"), 0, 20);
}

void QMBehaviorGrowTo::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(*this, objects, fromObject, toObject, time, [&](int i, bool joined) {
        if (joined)
            setBuffer(slot16, i, { 1, 1, 1 }); // the scale applied so far
        QMVector applied {};
        getBuffer(slot16, i, applied);
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        // The factor runs from 1 at p = 0 to the chosen value at p = 1, separately for each axis.
        const double sx = 1 + (m_growTo.x - 1.0) * p;
        const double sy = 1 + (m_growTo.y - 1.0) * p;
        const double sz = 1 + (m_growTo.z - 1.0) * p;
        QMOpenGLObject& object = objectAt(objects, i);
        QMVector u {};
        object.getTextureSize(u);
        // For a width of 4 and a target of 2, p = 0.25 gives 4 · 1.25 = 5. At p = 0.5 the result
        // is 5 · 1.5 / 1.25 = 6, the same as 4 · 1.5.
        object.setTextureSize(QMVector {
            rescaled(u.x, sx, applied.x), rescaled(u.y, sy, applied.y), rescaled(u.z, sz, applied.z) });
        setBuffer(slot16, i, { static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz) });
    });
}
