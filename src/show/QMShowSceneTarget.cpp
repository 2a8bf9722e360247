/*
 * Routes camera and light access to the scene given to beginFrame while a frame is open, and
 * otherwise to the view, if there is one. The flags for what was written survive endFrame, until
 * the next beginFrame clears them.
 */
#include "show/QMShowSceneTarget.h"

#include "show/QMSceneView.h"

void QMShowSceneTarget::beginFrame(QMSceneState& scene)
{
    // Keeps just the address, so scene must live until endFrame.
    m_scene = &scene;
    m_cameraSet = false;
    m_lightSet.fill(false);
}

QMCameraType QMShowSceneTarget::defaultCamera() const
{
    const QMSceneView* view = m_view;
    return view ? view->defaultCamera() : QMDefaultCamera;
}

QMCameraType QMShowSceneTarget::currentCamera() const
{
    if (m_scene)
        return m_scene->camera;
    const QMSceneView* view = m_view;
    return view ? view->currentCamera() : QMDefaultCamera;
}

void QMShowSceneTarget::setCamera(const QMCameraType& camera)
{
    if (m_scene) {
        m_scene->camera = camera;
        m_cameraSet = true;
    } else if (QMSceneView* view = m_view) {
        view->setCamera(camera);
    }
}

void QMShowSceneTarget::setLight(const QMLightType& light, int index)
{
    if (!QMSceneState::isLightIndex(index))
        return;
    if (m_scene) {
        m_scene->light(index) = light;
        m_lightSet[size_t(index - 1)] = true;
    } else if (QMSceneView* view = m_view) {
        view->setLight(light, index);
    }
}
