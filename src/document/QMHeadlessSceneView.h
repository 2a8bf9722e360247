#pragma once
// The main scene view's state without drawing: the camera, the four lights, the projection angle,
// the export aspect ratio and the object lists it was handed. The command-line program computes
// scenes with it; the desktop's OpenGL view keeps the same state and also draws.
#include "timeline/QMSceneView.h"

#include <array>
#include <vector>

class QMHeadlessSceneView : public QMSceneView {
public:
    // The default camera, light 1 reset (white, disabled), lights 2 to 4 all zero.
    QMHeadlessSceneView();

    QMCameraType defaultCamera() const override { return { 0, 0, 20, 0, 0, 0, 45 }; }
    QMCameraType currentCamera() const override { return m_camera; }
    void setCamera(const QMCameraType& camera) override { m_camera = camera; }
    // Index 1 to 4; others are ignored.
    void setLight(const QMLightType& light, int index) override;
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) override;
    QMCameraType resetCamera() override;
    void resetLightAtIndex(int index) override;

    // Index 1 to 4; an all-zero light outside.
    QMLightType lightAtIndex(int index) const;
    const std::vector<const QMOpenGLObjectList*>& openGLObjectsArrays() const { return m_arrays; }

    float perspectiveAngle() const { return m_perspectiveAngle; }
    void setPerspectiveAngle(float angle) { m_perspectiveAngle = angle; }
    float aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(float ratio) { m_aspectRatio = ratio; }

private:
    QMCameraType m_camera {};
    std::array<QMLightType, 4> m_lights {};
    std::vector<const QMOpenGLObjectList*> m_arrays;
    float m_perspectiveAngle = 45;
    float m_aspectRatio = 1.5f;
};
