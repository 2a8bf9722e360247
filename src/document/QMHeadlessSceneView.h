#pragma once
// The main scene view's state without drawing: the scene state and the object lists it was
// handed. The command-line program computes scenes with it; the desktop's OpenGL view keeps the
// same state and also draws.
#include "show/QMSceneView.h"

#include <vector>

class QMHeadlessSceneView : public QMSceneView {
public:
    // The default camera, light 1 reset (white, disabled), lights 2 to 4 all zero, aspect 1.5.
    QMHeadlessSceneView();

    QMCameraType defaultCamera() const override { return QMDefaultCamera; }
    QMCameraType currentCamera() const override { return m_state.camera; }
    void setCamera(const QMCameraType& camera) override { m_state.camera = camera; }
    // Index 1 to 4; others are ignored.
    void setLight(const QMLightType& light, int index) override;
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) override;
    QMCameraType resetCamera() override;
    void resetLightAtIndex(int index) override;
    QMSceneState sceneState() const override { return m_state; }
    void setSceneState(const QMSceneState& state) override { m_state = state; }

    // Index 1 to 4; an all-zero light outside.
    QMLightType lightAtIndex(int index) const;
    const std::vector<const QMOpenGLObjectList*>& openGLObjectsArrays() const { return m_arrays; }

    float perspectiveAngle() const { return m_state.perspectiveAngle; }
    void setPerspectiveAngle(float angle) { m_state.perspectiveAngle = angle; }
    float aspectRatio() const { return m_state.aspectRatio; }
    void setAspectRatio(float ratio) { m_state.aspectRatio = ratio; }

private:
    QMSceneState m_state;
    std::vector<const QMOpenGLObjectList*> m_arrays;
};
