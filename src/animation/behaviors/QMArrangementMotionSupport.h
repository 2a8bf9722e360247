#pragma once
// Small shared pieces of the arrangement and motion behaviors: reading options from a dictionary
// (a missing or wrong-typed key keeps the option) and the per-object hold-and-start pattern.
#include "animation/QMBehavior.h"
#include "animation/QMObjectChange.h"
#include "animation/QMOpenGLObject.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/behaviors/QMBehaviorOptionReading.h"
#include "foundation/Dictionary.h"
#include "geometry/QMCommonMethods.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

namespace QMArrangementMotion {

using namespace QMBehaviorOptions;

// Slot of the per-object velocity kept by the physical behaviors.
inline constexpr int velocitySlot = 15;

// The objects of the group that both the change array and the behavior's buffer can take; a
// group the engine has not sized for stays untouched instead of reading past the end.
inline int lastUsableObject(const QMBehavior& behavior, std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int toObject)
{
    const int limit = std::min({ static_cast<int>(changes.size()), static_cast<int>(objects.size()),
        behavior.internalBufferSize() });
    return std::min(toObject, limit - 1);
}

// The frame the object was last animated in; -100 before its first.
inline int lastAnimatedFrameOfObject(const QMBehavior& behavior, int index)
{
    int last = -100;
    behavior.getIntBuffer(1, index, last);
    return last;
}

// Calls step(i, change) for every object of fromObject..toObject that the behavior holds at time,
// after recording the frame and (re)starting an object that was not held in the previous frame.
template <class Step>
void forEachHeldObject(QMBehavior& behavior, std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, int time, Step&& step)
{
    const int last = lastUsableObject(behavior, changes, objects, toObject);
    for (int i = std::max(fromObject, 0); i <= last; ++i) {
        if (!behavior.isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
            continue;
        const int previous = lastAnimatedFrameOfObject(behavior, i);
        behavior.setIntBuffer(1, i, time);
        if (time - 1 > previous)
            behavior.setNewInitForObjectAtIndex(i, objects, time);
        step(i, changes[static_cast<size_t>(i)]);
    }
}

// Like forEachHeldObject, without a start position: step(i, change, continued) learns whether the
// object was held in the previous frame too, so its kept velocity is still valid.
template <class Step>
void forEachHeldPhysicalObject(QMBehavior& behavior, std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, int time, Step&& step)
{
    const int last = lastUsableObject(behavior, changes, objects, toObject);
    for (int i = std::max(fromObject, 0); i <= last; ++i) {
        if (!behavior.isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
            continue;
        const bool continued = time - 1 <= lastAnimatedFrameOfObject(behavior, i);
        behavior.setIntBuffer(1, i, time);
        step(i, changes[static_cast<size_t>(i)], continued);
    }
}

inline void setPositionChange(QMObjectChange& change, const QMVector& delta)
{
    change.positionChange = delta;
    change.positionChangeCount = 1;
}

// Counts used as divisors; anything below 1 arranges as if it were 1.
inline int divisorCount(int count)
{
    return std::max(count, 1);
}

} // namespace QMArrangementMotion
