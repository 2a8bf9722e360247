/*
 * Gives lights a new random warm colour whenever a per-object countdown runs out. Frame 0 sets the
 * countdowns to zero, so the first flicker comes at once, and objects without a stored countdown
 * are skipped.
 */
#include "animation/behaviors/QMBehaviorCandleLight.h"

#include "animation/behaviors/QMLookCameraSupport.h"
#include "foundation/Random.h"

using namespace QMLookCamera;

void QMBehaviorCandleLight::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // The light track's objects, whatever the group.
    const int last = std::min(static_cast<int>(objects.size()), internalBufferSize()) - 1;
    for (int i = 0; i <= last; ++i) {
        // x of slot 15: frames until the next flicker.
        if (time == 0)
            setBuffer(slot15, i, { 0, 0, 0 });
        QMVector countdown {};
        if (!hasBuffer(slot15, i) || !getBuffer(slot15, i, countdown))
            continue;
        if (countdown.x >= 1) {
            countdown.x -= 1;
            setBuffer(slot15, i, countdown);
            continue;
        }
        QMOpenGLObject& object = objectAt(objects, i);
        QMLightType light = object.light();
        light.enabled = true;
        float r1 = static_cast<float>(qmRandom() % 64) / 256;
        if (qmRandom() % 2)
            r1 = -r1;
        // Green wanders from its previous value by less than 0.25 either way; the lower bound
        // stops repeated dimming from draining it.
        const float g = std::clamp(light.green + r1, 0.5f, 1.0f);
        const float r2 = static_cast<float>(qmRandom() % 64) / 256;
        // Taking r2 from both dims the light without letting green exceed red: g 0.925 and r2
        // 0.0625 give red 0.9375, green 0.8625.
        light.red = 1 - r2;
        light.green = g - r2;
        light.blue = 0;
        object.setLight(light);
        // A draw of 3 skips three frames and flickers on the fourth.
        countdown.x = static_cast<float>(qmRandom() % 4);
        setBuffer(slot15, i, countdown);
    }
}
