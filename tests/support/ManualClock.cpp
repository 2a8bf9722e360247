/*
 * Runs timers in simulated time. Scheduling stores an absolute due time and a running order
 * number; advancing repeatedly picks the earliest timer due, sets the clock to that moment and
 * calls it, until none is left.
 */
#include "ManualClock.h"

#include <algorithm>
#include <cmath>

Clock::TimerId ManualClock::schedule(Callback callback, double seconds, bool repeats)
{
    if (!callback)
        return 0;
    const double interval = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const TimerId id = m_nextId++;
    m_timers.emplace(id, Timer { std::move(callback), m_now + interval, interval, repeats, m_nextOrder++ });
    return id;
}

void ManualClock::cancel(TimerId id)
{
    m_timers.erase(id);
}

void ManualClock::advance(double seconds)
{
    const double target = m_now + std::max(seconds, 0.0);
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due > target)
                continue;
            if (next == m_timers.end() || it->second.due < next->second.due
                || (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_now = std::max(m_now, next->second.due);
        // The callback is copied, and its timer moved on or erased, before the call, because the
        // callback may itself schedule or cancel timers, its own included. The search then starts
        // afresh, so timers added meanwhile also fire if due by the target.
        Callback callback = next->second.callback;
        if (next->second.repeats && next->second.interval > 0.0) {
            next->second.due += next->second.interval;
            next->second.order = m_nextOrder++;
        } else {
            // A zero-interval repeating timer would never let time move on; it fires once per advance.
            m_timers.erase(next);
        }
        callback();
    }
    m_now = target;
}
