#include "document/QMHeadlessSceneView.h"

QMHeadlessSceneView::QMHeadlessSceneView()
{
    resetCamera();
    resetLightAtIndex(1);
}

void QMHeadlessSceneView::setLight(const QMLightType& light, int index)
{
    if (index >= 1 && index <= 4)
        m_lights[size_t(index - 1)] = light;
}

void QMHeadlessSceneView::setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays)
{
    // Assigned in place: the playing timeline hands the same number of lists every frame.
    m_arrays.assign(arrays.begin(), arrays.end());
}

QMCameraType QMHeadlessSceneView::resetCamera()
{
    m_camera = defaultCamera();
    return m_camera;
}

void QMHeadlessSceneView::resetLightAtIndex(int index)
{
    if (index < 1 || index > 4)
        return;
    QMLightType light {};
    light.red = light.green = light.blue = 1;
    m_lights[size_t(index - 1)] = light;
}

QMLightType QMHeadlessSceneView::lightAtIndex(int index) const
{
    return index >= 1 && index <= 4 ? m_lights[size_t(index - 1)] : QMLightType {};
}
