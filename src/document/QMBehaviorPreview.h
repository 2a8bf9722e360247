#pragma once
// The library's live preview: the selected entry's animation played for 25 frames (one for a
// composition) on eight demo photos, one frame every 0.04 s, then left on its last frame. It has
// an engine of its own, so the document's timeline keeps its buffers and state.
#include "animation/QMAnimationEngine.h"
#include "animation/QMTrackTimedData.h"
#include "foundation/Clock.h"
#include "show/QMLeftTimeLineView.h"

#include <functional>
#include <memory>

class QMAnimationGroup;
class QMBehavior;
class QMTexturePoolProvider;

class QMBehaviorPreview {
public:
    static constexpr int numberOfDemoPhotos = 8;
    static constexpr int previewFrames = 25;
    static constexpr double frameInterval = 0.04;
    static constexpr int textureSize = 128;

    using BehaviorFactory = std::function<std::unique_ptr<QMBehavior>(const QString& className)>;

    // tracks makes the scene objects for the preview's pool; behaviors makes the animation of an
    // entry (the document's newBehaviorOfClassName).
    QMBehaviorPreview(const QMLeftTimeLineView& tracks, QMTexturePoolProvider& pools, Clock& clock,
        BehaviorFactory behaviors);
    ~QMBehaviorPreview();
    QMBehaviorPreview(const QMBehaviorPreview&) = delete;
    QMBehaviorPreview& operator=(const QMBehaviorPreview&) = delete;

    // Restarts the preview with the entry's class from frame 0; an empty class only stops it.
    void setSelectedBehavior(const QString& className, const QString& title);
    // Loads the demo photos the previews show, once. Loading may show a progress panel, so the
    // library does it before the first press (a panel opening under a press ends its drag).
    bool preparePictures();
    void playOneFrameInBehaviorPreview();
    void stop();

    bool isRunning() const { return m_timer != 0; }
    int behaviorPreviewPlayhead() const { return m_playhead; }
    // 25 frames, one for a composition.
    int frameLimit() const { return m_frameLimit; }
    QMAnimationGroup* previewAnimation() const { return m_animation.get(); }
    // The preview view's object arrays (one array of eight objects once a preview ran).
    const std::vector<const QMOpenGLObjectList*>& previewOpenGLObjectsArray() const { return m_objectArrays; }
    // Called after every computed frame: the preview view redraws.
    void setFrameHandler(std::function<void()> handler) { m_frameHandler = std::move(handler); }

private:
    const QMLeftTimeLineView& m_tracks;
    QMTexturePoolProvider& m_pools;
    Clock& m_clock;
    BehaviorFactory m_behaviors;
    std::function<void()> m_frameHandler;

    QMTexturePoolRef m_pool;
    QMOpenGLObjectOwnedList m_ownedObjects;
    QMOpenGLObjectList m_objects;
    std::vector<const QMOpenGLObjectList*> m_objectArrays;
    std::shared_ptr<QMAnimationGroup> m_animation;
    QMAnimationItemList m_animations;
    QMAnimationEngine m_engine;
    QMTrackTimedData m_trackData {};
    Clock::TimerId m_timer = 0;
    int m_playhead = -1;
    int m_frameLimit = previewFrames;
};
