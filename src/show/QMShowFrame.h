#pragma once
// The scene of one frame as one value: the camera, the four lights, the projection and the export
// aspect, and each track's objects as the engine left them for the frame. A caller that plays
// keeps one and hands it in again for the next frame, which starts from its scene.
#include "animation/QMOpenGLObjectList.h"
#include "show/QMSceneState.h"

#include <vector>

struct QMShowFrame {
    int frame = 0;
    QMSceneState scene;
    // Each track's objects in track order. The lists belong to the track model; their objects
    // stand at this frame until the model evaluates another one.
    std::vector<const QMOpenGLObjectList*> objects;
};
