/*
 * Plays one behavior on a row of demo pictures, driven by a repeating timer. setSelectedBehavior()
 * stops the running preview, loads the pictures if needed, wraps the new behavior in an animation
 * of its own and puts the objects back at their start; each tick then advances the playhead, lets
 * the engine compute that frame and calls the frame handler. The lists given to the engine hold
 * plain pointers, so the owning members beside them must outlive their use.
 */
#include "document/QMBehaviorPreview.h"

#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"
#include "show/QMAnimationGroup.h"
#include "show/QMTexturePoolProvider.h"

QMBehaviorPreview::QMBehaviorPreview(
    const QMLeftTimeLineView& tracks, QMTexturePoolProvider& pools, Clock& clock, BehaviorFactory behaviors)
    : m_tracks(tracks)
    , m_pools(pools)
    , m_clock(clock)
    , m_behaviors(std::move(behaviors))
{
}

QMBehaviorPreview::~QMBehaviorPreview()
{
    stop();
}

void QMBehaviorPreview::stop()
{
    // An id of 0 means that no timer runs, which is also what isRunning() reads; stopping twice is
    // harmless. The destructor depends on this call, since the timer's callback holds this.
    if (m_timer != 0)
        m_clock.cancel(m_timer);
    m_timer = 0;
}

bool QMBehaviorPreview::preparePictures()
{
    // The pool marks the loading as done. After a failure it stays empty, so the next call tries
    // again.
    if (m_pool)
        return true;
    m_pool = m_pools.sharedTexturePoolWithNumberOfDemoPhotos(numberOfDemoPhotos, textureSize);
    if (!m_pool)
        return false;
    m_ownedObjects = m_tracks.createNewOpenGLObjectsArrayForTexturePool(m_pool);
    m_objects.clear();
    // Borrowed pointers in the form the engine takes; m_ownedObjects keeps the objects alive.
    for (const auto& object : m_ownedObjects)
        m_objects.push_back(object.get());
    m_objectArrays = { &m_objects };
    return true;
}

void QMBehaviorPreview::setSelectedBehavior(const QString& className, const QString& title)
{
    stop();
    if (className.isEmpty() || !preparePictures())
        return;
    std::unique_ptr<QMBehavior> behavior = m_behaviors ? m_behaviors(className) : nullptr;
    // Emptied before the animation is released, because it holds a plain pointer to it.
    m_animations.clear();
    m_animation.reset();
    if (!behavior)
        return;
    behavior->setTitle(title);
    // A composition stops after frame 0, though its duration is set to 25 frames like the others.
    m_frameLimit = className == QLatin1String("QMBehaviorComposition") ? 1 : previewFrames;
    m_animation = std::make_shared<QMAnimationGroup>();
    m_animation->setBehavior(std::move(behavior));
    m_animation->behavior()->setDuration(previewFrames);
    m_animation->setTrack(0);
    m_animation->setLayer(0);
    m_animations = { m_animation.get() };
    // The first tick raises it to 0.
    m_playhead = -1;
    // Every preview starts from the same row of pictures, whatever the last one left.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        QMOpenGLObject& object = *m_objects[i];
        object.resetOpenGLObjectToTimeZero();
        // Eight pictures stand at x from -3.5 to 3.5, centred on 0. Each lies 0.001 further along
        // negative z than the one before, so no two share a depth.
        const float position[3] = { float(i) - 3.5f, 0.5f, -0.001f * float(i) };
        const float faceto[3] = { 0, 0, 1 };
        const float up[3] = { 0, 1, 0 };
        const float angle[3] = { 0, 0, 0 };
        const float speed[3] = { 0.1f, 0.1f, 0.1f };
        const float size[3] = { 1, 1, 1 };
        object.setPosition(position);
        object.setFaceto(faceto);
        object.setUp(up);
        object.setAngle(angle);
        object.setSpeed(speed);
        object.setTextureType(1);
        object.setTextureSize(size);
        object.updatePositionFaceUp();
    }
    m_engine.allocBuffersForNumObjects(numberOfDemoPhotos);
    // Clears what the last preview left in the track's data, which the engine is handed again at
    // every frame.
    QMAnimationEngine::resetTrackTimedData(m_trackData);
    m_timer = m_clock.schedule([this] { playOneFrameInBehaviorPreview(); }, frameInterval, true);
}

void QMBehaviorPreview::playOneFrameInBehaviorPreview()
{
    ++m_playhead;
    // With a limit of 25, ticks compute frames 0 to 24; the next one only stops the timer, and the
    // objects keep their last frame.
    if (m_playhead >= m_frameLimit) {
        stop();
        return;
    }
    // The engine is given the first and last index, both included. With no objects last is -1 and
    // the engine is passed over.
    const int last = static_cast<int>(m_objects.size()) - 1;
    if (last >= 0)
        m_engine.buildArrayOfShapeTrackChangesForObjects(
            m_objects, 0, last, m_animations, 0, false, 0, 0, m_trackData, m_playhead, 1u);
    if (m_frameHandler)
        m_frameHandler();
}
