#pragma once
// What the timeline needs from the scene view beyond what its objects need: the per-track object
// lists to draw, and resetting the camera and the lights when tracks are reset.
#include "animation/QMObjectInterfaces.h"
#include "animation/QMOpenGLObjectList.h"
#include "show/QMSceneState.h"

#include <vector>

class QMSceneView : public QMObjectView {
public:
    // Each track's objects in track order; the lists belong to the track model and stay valid
    // until the next call.
    virtual void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) = 0;
    // Back to the default camera, which is returned.
    virtual QMCameraType resetCamera() = 0;
    // Index 1 to 4: the light is disabled and white.
    virtual void resetLightAtIndex(int index) = 0;
    // The camera, lights, projection and aspect at once: the scene the next frame at the
    // playhead starts from, and the first frame of an export.
    virtual QMSceneState sceneState() const = 0;
    virtual void setSceneState(const QMSceneState& state) = 0;
};
