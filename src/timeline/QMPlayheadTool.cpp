/*
 * Keeps the playhead inside the timeline and runs playback from a repeating timer. Each tick works
 * out the frame from the wall clock and the frame and time at which playback started, so a late
 * tick skips frames instead of slowing down. Anything that moves the playhead during playback must
 * therefore stop and restart it, which the jumps and the repeat loop do by calling play twice
 * around the move. The timer id doubles as the playing flag, and many calls go through the
 * timeline controller rather than straight to this tool.
 */
#include "timeline/QMPlayheadTool.h"

#include "foundation/NotificationCenter.h"
#include "timeline/QMTimeLineController.h"
#include "timeline/QMTimeLineDisplay.h"

#include <algorithm>

QMPlayheadTool::~QMPlayheadTool()
{
    // The timer's callback holds a bare pointer to this tool, so it must not outlive it.
    if (isPlaying() && services().clock)
        services().clock->cancel(m_playTimer);
}

// --- Playhead ---

void QMPlayheadTool::setPlayhead(int frame, bool avoidDrawing, bool avoidScrolling)
{
    QMTimeLineController& t = timeLine();
    // The last frame is one less than the width; the max keeps the clamp valid for an empty
    // timeline.
    const int last = std::max(0, static_cast<int>(t.timeLineWidth()) - 1);
    const int at = std::clamp(frame, 0, last);

    // During playback the timeline and ruler are redrawn every tenth frame only.
    if (avoidDrawing && m_avoidDrawingCounter < avoidDrawingLimit) {
        // Nine calls in a row may skip drawing; the tenth redraws and resets the count, as does a
        // call that asks for drawing.
        ++m_avoidDrawingCounter;
    } else {
        const QRectF visible = t.visibleRect();
        if (!avoidScrolling) {
            const double visibleWidth = visible.width();
            // A playhead out of view is brought to the middle, as far as the timeline's ends
            // allow.
            if (at < visible.left())
                t.scrollToPoint({ std::max(at - visibleWidth / 2, 0.0), visible.top() });
            else if (at > visible.right())
                t.scrollToPoint(
                    { std::min(at - visibleWidth / 2, t.timeLineWidth() - visibleWidth), visible.top() });
        }
        const double height = t.bounds().height();
        // The old strip is the one around the playhead last drawn, not last set, since skipped
        // frames left the drawing where it was.
        setNeedsDisplayInRect(
            QRectF(m_lastDrawingPlayhead - playheadStripWidth / 2, 0, playheadStripWidth, height));
        setNeedsDisplayInRect(QRectF(at - playheadStripWidth / 2, 0, playheadStripWidth, height));
        m_avoidDrawingCounter = 0;
        m_lastDrawingPlayhead = at;
        rulerNeedsDisplay();
    }

    // The frame is stored and animated even when the timeline's redraw was skipped.
    storePlayhead(at);
    t.animateFrame(at);
}

// --- Playback ---

void QMPlayheadTool::play()
{
    QMTimeLineController& t = timeLine();
    Clock* clock = services().clock;
    if (isPlaying()) {
        t.setPlayhead(t.playhead());
        rulerNeedsDisplay();
        if (clock)
            clock->cancel(m_playTimer);
        // Zero is what marks playback as stopped, so it is set before the display is told.
        m_playTimer = 0;
        if (services().display)
            services().display->playStateDidChange(false);
        return;
    }
    if (!clock)
        return;
    m_playheadAtPlayStart = t.playhead();
    m_timeAtPlayStart = clock->now();
    // A loop restart goes on with the same statistics. A fresh run also notes the small-picture
    // total, so that later counts cover this run alone.
    if (!m_restartingLoop) {
        m_playbackStatistics.start(m_timeAtPlayStart);
        m_shownSmallAtPlayStart = services().picturesShownSmall ? services().picturesShownSmall() : 0;
    }
    m_playTimer = clock->schedule([this] { playOneFrame(); }, 1.0 / t.framesPerSecond(), true);
    if (services().display)
        services().display->playStateDidChange(true);
}

