/*
 * Turns each look at the clock into one decision, tried in this order: stop when playback has
 * ended, start on a new run, and otherwise resync once a full ring of drifts averages beyond the
 * tolerance.
 */
#include "media/QMAudioSync.h"

#include <cmath>

QMAudioSync::Decision QMAudioSync::update(const QMPlayheadClock& clock, double now, double heardSecond)
{
    const bool renewed = !clock.sameRun(m_clock);
    m_clock = clock;
    if (!clock.playing) {
        m_drift = 0;
        clearWindow();
        if (!m_sounding)
            return {};
        m_sounding = false;
        return { Step::Stop, 0 };
    }
    const double target = clock.showSecondAt(now);
    if (renewed || !m_sounding) {
        m_sounding = true;
        m_drift = 0;
        clearWindow();
        return { Step::Start, target };
    }
    if (heardSecond < 0)
        return {}; // the device has not begun; it will start where it was put
    const double drift = heardSecond - target;
    // Once the ring is full, m_next is at the oldest drift, so its share leaves the sum before it
    // is overwritten.
    if (m_count == window)
        m_sum -= m_drifts[size_t(m_next)];
    else
        ++m_count;
    m_drifts[size_t(m_next)] = drift;
    m_sum += drift;
    m_next = (m_next + 1) % window;
    if (m_count < window)
        return {};
    const double mean = m_sum / m_count;
    if (std::abs(mean) <= tolerance)
        return {};
    m_drift = mean;
    clearWindow();
    return { Step::Resync, target };
}
