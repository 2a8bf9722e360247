/*
 * Moves each light by a fixed step per frame, worked out at frame 0 from the distance to the
 * target. The subclass supplies the target and picks the three fields, while the loop here reads
 * them, adds the step and writes the light back. A run has to begin at frame 0 to have steps.
 */
#include "animation/behaviors/QMLightStepBehavior.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMLightStepBehavior::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // The light track's objects, whatever the group.
    const int last = std::min(static_cast<int>(objects.size()), internalBufferSize()) - 1;
    const float d = durationDivisor(*this);
    const QMVector target = lightTarget();
    for (int i = 0; i <= last; ++i) {
        QMOpenGLObject& object = objectAt(objects, i);
        QMLightType light = object.light();
        QMVector value = lightFields(light);
        // From 1 to 0 over 50 frames the step is -0.02: frame 0 already ends at 0.98, and frame 49
        // reaches 0.
        if (time == 0)
            setBuffer(
                slot15, i, { (target.x - value.x) / d, (target.y - value.y) / d, (target.z - value.z) / d });
        // An object without a step is skipped before its light is switched on or written.
        if (!hasBuffer(slot15, i))
            continue;
        QMVector step {};
        getBuffer(slot15, i, step);
        light.enabled = true;
        value.x += step.x;
        value.y += step.y;
        value.z += step.z;
        setLightFields(light, value);
        object.setLight(light);
    }
}
