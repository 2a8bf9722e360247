#pragma once
// Per-track state of the container groups that the engine carries from frame to frame: the
// centre and rotation of each group's shape and the objects it held in the last computed frame.
#include "geometry/QMCommonMethods.h"

#include <cstdint>
#include <type_traits>

inline constexpr int QMMaxContainerGroups = 8;
// The timed data keeps one record per track for this many tracks; a project has at most these.
inline constexpr int QMMaxTracks = 32;

struct QMTrackTimedData {
    QMVector centre[QMMaxContainerGroups];
    QMVector rotation[QMMaxContainerGroups]; // degrees about x, y, z
    int32_t fromObject[QMMaxContainerGroups];
    int32_t toObject[QMMaxContainerGroups];
};

static_assert(std::is_trivially_copyable_v<QMTrackTimedData>);
