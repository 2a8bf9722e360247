#pragma once
// What the floating camera panel shows and does, without its widgets: the picker holds the
// camera's position, the two angle sliders the negated x and y angles, the switch whether the
// view draws its axes. Changes made in the panel give the camera the view is to take.
#include "animation/QMOpenGLObjectData.h"

class QMCameraPanelModel {
public:
    // Tags of the panel's controls.
    enum Tag { AngleXSlider = 0, AngleYSlider = 1, CoordinateSwitch = 2, Reset = 99 };

    struct Values {
        float x = 0, y = 0, z = 0; // the picker
        float angleXSlider = 0, angleYSlider = 0;
        bool showCoordinates = true;
    };

    // The panel refreshed from a camera (opening it, or a drag in the view).
    static Values valuesForCamera(const QMCameraType& camera, bool drawsCoordSystem);
    // takeCameraValueFrom: by tag; the reset tag gives the default camera.
    static QMCameraType cameraAfterControl(
        const QMCameraType& camera, int tag, float value, const QMCameraType& defaultCamera);
    // selector3DDidChange: the position becomes the picked point; angles and fovy stay.
    static QMCameraType cameraAfterPick(const QMCameraType& camera, float x, float y, float z);

    // The panel hangs under its button the first time it opens in a window, and stays where the
    // user left it afterwards. Coordinates are the screen's, y growing downwards.
    struct Placement {
        bool move = false;
        int x = 0, y = 0;
    };
    Placement placementForOpening(int buttonX, int buttonBottom, int buttonWidth);
    bool wasDisplayedBefore() const { return m_cameraPanelWasDisplayedBefore; }

private:
    bool m_cameraPanelWasDisplayedBefore = false;
};
