#pragma once
// What a behavior reports for one frame: a change per object and one for the shape (container)
// group. The engine clears both before asking, adds them up over the layers and applies them.
#include "geometry/QMCommonMethods.h"

#include <cstdint>
#include <type_traits>

struct QMObjectChange {
    QMVector spareVector; // not read by the engine, and not cleared by it either
    float spareValue;
    int32_t positionChangeCount; // > 0 when positionChange is valid
    QMVector positionChange; // added to the object's localPosition
    int32_t facetoChangeCount; // > 0 when facetoChange is valid
    QMVector facetoChange; // added to the object's faceto
    int32_t spareChangeCount;
    QMVector spareChange;
};

struct QMTrackChange {
    QMVector centreChange; // added to the shape's centre
    int32_t hasCentreChange;
    QMVector rotationChange; // degrees about x, y, z, added to the shape's rotation
    int32_t hasRotationChange;
    bool fixCentre; // the centre must not drift towards the objects this frame
};

static_assert(std::is_trivially_copyable_v<QMObjectChange>);
static_assert(std::is_trivially_copyable_v<QMTrackChange>);
