/*
 * Translates between a camera and the panel's values by working on copies, so the caller's camera
 * is untouched until it takes the result.
 */
#include "ui/window/QMCameraPanelModel.h"

QMCameraPanelModel::Values QMCameraPanelModel::valuesForCamera(
    const QMCameraType& camera, bool drawsCoordSystem)
{
    Values v;
    v.x = camera.x;
    v.y = camera.y;
    v.z = camera.z;
    // The sign is turned here and again in cameraAfterControl: ax = 30 shows as -30, and -30 from
    // the slider gives 30.
    v.angleXSlider = -camera.ax;
    v.angleYSlider = -camera.ay;
    v.showCoordinates = drawsCoordSystem;
    return v;
}

QMCameraType QMCameraPanelModel::cameraAfterControl(
    const QMCameraType& camera, int tag, float value, const QMCameraType& defaultCamera)
{
    QMCameraType c = camera;
    switch (tag) {
    case AngleXSlider:
        c.ax = -value;
        break;
    case AngleYSlider:
        c.ay = -value;
        break;
    case Reset:
        c = defaultCamera;
        break;
    // CoordinateSwitch lands here: it is not part of the camera.
    default:
        break;
    }
    return c;
}

QMCameraType QMCameraPanelModel::cameraAfterPick(const QMCameraType& camera, float x, float y, float z)
{
    QMCameraType c = camera;
    c.x = x;
    c.y = y;
    c.z = z;
    return c;
}

QMCameraPanelModel::Placement QMCameraPanelModel::placementForOpening(
    int buttonX, int buttonBottom, int buttonWidth)
{
    Placement p;
    if (m_cameraPanelWasDisplayedBefore)
        return p;
    m_cameraPanelWasDisplayedBefore = true;
    p.move = true;
    // The middle of the button: x 100 and width 40 give 120.
    p.x = buttonX + buttonWidth / 2;
    p.y = buttonBottom; // hangs below the button
    return p;
}