void QMPlayheadTool::playOneFrame()
{
    if (!services().clock)
        return;
    QMTimeLineController& t = timeLine();
    const double now = services().clock->now();
    const int playhead = t.playhead();
    const int markOut = t.markOut();

    // The mark out ends playback only if it started at or before the mark; started beyond it,
    // playback runs on to the timeline's end.
    const bool passedMarkOut = markOut > 0 && m_playheadAtPlayStart <= markOut && markOut <= playhead;
    if (passedMarkOut || playhead >= t.timeLineWidth() - 1) {
        // This jump stops and restarts playback, so it goes round from the mark in or the first
        // animated frame with fresh statistics.
        gotoFirstAnimation();
        return;
    }

    // Frames since the start by the wall clock, counted from 0.77 of a frame.
    const int n = static_cast<int>((now - m_timeAtPlayStart) * t.framesPerSecond() - 0.25 + 0.48);
    // Started at frame 100 with 25 fps, 0.2 seconds give n = 5 and frame 105. If the playhead is
    // still at 102, two frames (103 and 104) count as dropped.
    const int next = m_playheadAtPlayStart + n;
    QMScaleView& ruler = t.scaleView();
    if (playhead > 0 && next > playhead + 1)
        ruler.setMissedFrameDuringPlayback();
    // A tick that comes before the next frame is due is not counted as a shown frame.
    if (next > playhead) {
        m_playbackStatistics.frameShown(now, next - playhead - 1);
        if (services().picturesShownSmall)
            m_playbackStatistics.setPicturesShownSmall(
                services().picturesShownSmall() - m_shownSmallAtPlayStart);
    }

    if (ruler.hasRepeatLoop()) {
        const int loopEnd = ruler.repeatLoopEnd();
        // Playback started beyond the loop's end is not pulled back into it.
        if (loopEnd >= m_playheadAtPlayStart && loopEnd < next) {
            // Restarting puts the timing back at the loop's start.
            m_restartingLoop = true;
            // The first call stops playback and the second starts it from the loop's start. The
            // flag has to cover both so that the statistics are not reset.
            t.play();
            t.setPlayhead(ruler.repeatLoopStart());
            t.play();
            m_restartingLoop = false;
            return;
        }
    }
    t.setPlayhead(next, true);
}

// --- Jumps ---

template <class Jump> void QMPlayheadTool::jumpPausingPlayback(Jump jump)
{
    QMTimeLineController& t = timeLine();
    const bool wasPlaying = t.isPlaying();
    if (wasPlaying)
        t.play();
    // The target is worked out after playback has stopped. Without the restart, the next tick
    // would count from the old start and undo the jump.
    t.setPlayhead(jump());
    if (wasPlaying)
        t.play();
}

void QMPlayheadTool::fastRewind()
{
    // With the playhead at 10 and the mark in at 9, the step of 3 stops at 9.
    jumpPausingPlayback([&t = timeLine()] { return std::max({ t.playhead() - fastStep, t.markIn(), 0 }); });
}

void QMPlayheadTool::fastForward()
{
    jumpPausingPlayback([&t = timeLine()] {
        const int width = static_cast<int>(t.timeLineWidth());
        int target = t.playhead() + fastStep;
        // The width itself is one past the last frame; setting the playhead clamps it.
        if (target >= width)
            target = width;
        return t.markOut() > 0 ? std::min(target, t.markOut()) : target;
    });
}

void QMPlayheadTool::gotoFirstAnimation()
{
    // A mark in at frame 0 counts as unset here.
    jumpPausingPlayback([&t = timeLine()] { return t.markIn() >= 1 ? t.markIn() : t.firstAnimatedFrame(); });
}

void QMPlayheadTool::gotoLastAnimation()
{
    jumpPausingPlayback([&t = timeLine()] { return t.markOut() >= 1 ? t.markOut() : t.lastAnimatedFrame(); });
}

// --- Other documents and full screen ---

void QMPlayheadTool::documentWillGoFullScreen(const Notification& notification)
{
    // The timeline that posted the notification is its object, so it does not stop its own
    // playback.
    if (notification.object != &timeLine() && isPlaying())
        timeLine().play();
}

void QMPlayheadTool::postDocumentWillGoFullScreen()
{
    NotificationCenter& center = services().notificationCenter ? *services().notificationCenter
                                                               : NotificationCenter::defaultCenter();
    center.post(QString::fromLatin1(QMTimeLineController::documentWillGoFullScreenNotification), &timeLine());
}

// --- Keys ---

bool QMPlayheadTool::keyDown(QMKey key, bool optionKey)
{
    QMTimeLineController& t = timeLine();
    switch (key) {
    case QMKey::Space:
        // With a mark out set, the marks become the repeat loop and the playhead goes to its
        // start. The play call below is still a toggle, so it stops playback that is already
        // running.
        if (optionKey && t.markOut() > 0) {
            t.scaleView().setRepeatLoopStart(std::max(t.markIn(), 0));
            t.scaleView().setRepeatLoopEnd(std::max(t.markOut(), 0));
            t.setPlayhead(std::max(t.markIn(), 0));
        }
        t.play();
        return true;
    case QMKey::LeftArrow:
        // With Alt the step is one second's worth of frames; setting the playhead clamps it at the
        // ends.
        t.setPlayhead(t.playhead() - (optionKey ? t.framesPerSecond() : 1));
        return true;
    case QMKey::RightArrow:
        t.setPlayhead(t.playhead() + (optionKey ? t.framesPerSecond() : 1));
        return true;
    default:
        return false;
    }
}
