// The frame at the playhead, the keyboard and the main menu's track commands.
#include "timeline/QMTimeLineController.h"

#include "show/QMSceneView.h"

#include <algorithm>

// Evaluates the timeline at one frame and shows the result, and handles keys that no tool takes.
// The visible items under the playhead go to the animation engine, which writes through the scene
// target into the given scene. animateFrame fills that scene from the view first and afterwards
// hands back only what the animations set.
const QMShowFrame& QMTimeLineController::evaluate(int frame, QMShowFrame& scene)
{
    // A width of 300 allows frames 0 to 299; an empty timeline gives 0.
    const int t = std::clamp(frame, 0, std::max(0, static_cast<int>(timeLineWidth()) - 1));
    // The lists are refilled in place: a playing timeline allocates nothing per frame.
    m_animationGroupsAtPlayhead.clear();
    // Walks the items from last to first. The end is exclusive: an item from 10 to 20 shows at 19,
    // not at 20.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const QMAnimationGroup& item = **it;
        if (item.startFrame() <= t && t < item.endFrame() && m_leftTimeLineView->trackIsVisible(item.track()))
            m_animationGroupsAtPlayhead.push_back(it->get());
    }
    m_sceneTarget.beginFrame(scene.scene);
    m_animationEngine.animateGroups(m_animationGroupsAtPlayhead, m_engineItems, t);
    m_sceneTarget.endFrame();
    scene.frame = t;
    // Holds pointers to the track view's own lists, not copies.
    scene.objects.clear();
    for (int track = 0; track < m_leftTimeLineView->numTracks(); ++track)
        scene.objects.push_back(&m_leftTimeLineView->openGLObjectsOfTrack(track));
    return scene;
}

void QMTimeLineController::animateFrame(int frame)
{
    QMSceneView* view = m_services.openGLView;
    // The frame starts from what the scene view shows, which the user may have moved.
    if (view)
        m_playheadFrame.scene = view->sceneState();
    evaluate(frame, m_playheadFrame);
    if (!view)
        return;
    // Without this test, a frame that animates no camera would still write one to the view.
    if (m_sceneTarget.cameraWasSet())
        view->setCamera(m_playheadFrame.scene.camera);
    for (int index = 1; index <= QMSceneState::numLights; ++index) {
        if (m_sceneTarget.lightWasSet(index))
            view->setLight(m_playheadFrame.scene.light(index), index);
    }
    view->setOpenGLObjectsArrays(m_playheadFrame.objects);
}

// --- Keyboard and main menu ---

void QMTimeLineController::keyDown(QMKey key, bool optionKey)
{
    // The playhead tool sees only keys the select tool declined.
    if (m_selectTool.keyDown(key) || m_playheadTool.keyDown(key, optionKey))
        return;
    switch (key) {
    case QMKey::UpArrow:
        scrollToPoint({ m_visibleRect.left(), m_visibleRect.top() - lineScrollStep });
        return;
    case QMKey::DownArrow:
        scrollToPoint({ m_visibleRect.left(), m_visibleRect.top() + lineScrollStep });
        return;
    case QMKey::PageUp:
        scrollToPoint({ m_visibleRect.left(), m_visibleRect.top() - m_visibleRect.height() });
        return;
    case QMKey::PageDown:
        scrollToPoint({ m_visibleRect.left(), m_visibleRect.top() + m_visibleRect.height() });
        return;
    default:
        return;
    }
}

void QMTimeLineController::mainMenuAddTrack()
{
    if (m_selectedTrack >= 0)
        beep();
}

void QMTimeLineController::mainMenuDeleteTrack()
{
    if (m_selectedTrack >= 0)
        beep();
}
