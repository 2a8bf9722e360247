// The timeline controller's playhead, playback, jumps and keyboard.
#include "timeline/QMTimeLineController.h"

#include "foundation/NotificationCenter.h"
#include "show/QMSceneView.h"
#include "timeline/QMTimeLineDisplay.h"

#include <algorithm>
#include <cmath>

// --- Playhead ---

void QMTimeLineController::setPlayhead(int frame, bool avoidDrawing, bool avoidScrolling)
{
    // One unit of width is one frame, so the last frame is the width less one: a width of 300
    // allows 0 to 299. The max with 0 keeps the clamp range valid for a timeline with no width.
    const int last = std::max(0, static_cast<int>(timeLineWidth()) - 1);
    const int t = std::clamp(frame, 0, last);

    // During playback the timeline and ruler are redrawn every tenth frame only.
    if (avoidDrawing && m_avoidDrawingCounter < avoidDrawingLimit) {
        // A skipped call only counts. The playhead and the scene below are still brought up to
        // date, so just the timeline and ruler lag behind.
        ++m_avoidDrawingCounter;
    } else {
        if (!avoidScrolling) {
            // A playhead outside the visible part is brought to its middle, not to its edge.
            const double visibleWidth = m_visibleRect.width();
            if (t < m_visibleRect.left())
                scrollToPoint({ std::max(t - visibleWidth / 2, 0.0), m_visibleRect.top() });
            else if (t > m_visibleRect.right())
                scrollToPoint(
                    { std::min(t - visibleWidth / 2, timeLineWidth() - visibleWidth), m_visibleRect.top() });
        }
        // The strip to erase lies where the line was last drawn. m_playhead may have moved on
        // through skipped calls, and using it here would leave the old line on screen.
        const double height = m_bounds.height();
        setNeedsDisplayInRect(
            QRectF(m_lastDrawingPlayhead - playheadStripWidth / 2, 0, playheadStripWidth, height));
        setNeedsDisplayInRect(QRectF(t - playheadStripWidth / 2, 0, playheadStripWidth, height));
        m_avoidDrawingCounter = 0;
        m_lastDrawingPlayhead = t;
        rulerNeedsDisplay();
    }

    m_playhead = t;
    animateFrame(t);
}

const QMShowFrame& QMTimeLineController::evaluate(int frame, QMShowFrame& scene)
{
    // The same clamp as in setPlayhead, so that a frame passed in directly also stays inside the
    // timeline.
    const int t = std::clamp(frame, 0, std::max(0, static_cast<int>(timeLineWidth()) - 1));
    // The lists are refilled in place: a playing timeline allocates nothing per frame.
    m_animationGroupsAtPlayhead.clear();
    // Items added last come first. The end frame is exclusive: an item from 10 to 20 is active on
    // 10 to 19, so one that starts at 20 takes over without overlap. Items on hidden tracks are
    // left out.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const QMAnimationGroup& item = **it;
        if (item.startFrame() <= t && t < item.endFrame() && m_leftTimeLineView->trackIsVisible(item.track()))
            m_animationGroupsAtPlayhead.push_back(it->get());
    }
    // The target gets the caller's scene before the engine runs, and animateFrame later reads the
    // camera and lights from that same scene.
    m_sceneTarget.beginFrame(scene.scene);
    m_animationEngine.animateGroups(m_animationGroupsAtPlayhead, m_engineItems, t);
    m_sceneTarget.endFrame();
    scene.frame = t;
    // One pointer per track in track order, hidden tracks included. They point into the track
    // model and are not copies.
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
    // Even without a scene view the evaluation above has run, so m_animationGroupsAtPlayhead
    // matches the playhead.
    if (!view)
        return;
    // Camera and lights go back to the view only if an animation set them on this frame; otherwise
    // the view keeps its own.
    if (m_sceneTarget.cameraWasSet())
        view->setCamera(m_playheadFrame.scene.camera);
    // Lights are numbered from 1 up to and including numLights.
    for (int index = 1; index <= QMSceneState::numLights; ++index) {
        if (m_sceneTarget.lightWasSet(index))
            view->setLight(m_playheadFrame.scene.light(index), index);
    }
    view->setOpenGLObjectsArrays(m_playheadFrame.objects);
}

// --- Playback ---

void QMTimeLineController::play()
{
    // Works as a switch: a running playback stops, a stopped one starts. Callers that pause and
    // resume call it twice and have to check isPlaying first.
    Clock* clock = m_services.clock;
    if (isPlaying()) {
        // Setting the playhead to its own frame forces the drawing that playback may have skipped,
        // so the line stops at its true place.
        setPlayhead(m_playhead);
        rulerNeedsDisplay();
        if (clock)
            clock->cancel(m_playTimer);
        m_playTimer = 0;
        if (m_services.display)
            m_services.display->playStateDidChange(false);
        return;
    }
    if (!clock)
        return;
    // Start frame and start time belong together: playOneFrame works out each frame from this
    // pair, not from the previous tick.
    m_playheadAtPlayStart = m_playhead;
    m_timeAtPlayStart = clock->now();
    // A loop restart comes through here too, and the flag lets the figures run on over the laps.
    if (!m_restartingLoop)
        m_playbackStatistics.start(m_timeAtPlayStart);
    m_playTimer = clock->schedule([this] { playOneFrame(); }, 1.0 / m_framesPerSecond, true);
    if (m_services.display)
        m_services.display->playStateDidChange(true);
}

