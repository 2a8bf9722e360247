/*
 * Gives each held object a new texture type in the course of its hold and can rescale its adjust
 * factors on the way. For each object buildArrayOfChanges works out a smoothed progress p, calls
 * adjustSize if that option is on, and then changeShape. This order matters: adjustSize picks its
 * targets by the type the object still has, which changeShape can replace in the same frame. What
 * has to last between frames is kept per object in the four slots below, while int slot 0 supplies
 * the frame at which the hold began.
 */
#include "animation/behaviors/QMBehaviorSwitchType.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

namespace {
// Size adjustment and Shrink and Grow can work on the same object in the same frame, so these four
// slots must stay distinct. The step slots are filled by changeShape, the size slots by
// adjustSize.
constexpr int growStepSlot = 15;
constexpr int shrinkStepSlot = 16;
constexpr int targetSizeSlot = 17;
constexpr int appliedSizeSlot = 18;

// factor · m / applied, keeping a factor that an earlier frame brought to nothing.
float rescaled(float factor, double m, float applied)
{
    return applied == 0 ? factor : static_cast<float>(factor * m / applied);
}

// 1 / x, or 1 (no change) where x gives no proportion to adjust to.
float inverse(float x)
{
    return x != 0 ? 1 / x : 1;
}
} // namespace

void QMBehaviorSwitchType::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readInt(d, QStringLiteral("Type"), m_newType);
    readInt(d, QStringLiteral("Transformation"), m_transformation);
    readInt(d, QStringLiteral("SizeAdjustment"), m_sizeAdjustment);
}

Dictionary QMBehaviorSwitchType::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Type"), static_cast<qint64>(m_newType));
    d.insert(QStringLiteral("Transformation"), static_cast<qint64>(m_transformation));
    d.insert(QStringLiteral("SizeAdjustment"), static_cast<qint64>(m_sizeAdjustment));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorSwitchType::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    // The numbers are what the dictionary stores and what the code compares, so renumbering an
    // entry would change the meaning of stored settings; the titles carry no such weight.
    auto list = QMBehaviorOptionDescriptions { menu(QStringLiteral("Type"), QStringLiteral("Type"),
                                                   { { QStringLiteral("Square"), 1 },
                                                       { QStringLiteral("Sphere"), 2 },
                                                       { QStringLiteral("Cube"), 3 } }),
        menu(QStringLiteral("Transformation"), QStringLiteral("Transformation"),
            { { QStringLiteral("Switch"), 0 }, { QStringLiteral("Shrink and Grow"), 1 },
                { QStringLiteral("Blend"), 2 } }),
        check(QStringLiteral("SizeAdjustment"), QStringLiteral("Adjust size"), true) };
    for (auto& option : list)
        option.finalChange = true;
    return list;
}

void QMBehaviorSwitchType::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    forEachHeldObject(*this, objects, fromObject, toObject, time, [&](int i, bool) {
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        QMOpenGLObject& object = objectAt(objects, i);
        if (m_sizeAdjustment == 1)
            adjustSize(object, i, p);
        changeShape(object, i, time, p);
    });
}

