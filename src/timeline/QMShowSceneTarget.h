#pragma once
// Where the scene objects read the camera from and write the camera and the lights to: the frame
// being evaluated. Between evaluations (a track reset puts its light back) it is the scene view
// the owner names, so what the objects write outside a frame shows at once.
#include "animation/QMObjectInterfaces.h"
#include "timeline/QMSceneState.h"

#include <array>

class QMTrackModelController;

class QMShowSceneTarget final : public QMObjectView {
public:
    explicit QMShowSceneTarget(const QMTrackModelController& owner)
        : m_owner(owner)
    {
    }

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
    const QMTrackModelController& m_owner;
    QMSceneState* m_scene = nullptr;
    bool m_cameraSet = false;
    std::array<bool, QMSceneState::numLights> m_lightSet {};
};
