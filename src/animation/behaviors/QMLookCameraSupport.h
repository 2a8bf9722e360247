#pragma once
// Shared pieces of the rotation, facing, appearance, camera and light behaviors: option reads
// that keep the option when a key is missing or of the wrong kind, and the per-object
// hold-and-start pattern that every one of them follows.
#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/behaviors/QMBehaviorOptionReading.h"
#include "foundation/Dictionary.h"
#include "foundation/NotificationCenter.h"
#include "geometry/QMCommonMethods.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>

namespace QMLookCamera {

using namespace QMBehaviorOptions;

// Behavior-specific buffer slots.
inline constexpr int slot15 = 15;
inline constexpr int slot16 = 16;
inline constexpr int slot17 = 17;
inline constexpr int slot18 = 18;

// The duration as a divisor: an item of no length acts as one frame long.
inline float durationDivisor(const QMBehavior& behavior)
{
    return static_cast<float>(std::max(behavior.duration(), 1));
}

// Calls step(i, joined) for every object of fromObject..toObject that the behavior holds at time,
// after recording the frame; joined tells that the object was not held in the previous frame and
// has just been (re)started. Objects beyond the list, the behavior's buffer or limit are left
// alone instead of being read past the end.
template <class Step>
void forEachHeldObject(QMBehavior& behavior, const QMOpenGLObjectList& objects, int fromObject, int toObject,
    int time, int limit, Step&& step)
{
    const int last = std::min(
        { toObject, static_cast<int>(objects.size()) - 1, behavior.internalBufferSize() - 1, limit - 1 });
    for (int i = std::max(fromObject, 0); i <= last; ++i) {
        if (!behavior.isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
            continue;
        int previous = -100;
        behavior.getIntBuffer(1, i, previous);
        behavior.setIntBuffer(1, i, time);
        const bool joined = time - 1 > previous;
        if (joined)
            behavior.setNewInitForObjectAtIndex(i, objects, time);
        step(i, joined);
    }
}

template <class Step>
void forEachHeldObject(QMBehavior& behavior, const QMOpenGLObjectList& objects, int fromObject, int toObject,
    int time, Step&& step)
{
    forEachHeldObject(behavior, objects, fromObject, toObject, time, INT_MAX, static_cast<Step&&>(step));
}

inline QMOpenGLObject& objectAt(const QMOpenGLObjectList& objects, int i)
{
    return *objects[static_cast<size_t>(i)];
}

} // namespace QMLookCamera
