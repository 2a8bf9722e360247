#pragma once
// Where the scene objects read the camera from and write the camera and the lights to: the frame
// being evaluated. Between evaluations (a track reset puts its light back) it is the scene view,
// so what the objects write outside a frame shows at once.
#include "animation/QMObjectInterfaces.h"
#include "show/QMSceneState.h"

#include <array>

class QMSceneView;

class QMShowSceneTarget final : public QMObjectView {
public:
    // The document's scene view, if any; not owned.
    void setView(QMSceneView* view) { m_view = view; }
    QMSceneView* view() const { return m_view; }

    // The behaviors write into scene until endFrame.
    void beginFrame(QMSceneState& scene);
    void endFrame() { m_scene = nullptr; }
    // Whether the last frame wrote the camera, or the light (1 to 4).
    bool cameraWasSet() const { return m_cameraSet; }
    bool lightWasSet(int index) const
    {
        return QMSceneState::isLightIndex(index) && m_lightSet[size_t(index - 1)];
    }

    QMCameraType defaultCamera() const override;
    QMCameraType currentCamera() const override;
    void setCamera(const QMCameraType& camera) override;
    void setLight(const QMLightType& light, int index) override;

private:
    QMSceneView* m_view = nullptr;
    QMSceneState* m_scene = nullptr;
    bool m_cameraSet = false;
    std::array<bool, QMSceneState::numLights> m_lightSet {};
};