void QMTimeLineController::playOneFrame()
{
    if (!m_services.clock)
        return;
    const double now = m_services.clock->now();

    // A mark-out counts only if playback began at or before it. With a mark-out at 100, a start at
    // 50 turns back once the playhead reaches 100, while a start at 150 runs on to the end of the
    // timeline.
    const bool passedMarkOut = m_markOut > 0 && m_playheadAtPlayStart <= m_markOut && m_markOut <= m_playhead;
    if (passedMarkOut || m_playhead >= timeLineWidth() - 1) {
        // This does not end playback: the jump stops it, moves the playhead and starts it again
        // with a new start frame and time.
        gotoFirstAnimation();
        return;
    }

    // Frames since the start by the wall clock, counted from 0.77 of a frame.
    const int n = static_cast<int>((now - m_timeAtPlayStart) * m_framesPerSecond - 0.25 + 0.48);
    const int next = m_playheadAtPlayStart + n;
    if (m_playhead > 0 && next > m_playhead + 1)
        m_scaleView.setMissedFrameDuringPlayback();
    // A tick that lands on the frame already shown is not counted. Going from 10 to 13 reports 2
    // missed frames.
    if (next > m_playhead)
        m_playbackStatistics.frameShown(now, next - m_playhead - 1);

    if (m_scaleView.hasRepeatLoop()) {
        // The loop's last frame is still shown: with a loop from 20 to 40, frame 40 plays and 41
        // leads back to 20. Playback started beyond the loop's end ignores the loop.
        const int loopEnd = m_scaleView.repeatLoopEnd();
        if (loopEnd >= m_playheadAtPlayStart && loopEnd < next) {
            // Restarting puts the timing back at the loop's start.
            m_restartingLoop = true;
            play();
            // The move has to come between the two play calls, since the second one takes its
            // start frame from m_playhead.
            setPlayhead(m_scaleView.repeatLoopStart());
            play();
            m_restartingLoop = false;
            return;
        }
    }
    setPlayhead(next, true);
}

// --- Jumps ---

template <class Jump> void QMTimeLineController::jumpPausingPlayback(Jump jump)
{
    // Playback is stopped around the jump so that it restarts from the new frame. Otherwise the
    // next tick would count from the old start and undo the jump.
    const bool wasPlaying = isPlaying();
    if (wasPlaying)
        play();
    setPlayhead(jump());
    if (wasPlaying)
        play();
}

void QMTimeLineController::fastRewind()
{
    jumpPausingPlayback([this] { return std::max({ m_playhead - fastStep, m_markIn, 0 }); });
}

void QMTimeLineController::fastForward()
{
    jumpPausingPlayback([this] {
        // The target may equal the width, one past the last frame; setPlayhead brings it back
        // inside.
        const int width = static_cast<int>(timeLineWidth());
        int target = m_playhead + fastStep;
        if (target >= width)
            target = width;
        return m_markOut > 0 ? std::min(target, m_markOut) : target;
    });
}

void QMTimeLineController::gotoFirstAnimation()
{
    // A mark-in of 0 means none is set, and the first animated frame is used instead.
    jumpPausingPlayback([this] { return m_markIn >= 1 ? m_markIn : firstAnimatedFrame(); });
}

void QMTimeLineController::gotoLastAnimation()
{
    jumpPausingPlayback([this] { return m_markOut >= 1 ? m_markOut : lastAnimatedFrame(); });
}

// --- Other documents and full screen ---

void QMTimeLineController::documentWillGoFullScreen(const Notification& notification)
{
    // The sender passes itself as the object, so a timeline ignores its own announcement and stops
    // only for another's.
    if (notification.object != this && isPlaying())
        play();
}

void QMTimeLineController::postDocumentWillGoFullScreen()
{
    NotificationCenter& center = m_services.notificationCenter ? *m_services.notificationCenter
                                                               : NotificationCenter::defaultCenter();
    center.post(QString::fromLatin1(documentWillGoFullScreenNotification), this);
}

// --- Keyboard and main menu ---

void QMTimeLineController::keyDown(QMKey key, bool optionKey)
{
    switch (key) {
    case QMKey::Delete:
    case QMKey::ForwardDelete: {
        if (!m_selectedItem)
            return;
        // With a seize knob selected, only that point is deleted and the item stays. sharedItem
        // turns the plain selection pointer into an owning one for the command.
        QMBehavior* behavior = m_selectedItem->behavior();
        if (m_selectedSeizeKnob >= 0 && behavior) {
            const QMSeizePoint point = behavior->seizePointAtIndex(m_selectedSeizeKnob);
            deleteSeizePoint({ sharedItem(m_selectedItem), m_selectedSeizeKnob, point.time, point.level });
        } else {
            deleteSelectedItem();
        }
        return;
    }
    case QMKey::Space:
        // With the option key, the marked range becomes the repeat loop and the playhead moves to
        // its start first, because play takes its start frame from there.
        if (optionKey && m_markOut > 0) {
            m_scaleView.setRepeatLoopStart(std::max(m_markIn, 0));
            m_scaleView.setRepeatLoopEnd(std::max(m_markOut, 0));
            setPlayhead(std::max(m_markIn, 0));
        }
        play();
        return;
    case QMKey::LeftArrow:
        // One frame, or one second with the option key. Steps past either end are clamped by
        // setPlayhead.
        setPlayhead(m_playhead - (optionKey ? m_framesPerSecond : 1));
        return;
    case QMKey::RightArrow:
        setPlayhead(m_playhead + (optionKey ? m_framesPerSecond : 1));
        return;
    case QMKey::UpArrow:
        // No range check is needed in the scrolling keys, as scrollToPoint keeps the visible part
        // inside the timeline.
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
    case QMKey::Other:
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