// Multiplies the adjust factors by an amount that runs from 1 at p = 0 to the target at p = 1.
// Each call divides out the amount applied by the call before, so changes made to the factors
// elsewhere in between are carried along and not overwritten.
void QMBehaviorSwitchType::adjustSize(QMOpenGLObject& object, int i, float p)
{
    // The targets are taken once per object while the buffer lasts.
    if (!hasBuffer(targetSizeSlot, i)) {
        const int type = object.getTextureType();
        const QMFactor o = object.originalFactor();
        const QMFactor a = object.adjustFactor();
        // Pairs without a rule below, such as sphere to cube, keep these ones and so leave the
        // factors as they are.
        QMVector m { 1, 1, 1 };
        if (type == QMObjectTypeSquare
            && (m_newType == QMObjectTypeSphere || m_newType == QMObjectTypeCube)) {
            // Equal proportions for the solid shapes. A picture's depth equals its width.
            const QMObjectTexture* texture = object.texture();
            const float r = texture ? texture->heightToWidthRatio() : 0.0f;
            const float depthToWidth = 1;
            // A ratio of 0.75 with all factors at 1 gives targets of 1, 1.333 and 1. Without a
            // texture the ratio is 0, which inverse turns into 1, so the height stays as it is.
            m = { inverse(a.width), inverse(r * a.height), inverse(depthToWidth * a.depth) };
        } else if ((type == QMObjectTypeSphere || type == QMObjectTypeCube)
            && m_newType == QMObjectTypeSquare) {
            // Back to the picture's own proportions.
            m = { o.width * inverse(a.width), o.height * inverse(a.height), o.depth * inverse(a.depth) };
        }
        setBuffer(targetSizeSlot, i, m);
        // Nothing has been applied yet, so the first division has to be by 1.
        setBuffer(appliedSizeSlot, i, { 1, 1, 1 });
    }
    QMVector target {};
    QMVector applied {};
    getBuffer(targetSizeSlot, i, target);
    getBuffer(appliedSizeSlot, i, applied);
    const double mx = 1 + (target.x - 1.0) * p;
    const double my = 1 + (target.y - 1.0) * p;
    const double mz = 1 + (target.z - 1.0) * p;
    // With a height factor of 1 and a target of 1.5, p = 0.5 gives 1 · 1.25 / 1 = 1.25, and p = 1
    // then gives 1.25 · 1.5 / 1.25 = 1.5.
    QMFactor a = object.adjustFactor();
    a = { rescaled(a.width, mx, applied.x), rescaled(a.height, my, applied.y),
        rescaled(a.depth, mz, applied.z) };
    object.setAdjustFactor(a);
    setBuffer(appliedSizeSlot, i, { static_cast<float>(mx), static_cast<float>(my), static_cast<float>(mz) });
}

void QMBehaviorSwitchType::changeShape(QMOpenGLObject& object, int i, int time, float p)
{
    int s = 0;
    getIntBuffer(0, i, s);
    const int d = m_duration;
    // The half way frame of the hold, rounded down: s = 10 and d = 21 give mid = 15, with five
    // frames before it and six from it on.
    const int mid = s + (d - s) / 2;
    switch (m_transformation) {
    case Switch:
        if (time == mid)
            object.setTextureType(m_newType);
        break;
    case ShrinkAndGrow: {
        if (time == s) {
            // Shrinks to nothing over the frames before mid and grows back over the rest, so the
            // picture ends at its size whether the frame count is even or odd.
            QMVector u {};
            object.getTextureSize(u);
            const int shrinkFrames = mid - s;
            const int growFrames = d - mid;
            const float fs = static_cast<float>(std::max(shrinkFrames, 1));
            const float fg = static_cast<float>(std::max(growFrames, 1));
            // If mid equals s, the picture never shrinks, so it must not grow either: on a hold of
            // one frame it would end at twice its size.
            const QMVector grow
                = shrinkFrames > 0 ? QMVector { u.x / fg, u.y / fg, u.z / fg } : QMVector { 0, 0, 0 };
            setBuffer(shrinkStepSlot, i, { u.x / fs, u.y / fs, u.z / fs });
            setBuffer(growStepSlot, i, grow);
        }
        // The size is read afresh because the steps are relative. With five frames to shrink and
        // six to grow, a size of 3 loses 0.6 a frame down to 0, then gains 0.5 a frame back to 3.
        QMVector u {};
        object.getTextureSize(u);
        if (time < mid) {
            QMVector step {};
            getBuffer(shrinkStepSlot, i, step);
            object.setTextureSize(QMVector { u.x - step.x, u.y - step.y, u.z - step.z });
        } else {
            if (time == mid)
                object.setTextureType(m_newType);
            QMVector step {};
            getBuffer(growStepSlot, i, step);
            object.setTextureSize(QMVector { u.x + step.x, u.y + step.y, u.z + step.z });
        }
        break;
    }
    case Blend:
        // Tested before the start frame, because on a hold of one frame both conditions are true
        // and the new type has to be in place at the end. The transition is cleared along with it,
        // so no blend stays active.
        if (time >= d - 1) {
            object.setTextureType(m_newType);
            object.setTextureTransitionType(QMObjectTypeNone);
            object.setTextureTransitionProgress(0);
        } else if (time == s) {
            object.setTextureTransitionType(m_newType);
            object.setTextureTransitionProgress(0);
        } else {
            object.setTextureTransitionProgress(p);
        }
        break;
    default:
        break;
    }
}
