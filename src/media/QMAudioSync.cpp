#include "media/QMAudioSync.h"

#include <cmath>

QMAudioSync::Decision QMAudioSync::update(const QMPlayheadClock& clock, double now, double heardSecond)
{
    const bool renewed = !clock.sameRun(m_clock);
    m_clock = clock;
    if (!clock.playing) {
        m_drift = 0;
        if (!m_sounding)
            return {};
        m_sounding = false;
        return { Step::Stop, 0 };
    }
    const double target = clock.showSecondAt(now);
    if (renewed || !m_sounding) {
        m_sounding = true;
        m_drift = 0;
        return { Step::Start, target };
    }
    if (heardSecond < 0)
        return {}; // the device has not begun; it will start where it was put
    m_drift = heardSecond - target;
    if (std::abs(m_drift) > tolerance)
        return { Step::Resync, target };
    return {};
}
