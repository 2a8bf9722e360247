#pragma once
// What a scene view shows besides its objects: the camera, the four lights, the projection angle
// and the export movie's aspect ratio. The main view, a document's headless view and the frame
// producer's view each hold one; copying it hands a scene from one to another.
#include "animation/QMOpenGLObjectData.h"

#include <array>
#include <type_traits>

struct QMSceneState {
    static constexpr int numLights = 4;

    QMCameraType camera = QMDefaultCamera;
    // Light 1 starts reset (white, disabled); lights 2 to 4 all zero.
    std::array<QMLightType, numLights> lights { QMLightType { 0, 0, 0, 0, 0, 0, 0, 1, 1, 1 } };
    float perspectiveAngle = 45;
    float aspectRatio = 0; // width / height; 0 until an export size is known

    static constexpr bool isLightIndex(int index) { return index >= 1 && index <= numLights; }
    // Index 1 to 4.
    QMLightType& light(int index) { return lights[size_t(index - 1)]; }
    const QMLightType& light(int index) const { return lights[size_t(index - 1)]; }
};
static_assert(std::is_trivially_copyable_v<QMSceneState>);
