/*
 * Turns the controller's single play() toggle into separate start and stop requests by checking
 * isPlaying() first, and keeps no play state of its own.
 */
#include "ui/timeline/QMPlaybackTimer.h"

#include "foundation/SystemClock.h"
#include "timeline/QMTimeLineView.h"

QMPlaybackTimer::QMPlaybackTimer(QMTimeLineView& controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
    if (!m_controller.services().clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_controller.setClock(m_ownClock.get());
    }
}

QMPlaybackTimer::~QMPlaybackTimer()
{
    // Ownership alone is not enough: another clock may have been set since, and then that clock
    // stays in place and playback on it goes on undisturbed.
    if (m_ownClock && m_controller.services().clock == m_ownClock.get()) {
        // The controller's timer lives on this clock; it must not tick after the clock is gone.
        if (m_controller.isPlaying())
            m_controller.play();
        m_controller.setClock(nullptr);
    }
}

void QMPlaybackTimer::start()
{
    if (!m_controller.isPlaying())
        m_controller.play();
}

void QMPlaybackTimer::stop()
{
    if (m_controller.isPlaying())
        m_controller.play();
}

bool QMPlaybackTimer::isPlaying() const
{
    return m_controller.isPlaying();
}

Clock* QMPlaybackTimer::clock() const
{
    return m_controller.services().clock;
}

void QMPlaybackTimer::playStateDidChange(bool playing)
{
    emit playbackStateChanged(playing);
}
