/*
 * Keeps a scene state and the object lists it was last handed, so the timeline can animate without
 * a drawing surface. The list pointers are only borrowed: whoever reads them relies on the lists
 * still existing.
 */
#include "document/QMHeadlessSceneView.h"

QMHeadlessSceneView::QMHeadlessSceneView()
{
    m_state.aspectRatio = 1.5f;
}

void QMHeadlessSceneView::setLight(const QMLightType& light, int index)
{
    if (QMSceneState::isLightIndex(index))
        m_state.light(index) = light;
}

void QMHeadlessSceneView::setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays)
{
    // Assigned in place: the playing timeline hands the same number of lists every frame.
    m_arrays.assign(arrays.begin(), arrays.end());
}

QMCameraType QMHeadlessSceneView::resetCamera()
{
    m_state.camera = defaultCamera();
    return m_state.camera;
}

void QMHeadlessSceneView::resetLightAtIndex(int index)
{
    if (!QMSceneState::isLightIndex(index))
        return;
    // Zeroes every field before the colour is set, so nothing of the old light survives.
    QMLightType light {};
    light.red = light.green = light.blue = 1;
    m_state.light(index) = light;
}

QMLightType QMHeadlessSceneView::lightAtIndex(int index) const
{
    return QMSceneState::isLightIndex(index) ? m_state.light(index) : QMLightType {};
}
